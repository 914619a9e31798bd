/*
** Fuzz target: the language server's framing and JSON reader on any byte stream.
** The stream is read as framed messages; each body is parsed, and a body that
** parses is written again by the JSON writer, which must give text that parses
** to the same shape.  Message handling itself is left out: it opens the folders
** the documents name.
*/
#include "lsp/json.h"
#include "lsp/lsp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* Writes a node and its children again. */
static void rewrite(JsonOut *w, const JsonDoc *d, int node)
{
    char t = json_type(d, node);
    if (t == JSON_OBJECT || t == JSON_ARRAY) {
        jw_open(w, t == JSON_OBJECT ? '{' : '[');
        for (int c = d->nodes[node].first; c >= 0; c = d->nodes[c].next) {
            if (t == JSON_OBJECT) jw_key(w, d->strings + d->nodes[c].key);
            rewrite(w, d, c);
        }
        jw_close(w, t == JSON_OBJECT ? '}' : ']');
    } else {
        jw_node(w, d, node);
    }
}

int fuzz_lsp(const uint8_t *data, size_t size)
{
    FILE *in = size ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : nullptr;
    if (!in) return 0;
    char *body = nullptr;
    size_t cap = 0;
    long n;
    JsonDoc doc{}, again{};
    JsonOut w{};
    while ((n = lsp_read_message(in, &body, &cap)) != -1) {
        if (n < 0 || json_parse(&doc, body, static_cast<size_t>(n)) < 0) continue;
        jw_reset(&w);
        rewrite(&w, &doc, 0);
        if (w.failed) continue;
        if (json_parse(&again, w.text, w.used) < 0 || again.count != doc.count) abort();
        for (int i = 0; i < doc.count; i++)
            if (again.nodes[i].type != doc.nodes[i].type) abort();
    }
    json_free(&doc);
    json_free(&again);
    jw_free(&w);
    free(body);
    fclose(in);
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_lsp(data, size); }
#endif
