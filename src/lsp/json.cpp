/*
** The JSON reader (a recursive descent over a bounded depth into the flat node
** table) and the writer (appending with the commas kept per nesting level).
*/
#include "lsp/json.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Parses JSON text into a table of linked nodes and writes JSON into one growing buffer.
// json_parse starts read_value, which adds a node and has read_items, read_string or read_number
// fill it; string bytes go to a shared buffer. Nodes refer to each other by index and to strings
// by offset, which stay valid when growth moves either buffer. The lookups accept -1 for a missing
// node and pass it on, so they can be chained and tested once at the end. In the writer,
// before_value places the commas and append remembers a failed allocation until jw_reset.
struct Reader {
    const char *p, *end;
    JsonDoc *doc;
};

static int new_node(JsonDoc *doc, char type)
{
    // The cap on nodes bounds the memory one message can take; reaching it makes the whole parse
    // fail.
    if (doc->count >= JSON_NODES_MAX) return -1;
    if (doc->count == doc->cap) {
        int cap = doc->cap ? doc->cap * 2 : 64;
        void *n = realloc(doc->nodes, sizeof(JsonNode) * static_cast<size_t>(cap));
        if (!n) return -1;
        doc->nodes = static_cast<JsonNode *>(n);
        doc->cap = cap;
    }
    // This pointer must not be kept past the next new_node, whose realloc may move the table.
    // Hence the readers return an index and look the node up again.
    JsonNode *node = &doc->nodes[doc->count];
    *node = JsonNode{type, -1, 0, 0, 0.0, -1, -1};
    return doc->count++;
}

static int put_bytes(JsonDoc *doc, const char *bytes, size_t n)
{
    // The extra byte leaves room for a terminator, but none is written here: read_string adds its
    // own by putting one byte of "".
    if (doc->strings_used + n + 1 > doc->strings_cap) {
        size_t cap = doc->strings_cap ? doc->strings_cap : 256;
        while (cap < doc->strings_used + n + 1) cap *= 2;
        char *s = static_cast<char *>(realloc(doc->strings, cap));
        if (!s) return -1;
        doc->strings = s;
        doc->strings_cap = cap;
    }
    memcpy(doc->strings + doc->strings_used, bytes, n);
    doc->strings_used += n;
    return 0;
}

static void skip_blank(Reader *r)
{
    while (r->p < r->end && (*r->p == ' ' || *r->p == '\t' || *r->p == '\n' || *r->p == '\r')) r->p++;
}

static int hex4(Reader *r, unsigned *out)
{
    // Needs all four digits in the input before it reads the first, so the loop cannot run past
    // the end.
    if (r->end - r->p < 4) return -1;
    unsigned v = 0;
    for (int i = 0; i < 4; i++) {
        char c = *r->p++;
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<unsigned>(c - 'A' + 10);
        else
            return -1;
    }
    *out = v;
    return 0;
}

static int put_char(JsonDoc *doc, unsigned long c)
{
    char b[4];
    int n;
    // Encodes a code point as UTF-8 in one to four bytes. 0x20AC takes the three-byte branch and
    // becomes E2 82 AC.
    if (c < 0x80) {
        b[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        b[0] = static_cast<char>(0xC0 | (c >> 6));
        b[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        b[0] = static_cast<char>(0xE0 | (c >> 12));
        b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        b[0] = static_cast<char>(0xF0 | (c >> 18));
        b[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        b[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        b[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    return put_bytes(doc, b, static_cast<size_t>(n));
}

/* A string after its opening quote, unescaped into the strings buffer: its offset
   in *text and its length, or -1. */
static int read_string(Reader *r, int *text, int *length)
{
    JsonDoc *doc = r->doc;
    // The string's bytes are appended one after another from here, so nothing else may be put into
    // the buffer until the string is finished. A key is therefore read completely before its
    // value.
    size_t start = doc->strings_used;
    while (r->p < r->end && *r->p != '"') {
        unsigned char c = static_cast<unsigned char>(*r->p++);
        // JSON allows no raw control characters inside a string; they have to be escaped.
        if (c < 0x20) return -1;
        if (c != '\\') {
            if (put_bytes(doc, reinterpret_cast<const char *>(&c), 1) < 0) return -1;
            continue;
        }
        if (r->p >= r->end) return -1;
        char e = *r->p++;
        unsigned long ch;
        switch (e) {
        case '"': ch = '"'; break;
        case '\\': ch = '\\'; break;
        case '/': ch = '/'; break;
        case 'b': ch = '\b'; break;
        case 'f': ch = '\f'; break;
        case 'n': ch = '\n'; break;
        case 'r': ch = '\r'; break;
        case 't': ch = '\t'; break;
        case 'u': {
            unsigned u;
            if (hex4(r, &u) < 0) return -1;
            ch = u;
            if (u >= 0xD800 && u < 0xDC00) {
                unsigned low;
                if (r->end - r->p >= 6 && r->p[0] == '\\' && r->p[1] == 'u') {
                    r->p += 2;
                    if (hex4(r, &low) < 0) return -1;
                    if (low >= 0xDC00 && low < 0xE000)
                        ch = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    else
                        ch = 0xFFFD;
                } else {
                    ch = 0xFFFD;
                }
            } else if (u >= 0xDC00 && u < 0xE000) {
                // A low half without a high one before it has no valid UTF-8 form, so the
                // replacement character takes its place.
                ch = 0xFFFD;
            }
            break;
        }
        default: return -1;
        }
        if (put_char(doc, ch) < 0) return -1;
    }
    if (r->p >= r->end) return -1;
    r->p++;
    size_t n = doc->strings_used - start;
    if (put_bytes(doc, "", 1) < 0 || n > 0x7FFFFFFF) return -1;
    *text = static_cast<int>(start);
    *length = static_cast<int>(n);
    return 0;
}

static int read_value(Reader *r, int depth);

static int read_number(Reader *r, int node)
{
    const char *s = r->p;
    if (r->p < r->end && *r->p == '-') r->p++;
    if (r->p >= r->end || *r->p < '0' || *r->p > '9') return -1;
    // After a leading 0 no further digit is taken: "01" reads as 0, and the caller then fails on
    // the "1" that is left.
    if (*r->p == '0')
        r->p++;
    else
        while (r->p < r->end && *r->p >= '0' && *r->p <= '9') r->p++;
    if (r->p < r->end && *r->p == '.') {
        r->p++;
        if (r->p >= r->end || *r->p < '0' || *r->p > '9') return -1;
        while (r->p < r->end && *r->p >= '0' && *r->p <= '9') r->p++;
    }
    if (r->p < r->end && (*r->p == 'e' || *r->p == 'E')) {
        r->p++;
        if (r->p < r->end && (*r->p == '+' || *r->p == '-')) r->p++;
        if (r->p >= r->end || *r->p < '0' || *r->p > '9') return -1;
        while (r->p < r->end && *r->p >= '0' && *r->p <= '9') r->p++;
    }
    // strtod needs a terminated text, which the input need not be, so the checked characters are
    // copied first.
    char buf[64];
    size_t n = static_cast<size_t>(r->p - s);
    if (n >= sizeof buf) n = sizeof buf - 1; /* the value of a longer number is approximate */
    memcpy(buf, s, n);
    buf[n] = '\0';
    r->doc->nodes[node].number = strtod(buf, nullptr);
    return 0;
}

static int literal(Reader *r, const char *word)
{
    size_t n = strlen(word);
    // Only the word itself is checked. In "nullx" the "x" is left over, and the caller refuses it
    // because it is neither a comma, a closing bracket nor the end.
    if (static_cast<size_t>(r->end - r->p) < n || memcmp(r->p, word, n) != 0) return -1;
    r->p += n;
    return 0;
}

/* The members or elements of an object or array after its opening bracket. */
static int read_items(Reader *r, int node, int depth, char close)
{
    int last = -1;
    skip_blank(r);
    // The empty case is handled before the loop, since inside it a value must follow each comma.
    // That is also why "[1,]" fails.
    if (r->p < r->end && *r->p == close) {
        r->p++;
        return 0;
    }
    for (;;) {
        int key = -1, key_length = 0;
        skip_blank(r);
        if (close == '}') {
            if (r->p >= r->end || *r->p++ != '"' || read_string(r, &key, &key_length) < 0) return -1;
            skip_blank(r);
            if (r->p >= r->end || *r->p++ != ':') return -1;
        }
        // The child is complete, with all its descendants added, before it is linked. Siblings are
        // therefore not neighbours in the table and must be followed through `next`.
        int child = read_value(r, depth + 1);
        if (child < 0) return -1;
        r->doc->nodes[child].key = key;
        if (last < 0)
            r->doc->nodes[node].first = child;
        else
            r->doc->nodes[last].next = child;
        last = child;
        skip_blank(r);
        if (r->p >= r->end) return -1;
        char c = *r->p++;
        if (c == close) return 0;
        if (c != ',') return -1;
    }
}

static int read_value(Reader *r, int depth)
{
    // Each level of nesting is a recursion, so this limit also bounds the stack a deeply nested
    // message can use.
    if (depth >= JSON_DEPTH_MAX) return -1;
    skip_blank(r);
    if (r->p >= r->end) return -1;
    char c = *r->p;
    int node;
    switch (c) {
    case '{':
    case '[':
        r->p++;
        // The container gets its node before its contents do, so the outermost value ends up at
        // index 0, which json_parse checks.
        node = new_node(r->doc, c == '{' ? JSON_OBJECT : JSON_ARRAY);
        if (node < 0 || read_items(r, node, depth, c == '{' ? '}' : ']') < 0) return -1;
        return node;
    case '"': {
        r->p++;
        node = new_node(r->doc, JSON_STRING);
        int text, length;
        if (node < 0 || read_string(r, &text, &length) < 0) return -1;
        // The results go through locals and are stored by index once the string has been read.
        r->doc->nodes[node].text = text;
        r->doc->nodes[node].length = length;
        return node;
    }
    case 't':
        node = new_node(r->doc, JSON_TRUE);
        return node >= 0 && literal(r, "true") == 0 ? node : -1;
    case 'f':
        node = new_node(r->doc, JSON_FALSE);
        return node >= 0 && literal(r, "false") == 0 ? node : -1;
    case 'n':
        node = new_node(r->doc, JSON_NULL);
        return node >= 0 && literal(r, "null") == 0 ? node : -1;
    default:
        node = new_node(r->doc, JSON_NUMBER);
        return node >= 0 && read_number(r, node) == 0 ? node : -1;
    }
}

int json_parse(JsonDoc *doc, const char *text, size_t length)
{
    // The counts go back to zero but the buffers are kept for the next message. Strings and node
    // indexes from the previous parse are no longer valid after this.
    doc->count = 0;
    doc->strings_used = 0;
    if (put_bytes(doc, "", 1) < 0) return -1; /* offset 0: the empty string */
    Reader r = {text, text + length, doc};
    int root = read_value(&r, 0);
    skip_blank(&r);
    // The root is the first node made, so a good parse returns 0 and a failed one -1. Text left
    // after the value, as in "{} 1", is an error too.
    if (root != 0 || r.p != r.end) {
        // With no nodes, every later lookup answers as if the member were missing, so a half-read
        // message cannot be used by mistake.
        doc->count = 0;
        return -1;
    }
    return 0;
}

void json_free(JsonDoc *doc)
{
    free(doc->nodes);
    free(doc->strings);
    *doc = JsonDoc{};
}

char json_type(const JsonDoc *doc, int node)
{
    // The range test here is what lets the other lookups take -1 or a stale index above the count
    // without reading outside the table.
    return node >= 0 && node < doc->count ? doc->nodes[node].type : 0;
}

int json_member(const JsonDoc *doc, int node, const char *key)
{
    if (json_type(doc, node) != JSON_OBJECT) return -1;
    // Members are tried in source order, so the first of two equal keys wins.
    for (int c = doc->nodes[node].first; c >= 0; c = doc->nodes[c].next)
        if (strcmp(doc->strings + doc->nodes[c].key, key) == 0) return c;
    return -1;
}

int json_path(const JsonDoc *doc, int node, const char *a, const char *b, const char *c)
{
    // A missing step gives -1, which json_member turns into -1 again. Passing null for `b` or `c`
    // ends the path early.
    node = json_member(doc, node, a);
    if (b) node = json_member(doc, node, b);
    if (c) node = json_member(doc, node, c);
    return node;
}

const char *json_string(const JsonDoc *doc, int node)
{
    return json_type(doc, node) == JSON_STRING ? doc->strings + doc->nodes[node].text : "";
}

int json_string_length(const JsonDoc *doc, int node)
{
    return json_type(doc, node) == JSON_STRING ? doc->nodes[node].length : 0;
}

int json_int(const JsonDoc *doc, int node, int otherwise)
{
    if (json_type(doc, node) != JSON_NUMBER) return otherwise;
    double v = doc->nodes[node].number;
    if (std::isnan(v)) return otherwise;
    // Clamped before the cast, because converting a double outside the range of int is undefined:
    // 3e9 gives 2147483647. Fractions are cut toward zero, so 2.9 gives 2.
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

/* The writer. */

static void append(JsonOut *w, const char *bytes, size_t n)
{
    // After one failed allocation nothing more is added, so the writing functions need no checks
    // of their own and the caller can test `failed` once when done.
    if (w->failed) return;
    if (w->used + n + 1 > w->cap) {
        size_t cap = w->cap ? w->cap : 1024;
        while (cap < w->used + n + 1) cap *= 2;
        char *t = static_cast<char *>(realloc(w->text, cap));
        if (!t) {
            w->failed = 1;
            return;
        }
        w->text = t;
        w->cap = cap;
    }
    memcpy(w->text + w->used, bytes, n);
    w->used += n;
    // The text is terminated after each append, which is what the extra byte in the size test is
    // for.
    w->text[w->used] = '\0';
}

static void before_value(JsonOut *w)
{
    // Outside any bracket there is no list and so no comma.
    if (w->depth <= 0 || w->depth > JSON_DEPTH_MAX) return;
    // The entry for the current level is 1 before its first item, 0 once something stands there,
    // and 'k' after a key. Writing {"a":1,"b":2} goes 1, then 'k' after "a", 0 after the 1, and so
    // a comma before "b".
    char *first = &w->first[w->depth - 1];
    if (*first == 'k') { /* right after a key */
        *first = 0;
        return;
    }
    if (!*first) append(w, ",", 1);
    *first = 0;
}

void jw_reset(JsonOut *w)
{
    w->used = 0;
    w->failed = 0;
    w->depth = 0;
    if (w->text) w->text[0] = '\0';
}

void jw_free(JsonOut *w)
{
    free(w->text);
    *w = JsonOut{};
}

void jw_open(JsonOut *w, char bracket)
{
    // Must come before depth is raised: the comma in front of a nested bracket belongs to the
    // enclosing level, and that level is marked as no longer empty here.
    before_value(w);
    append(w, &bracket, 1);
    if (w->depth < JSON_DEPTH_MAX) w->first[w->depth] = 1;
    w->depth++;
}

void jw_close(JsonOut *w, char bracket)
{
    append(w, &bracket, 1);
    if (w->depth > 0) w->depth--;
}


/* The length of the well-formed UTF-8 sequence at p (n bytes left), 0 for none. */
static int utf8_length(const unsigned char *p, size_t n)
{
    // Bytes 0x80 to 0xC1 cannot start a sequence: they are continuation bytes or would encode
    // ASCII in two bytes. Above 0xF4 the result would lie past U+10FFFF.
    int len = p[0] < 0xC2 ? 0 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : p[0] < 0xF5 ? 4 : 0;
    if (len == 0 || static_cast<size_t>(len) > n) return 0;
    for (int i = 1; i < len; i++)
        if ((p[i] & 0xC0) != 0x80) return 0;
    // The second byte settles the remaining cases: too long a form after E0 and F0, surrogate
    // halves after ED, and values above U+10FFFF after F4.
    if (len == 3 && p[0] == 0xE0 && p[1] < 0xA0) return 0;
    if (len == 3 && p[0] == 0xED && p[1] >= 0xA0) return 0;
    if (len == 4 && p[0] == 0xF0 && p[1] < 0x90) return 0;
    if (len == 4 && p[0] == 0xF4 && p[1] >= 0x90) return 0;
    return len;
}

static void write_escaped(JsonOut *w, const char *text, size_t length)
{
    append(w, "\"", 1);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < length) {
        unsigned char c = p[i];
        char esc[8];
        if (c == '"' || c == '\\') {
            esc[0] = '\\';
            esc[1] = static_cast<char>(c);
            append(w, esc, 2);
            i++;
        } else if (c == '\n' || c == '\t') {
            esc[0] = '\\';
            esc[1] = c == '\n' ? 'n' : 't';
            append(w, esc, 2);
            i++;
        } else if (c < 0x20 || c == 0x7F) {
            snprintf(esc, sizeof esc, "\\u%04x", c);
            append(w, esc, 6);
            i++;
        } else if (c < 0x80) {
            append(w, reinterpret_cast<const char *>(p + i), 1);
            i++;
        } else {
            int n = utf8_length(p + i, length - i);
            if (n > 0) {
                append(w, reinterpret_cast<const char *>(p + i), static_cast<size_t>(n));
                i += static_cast<size_t>(n);
            } else {
                // Replaces a single bad byte with U+FFFD and tries again at the next one, so the
                // good text after it survives: C3 28 comes out as U+FFFD and "(".
                append(w, "\xEF\xBF\xBD", 3);
                i++;
            }
        }
    }
    append(w, "\"", 1);
}

void jw_string_n(JsonOut *w, const char *text, size_t length)
{
    before_value(w);
    write_escaped(w, text, length);
}

void jw_key(JsonOut *w, const char *key)
{
    before_value(w);
    write_escaped(w, key, strlen(key));
    append(w, ":", 1);
    // Set after the key is written, since before_value has just cleared the entry. It makes the
    // next value follow the colon without a comma.
    if (w->depth > 0 && w->depth <= JSON_DEPTH_MAX) w->first[w->depth - 1] = 'k';
}

void jw_string(JsonOut *w, const char *text)
{
    jw_string_n(w, text ? text : "", text ? strlen(text) : 0);
}

void jw_int(JsonOut *w, long long value)
{
    before_value(w);
    char buf[32];
    int n = snprintf(buf, sizeof buf, "%lld", value);
    append(w, buf, static_cast<size_t>(n));
}

void jw_bool(JsonOut *w, int value)
{
    before_value(w);
    append(w, value ? "true" : "false", value ? 4 : 5);
}

void jw_null(JsonOut *w)
{
    before_value(w);
    append(w, "null", 4);
}

void jw_node(JsonOut *w, const JsonDoc *doc, int node)
{
    // Copies a scalar from a parsed document. Objects, arrays and missing nodes come out as null.
    switch (json_type(doc, node)) {
    case JSON_STRING:
        jw_string_n(w, json_string(doc, node), static_cast<size_t>(json_string_length(doc, node)));
        break;
    case JSON_NUMBER: {
        double v = doc->nodes[node].number;
        /* A number too large for a double read as infinite: the largest one stands
           in for it, as JSON has no infinity. */
        if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;
        // Whole numbers are written without exponent or fraction, so 5.0 goes out as 5. Below
        // 9.0e15 a double holds each integer exactly and the cast to long long fits; other values
        // get 17 digits, enough to read back the same double.
        if (v == std::floor(v) && std::fabs(v) < 9.0e15)
            jw_int(w, static_cast<long long>(v));
        else {
            before_value(w);
            char buf[40];
            int n = snprintf(buf, sizeof buf, "%.17g", v);
            append(w, buf, static_cast<size_t>(n));
        }
        break;
    }
    case JSON_TRUE: jw_bool(w, 1); break;
    case JSON_FALSE: jw_bool(w, 0); break;
    default: jw_null(w); break;
    }
}
