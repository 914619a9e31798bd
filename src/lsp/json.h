/*
** A small JSON reader and writer for the language server's messages.  The reader
** parses one message into a flat table of nodes with its strings unescaped into
** one buffer; it is bounded (nesting depth, node count, the text's length) and
** refuses anything that is not well-formed JSON, so a hostile message costs at
** most its own size and gives a clean failure.  The writer appends to a growing
** buffer, escaping every string and replacing bytes that are no UTF-8.
*/
#ifndef KQM_JSON_H
#define KQM_JSON_H

#include <cstddef>

enum {
    JSON_NULL = 'z',
    JSON_FALSE = 'f',
    JSON_TRUE = 't',
    JSON_NUMBER = 'n',
    JSON_STRING = 's',
    JSON_ARRAY = 'a',
    JSON_OBJECT = 'o'
};
enum { JSON_DEPTH_MAX = 64, JSON_NODES_MAX = 1 << 20 };

struct JsonNode {
    char type;
    int key;    /* offset of the member's name in strings, -1 in arrays */
    int text;   /* offset of a string's text in strings */
    int length; /* a string's length in bytes */
    double number;
    int first; /* first member or element, -1 none */
    int next;  /* next member or element of the parent, -1 none */
};

struct JsonDoc {
    JsonNode *nodes;
    int count, cap;
    char *strings;
    size_t strings_used, strings_cap;
};

/* Parses `length` bytes: 0 with node 0 the root, or -1 (the doc is then empty). */
int json_parse(JsonDoc *doc, const char *text, size_t length);
void json_free(JsonDoc *doc);

/* The member `key` of an object node, -1 when absent or when `node` is -1 or no object. */
int json_member(const JsonDoc *doc, int node, const char *key);
char json_type(const JsonDoc *doc, int node); /* 0 for node -1 */
/* A string node's text (NUL-terminated; it may hold NULs of its own, see length),
   "" for anything else. */
const char *json_string(const JsonDoc *doc, int node);
int json_string_length(const JsonDoc *doc, int node);
/* A number node's value as an int clamped to int's range, `otherwise` for anything else. */
int json_int(const JsonDoc *doc, int node, int otherwise);
/* A path of members: json_path(doc, 0, "params", "textDocument", "uri"). */
int json_path(const JsonDoc *doc, int node, const char *a, const char *b = nullptr,
              const char *c = nullptr);

struct JsonOut {
    char *text;
    size_t used, cap;
    int failed; /* memory ran out: the text is incomplete */
    int depth;
    char first[JSON_DEPTH_MAX]; /* no element written yet at this depth */
};

void jw_reset(JsonOut *w); /* empty, keeping the buffer */
void jw_free(JsonOut *w);
void jw_open(JsonOut *w, char bracket); /* '{' or '[' */
void jw_close(JsonOut *w, char bracket);
void jw_key(JsonOut *w, const char *key);
void jw_string(JsonOut *w, const char *text);
void jw_string_n(JsonOut *w, const char *text, size_t length);
void jw_int(JsonOut *w, long long value);
void jw_bool(JsonOut *w, int value);
void jw_null(JsonOut *w);
/* A copy of a node of a parsed message (a request's id). */
void jw_node(JsonOut *w, const JsonDoc *doc, int node);

#endif
