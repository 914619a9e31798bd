/*
** The server's methods: the life cycle (initialize, shutdown, exit), full-text
** document sync with diagnostics published after every change, and hover, go to
** definition, find references, completion and the document outline.  Requests
** it does not know get the protocol's "method not found"; a body that is no JSON
** gets "parse error"; unknown notifications are ignored.
*/
#include "lsp/lsp.h"
#include "lsp/documents.h"
#include "lsp/json.h"

#include "lang/lang.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns one JSON-RPC body at a time into reply lines collected in `out`. lsp_handle parses the
// body into `in` and picks a handler by method name; the handler reads its parameters from `in` by
// node index, asks the lang_ and doc_ functions, and builds a reply in `message`, which
// end_message closes and send appends to the outbox. All of this state is static, so calls must
// not overlap, and node indexes or strings taken from `in` hold only until the next parse. Apart
// from exit, nothing is served until initialize has been handled. Editing a document is answered
// with diagnostics instead of a result.
enum { USES_MAX = 4096, ITEMS_MAX = 512, SYMBOLS_MAX = 4096, PUBLISHED_MAX = 256 };
// The first three are codes reserved by JSON-RPC; -32002 is the Language Server Protocol's own
// addition for requests that arrive before initialize.
enum {
    ERROR_PARSE = -32700,
    ERROR_INVALID_REQUEST = -32600,
    ERROR_NO_METHOD = -32601,
    ERROR_NOT_INITIALIZED = -32002
};

// The message being handled. Ids are passed around as node indexes into it, so it must stay
// unparsed-over until the reply has copied its id.
static JsonDoc in;
static JsonOut out;     /* the outbox */
static JsonOut message; /* the message being written */
// Set by the shutdown request and read by exit, where it decides between status 0 and 1.
static int shut_down;
static int exit_status = -1;
static int initialized;

/* Files whose last published diagnostics were not empty. */
static char published[PUBLISHED_MAX][DOC_PATH_MAX * 3];
// Rows of `published` in use. publish_all sets it to 0 and publish counts it up again, so the
// table is rebuilt on each round.
static int published_count;

// Moves the finished `message` to the end of the outbox. A message that ran out of memory is
// dropped whole, since half a JSON text would be unreadable to the client.
static void send(void)
{
    if (message.failed) return;
    const char *t = message.text ? message.text : "";
    size_t n = message.used;
    JsonOut *o = &out;
    // Two bytes more than the message: the newline that ends it and the NUL after it. The NUL is
    // not counted in `used`, so the next message overwrites it.
    size_t need = o->used + n + 2;
    if (need > o->cap) {
        // Doubles until the message fits: with an empty outbox and 5000 bytes to add, need is 5002
        // and 4096 grows to 8192.
        size_t cap = o->cap ? o->cap : 4096;
        while (cap < need) cap *= 2;
        char *p = static_cast<char *>(realloc(o->text, cap));
        // When realloc fails the old buffer is still valid and still owned by `out`, so the
        // messages already queued survive and this one is lost.
        if (!p) return;
        o->text = p;
        o->cap = cap;
    }
    memcpy(o->text + o->used, t, n);
    o->used += n;
    o->text[o->used++] = '\n';
    o->text[o->used] = '\0';
}

// Leaves the outer object open; each caller adds its own members and must finish with end_message.
static void begin_message(void)
{
    jw_reset(&message);
    jw_open(&message, '{');
    jw_key(&message, "jsonrpc");
    jw_string(&message, "2.0");
}

// Stops right after the "result" key, so the caller has to write exactly one value, null included,
// before end_message. `id` must be a real node here, because a result is sent only to a request.
static void begin_result(int id)
{
    begin_message();
    jw_key(&message, "id");
    jw_node(&message, &in, id);
    jw_key(&message, "result");
}

static void end_message(void)
{
    jw_close(&message, '}');
    send();
}

// An `id` of -1 is written as null, which JSON-RPC asks for when the request's id could not be
// read.
static void send_error(int id, int code, const char *text)
{
    begin_message();
    jw_key(&message, "id");
    if (id >= 0)
        jw_node(&message, &in, id);
    else
        jw_null(&message);
    jw_key(&message, "error");
    jw_open(&message, '{');
    jw_key(&message, "code");
    jw_int(&message, code);
    jw_key(&message, "message");
    jw_string(&message, text);
    jw_close(&message, '}');
    end_message();
}

static void write_range(const LangSpot *s)
{
    jw_key(&message, "range");
    jw_open(&message, '{');
    jw_key(&message, "start");
    jw_open(&message, '{');
    jw_key(&message, "line");
    jw_int(&message, s->line - 1);
    jw_key(&message, "character");
    jw_int(&message, s->start);
    jw_close(&message, '}');
    jw_key(&message, "end");
    jw_open(&message, '{');
    jw_key(&message, "line");
    jw_int(&message, s->line - 1);
    jw_key(&message, "character");
    jw_int(&message, s->end);
    jw_close(&message, '}');
    jw_close(&message, '}');
}

static void write_location(const LangSpot *s)
{
    char uri[DOC_PATH_MAX * 3];
    file_uri(s->file, uri, sizeof uri);
    jw_open(&message, '{');
    jw_key(&message, "uri");
    jw_string(&message, uri);
    write_range(s);
    jw_close(&message, '}');
}

// Sends the full list for one file, which replaces whatever the client showed for that URI. With
// `file` -1 the loop never runs and the empty array clears the client's list.
static void publish(const char *uri, int file)
{
    begin_message();
    jw_key(&message, "method");
    jw_string(&message, "textDocument/publishDiagnostics");
    jw_key(&message, "params");
    jw_open(&message, '{');
    jw_key(&message, "uri");
    jw_string(&message, uri);
    jw_key(&message, "diagnostics");
    jw_open(&message, '[');
    int any = 0;
    LangDiagnostic d;
    for (int i = 0; file >= 0 && lang_diagnostic(i, &d) == 0; i++) {
        // The analysis keeps the diagnostics of all its files in one sequence, so those of other
        // files are passed over here.
        if (d.spot.file != file) continue;
        any = 1;
        jw_open(&message, '{');
        write_range(&d.spot);
        jw_key(&message, "severity");
        // The protocol's severities: 1 error, 2 warning, 3 information for any other letter.
        jw_int(&message, d.severity == 'e' ? 1 : d.severity == 'w' ? 2 : 3);
        jw_key(&message, "source");
        jw_string(&message, "kqm-check");
        jw_key(&message, "message");
        jw_string(&message, d.text);
        jw_close(&message, '}');
    }
    jw_close(&message, ']');
    jw_close(&message, '}');
    end_message();
    // Only files with something to clear later are remembered, and each URI once. Both callers
    // pass URIs from buffers as wide as a row, so the copy is not cut short.
    if (any && published_count < PUBLISHED_MAX) {
        for (int i = 0; i < published_count; i++)
            if (strcmp(published[i], uri) == 0) return;
        snprintf(published[published_count++], sizeof published[0], "%s", uri);
    }
}

/* Diagnostics for every file the analysis read, and none any more for files that
   had some before and were not read this time or have none now. */
static void publish_all(void)
{
    static char uris[PUBLISHED_MAX][DOC_PATH_MAX * 3];
    int before = published_count;
    // The old list must be copied before the count is reset, because publish refills `published`
    // from row 0 while the old URIs are still needed below.
    memcpy(uris, published, sizeof published[0] * static_cast<size_t>(before));
    published_count = 0;
    char uri[DOC_PATH_MAX * 3];
    int files = lang_file_count();
    for (int f = 0; f < files; f++) {
        file_uri(f, uri, sizeof uri);
        publish(uri, f);
    }
    // Clears what this round did not cover. If A and B had diagnostics before and the analysis now
    // reads A and C, A and C were published above and B gets an empty list here.
    for (int i = 0; i < before; i++) {
        int seen = 0;
        for (int f = 0; f < files && !seen; f++) {
            file_uri(f, uri, sizeof uri);
            seen = strcmp(uri, uris[i]) == 0;
        }
        if (!seen) publish(uris[i], -1);
    }
}

// Null when the URI is missing, is no string or names no document doc_find knows. A missing member
// needs no test of its own, as json_path gives -1 and json_type turns that into 0.
static Document *document_of_params(void)
{
    int uri = json_path(&in, 0, "params", "textDocument", "uri");
    return json_type(&in, uri) == JSON_STRING ? doc_find(json_string(&in, uri)) : nullptr;
}

// Serves didOpen and didChange alike: the first carries its text in textDocument, the second in
// contentChanges. As notifications they get no reply, so malformed parameters simply end the call.
static void did_change(void)
{
    int uri = json_path(&in, 0, "params", "textDocument", "uri");
    if (json_type(&in, uri) != JSON_STRING) return;
    int text = json_path(&in, 0, "params", "textDocument", "text");
    if (json_type(&in, text) != JSON_STRING) {
        /* Full sync: the last change holds the whole text. */
        int changes = json_path(&in, 0, "params", "contentChanges");
        int last = -1;
        for (int c = json_type(&in, changes) == JSON_ARRAY ? in.nodes[changes].first : -1; c >= 0;
             c = in.nodes[c].next)
            last = c;
        // With no changes `last` is still -1, which json_member accepts and answers with -1, so
        // the type test below also covers an empty or missing array.
        text = json_member(&in, last, "text");
        if (json_type(&in, text) != JSON_STRING) return;
    }
    // The length is passed along because a JSON string may hold NULs of its own, where strlen
    // would stop early.
    if (doc_open(json_string(&in, uri), json_string(&in, text),
                 static_cast<size_t>(json_string_length(&in, text)))
        < 0)
        return;
    Document *d = doc_find(json_string(&in, uri));
    // If the analysis fails nothing is published, and the client keeps the diagnostics it had.
    if (d && doc_analyse(d) >= 0) publish_all();
}

// Leaves `published` alone, so a recorded file is still refreshed or cleared by the next
// publish_all.
static void did_close(void)
{
    int uri = json_path(&in, 0, "params", "textDocument", "uri");
    if (json_type(&in, uri) == JSON_STRING) doc_close(json_string(&in, uri));
}

/* The document, its analysis made current, and the thing at the request's
   position: its kind, REF_NONE when nothing is there. */
static char ref_of_request(int *number, LangSpot *spot)
{
    Document *d = document_of_params();
    if (!d || doc_analyse(d) < 0) return 0;
    int file = doc_file(d);
    int line = json_int(&in, json_path(&in, 0, "params", "position", "line"), -1);
    int character = json_int(&in, json_path(&in, 0, "params", "position", "character"), -1);
    // A missing or non-numeric position has become -1 and is refused here. On these early returns
    // `number` and `spot` are not set, so callers must test the kind before using them.
    if (file < 0 || line < 0 || character < 0) return 0;
    // Protocol lines start at 0 and the language services' at 1, the reverse of the step in
    // write_range.
    return lang_ref_at(file, line + 1, character, number, spot);
}

static void hover(int id)
{
    int number;
    LangSpot spot;
    char kind = ref_of_request(&number, &spot);
    static char text[4096];
    // Nothing at the position and nothing to say about it both give a null result, since a request
    // must be answered even when there is no hover.
    if (!kind || lang_describe(kind, number, text, sizeof text) == 0) {
        begin_result(id);
        jw_null(&message);
        end_message();
        return;
    }
    begin_result(id);
    jw_open(&message, '{');
    jw_key(&message, "contents");
    jw_open(&message, '{');
    jw_key(&message, "kind");
    jw_string(&message, "markdown");
    jw_key(&message, "value");
    jw_string(&message, text);
    jw_close(&message, '}');
    write_range(&spot);
    jw_close(&message, '}');
    end_message();
}

static void definition(int id)
{
    int number;
    LangSpot spot, at;
    char kind = ref_of_request(&number, &spot);
    begin_result(id);
    if (kind && lang_definition(kind, number, &at))
        write_location(&at);
    else
        jw_null(&message);
    end_message();
}

// Sends an array in every case, empty when nothing is at the position. The request's
// includeDeclaration counts only when it is literally true; absent or of another type, the
// definition's own spot is left out.
static void references(int id)
{
    int number;
    LangSpot spot, def;
    char kind = ref_of_request(&number, &spot);
    int with_declaration =
        json_type(&in, json_path(&in, 0, "params", "context", "includeDeclaration")) == JSON_TRUE;
    static LangSpot uses[USES_MAX];
    int n = kind ? lang_uses(kind, number, uses, USES_MAX) : 0;
    // `def` is filled only when this is true, so the filter below tests it before comparing.
    int has_def = kind && lang_definition(kind, number, &def);
    begin_result(id);
    jw_open(&message, '[');
    // Bounded by the array as well as by n, so a count above USES_MAX cannot lead past its end.
    for (int i = 0; i < n && i < USES_MAX; i++) {
        const LangSpot *u = &uses[i];
        if (!with_declaration && has_def && u->file == def.file && u->line == def.line
            && u->start == def.start)
            continue;
        write_location(u);
    }
    jw_close(&message, ']');
    end_message();
}

/* The bytes of a UTF-8 line that hold its first `units` UTF-16 units. */
static size_t bytes_for_units(const char *line, size_t length, int units)
{
    size_t i = 0;
    int u = 0;
    while (i < length && u < units && line[i] != '\n') {
        unsigned char c = static_cast<unsigned char>(line[i]);
        // The sequence length follows from the lead byte. A stray continuation byte (0x80 to 0xBF)
        // counts as one byte and one unit, so the loop still moves forward on malformed text.
        int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Four-byte characters are surrogate pairs in UTF-16. For "é😀x" and 3 units: é takes 2
        // bytes and 1 unit, the emoji 4 bytes and 2 units, giving 6. A position inside a pair
        // takes in the whole character.
        u += n == 4 ? 2 : 1;
        i += static_cast<size_t>(n);
    }
    // A sequence cut off at the end of the text can carry i past `length`.
    return i < length ? i : length;
}

// Completes from the text between the start of the line and the cursor. Without a usable document,
// position or analysis, n stays 0 and the reply is an empty list.
static void completion(int id)
{
    Document *d = document_of_params();
    int line = json_int(&in, json_path(&in, 0, "params", "position", "line"), -1);
    int character = json_int(&in, json_path(&in, 0, "params", "position", "character"), -1);
    static LangItem items[ITEMS_MAX];
    int n = 0;
    if (d && line >= 0 && character >= 0 && doc_analyse(d) >= 0) {
        const char *p = d->text, *end = d->text + d->length;
        // Steps over `line` newlines. A line number beyond the last one leaves p at `end`, and the
        // prefix is then empty.
        for (int l = 0; l < line && p < end; l++) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
            p = nl ? nl + 1 : end;
        }
        size_t len = bytes_for_units(p, static_cast<size_t>(end - p), character);
        static char before[4096];
        // Keeps room for the NUL: a longer prefix is cut to 4095 bytes.
        if (len >= sizeof before) len = sizeof before - 1;
        memcpy(before, p, len);
        before[len] = '\0';
        n = lang_complete(doc_file(d), line + 1, before, items, ITEMS_MAX);
    }
    begin_result(id);
    jw_open(&message, '[');
    for (int i = 0; i < n && i < ITEMS_MAX; i++) {
        jw_open(&message, '{');
        jw_key(&message, "label");
        jw_string(&message, items[i].label);
        jw_key(&message, "kind");
        /* The protocol's kinds: Keyword, Function (verbs), Value (nouns), Variable, Module. */
        char k = items[i].kind;
        jw_int(&message, k == ITEM_KEYWORD    ? 14
                         : k == ITEM_VERB     ? 3
                         : k == ITEM_NOUN     ? 12
                         : k == ITEM_VARIABLE ? 6
                                              : 9);
        jw_key(&message, "detail");
        jw_string(&message, items[i].detail);
        jw_close(&message, '}');
    }
    jw_close(&message, ']');
    end_message();
}

// Gives a flat list in source order of lang_outline's entries, without children; a document that
// is unknown or fails analysis gives an empty one.
static void document_symbols(int id)
{
    Document *d = document_of_params();
    static LangSymbol symbols[SYMBOLS_MAX];
    int n = d && doc_analyse(d) >= 0 ? lang_outline(doc_file(d), symbols, SYMBOLS_MAX) : 0;
    begin_result(id);
    jw_open(&message, '[');
    for (int i = 0; i < n && i < SYMBOLS_MAX; i++) {
        const LangSymbol *s = &symbols[i];
        jw_open(&message, '{');
        jw_key(&message, "name");
        jw_string(&message, s->name);
        jw_key(&message, "detail");
        jw_string(&message, s->kind == REF_LOCATION ? "location"
                            : s->kind == REF_OBJECT ? "object"
                                                    : "message");
        jw_key(&message, "kind");
        /* Namespace for locations, Object for objects, String for messages. */
        jw_int(&message, s->kind == REF_LOCATION ? 3 : s->kind == REF_OBJECT ? 19 : 15);
        write_range(&s->spot);
        // The protocol wants selectionRange to lie inside range; repeating the same spot meets
        // that.
        jw_key(&message, "selectionRange");
        jw_open(&message, '{');
        jw_key(&message, "start");
        jw_open(&message, '{');
        jw_key(&message, "line");
        jw_int(&message, s->spot.line - 1);
        jw_key(&message, "character");
        jw_int(&message, s->spot.start);
        jw_close(&message, '}');
        jw_key(&message, "end");
        jw_open(&message, '{');
        jw_key(&message, "line");
        jw_int(&message, s->spot.line - 1);
        jw_key(&message, "character");
        jw_int(&message, s->spot.end);
        jw_close(&message, '}');
        jw_close(&message, '}');
        jw_close(&message, '}');
    }
    jw_close(&message, ']');
    end_message();
}

// Tells the client what it may ask for, so each capability here needs its branch in lsp_handle.
static void initialize(int id)
{
    initialized = 1;
    begin_result(id);
    jw_open(&message, '{');
    jw_key(&message, "capabilities");
    jw_open(&message, '{');
    jw_key(&message, "textDocumentSync");
    jw_open(&message, '{');
    jw_key(&message, "openClose");
    jw_bool(&message, 1);
    jw_key(&message, "change");
    // 1 is full sync: every change carries the whole text. did_change depends on it, as it uses
    // the last change alone and applies no edits.
    jw_int(&message, 1);
    jw_close(&message, '}');
    jw_key(&message, "hoverProvider");
    jw_bool(&message, 1);
    jw_key(&message, "definitionProvider");
    jw_bool(&message, 1);
    jw_key(&message, "referencesProvider");
    jw_bool(&message, 1);
    jw_key(&message, "documentSymbolProvider");
    jw_bool(&message, 1);
    jw_key(&message, "completionProvider");
    jw_open(&message, '{');
    jw_key(&message, "triggerCharacters");
    jw_open(&message, '[');
    jw_string(&message, " ");
    jw_string(&message, "[");
    jw_close(&message, ']');
    jw_close(&message, '}');
    jw_close(&message, '}');
    jw_key(&message, "serverInfo");
    jw_open(&message, '{');
    jw_key(&message, "name");
    jw_string(&message, "kqm-lsp");
    jw_close(&message, '}');
    jw_close(&message, '}');
    end_message();
}

void lsp_handle(const char *body, size_t length)
{
    // Drops what the previous call queued, so its outbox must have been taken before this one.
    jw_reset(&out);
    if (json_parse(&in, body, length) < 0) {
        send_error(-1, ERROR_PARSE, "the message is no JSON");
        return;
    }
    int id = json_member(&in, 0, "id");
    // Only numbers and strings count as ids. Any other value, null included, becomes -1, and the
    // message is then treated as a notification.
    if (json_type(&in, id) != JSON_NUMBER && json_type(&in, id) != JSON_STRING) id = -1;
    int method_node = json_member(&in, 0, "method");
    if (json_type(&in, method_node) != JSON_STRING) {
        /* A response to something the server never asks, or no message at all. */
        if (id >= 0 || json_type(&in, 0) != JSON_OBJECT)
            send_error(id, ERROR_INVALID_REQUEST, "no method");
        return;
    }
    const char *method = json_string(&in, method_node);
    // Tested before the initialize check, so a client can end the server at any time.
    if (strcmp(method, "exit") == 0) {
        exit_status = shut_down ? 0 : 1;
        return;
    }
    if (strcmp(method, "initialize") == 0 && id >= 0) return initialize(id);
    // Early requests get an error because the client waits for an answer; early notifications are
    // dropped.
    if (!initialized) {
        if (id >= 0) send_error(id, ERROR_NOT_INITIALIZED, "initialize comes first");
        return;
    }
    if (strcmp(method, "shutdown") == 0 && id >= 0) {
        shut_down = 1;
        begin_result(id);
        jw_null(&message);
        end_message();
        return;
    }
    if (strcmp(method, "textDocument/didOpen") == 0 || strcmp(method, "textDocument/didChange") == 0)
        return did_change();
    if (strcmp(method, "textDocument/didClose") == 0) return did_close();
    // From here on there are only requests, so the handlers below can rely on a valid id.
    if (id < 0) return; /* other notifications: initialized, didSave ... */
    if (strcmp(method, "textDocument/hover") == 0) return hover(id);
    if (strcmp(method, "textDocument/definition") == 0) return definition(id);
    if (strcmp(method, "textDocument/references") == 0) return references(id);
    if (strcmp(method, "textDocument/completion") == 0) return completion(id);
    if (strcmp(method, "textDocument/documentSymbol") == 0) return document_symbols(id);
    send_error(id, ERROR_NO_METHOD, "unknown method");
}

// Does not empty the outbox: a second call gives the same text until lsp_handle resets it. The
// length counts the final newline but not the NUL.
const char *lsp_take(size_t *length)
{
    *length = out.used;
    return out.text ? out.text : "";
}

int lsp_exit_status(void) { return exit_status; }
