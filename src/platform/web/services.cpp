/*
** The studio's language services in WebAssembly: the language server's message
** handler, called by the page with one message at a time (no framing: the page
** and the module share memory), and the few things the studio asks besides the
** protocol: the compiled file for publishing, the pictures the adventure shows
** and its map.  The studio writes the adventure's files into the module's file
** system and names them with file:// uris of those paths.
*/
#include "lsp/lsp.h"
#include "lsp/json.h"

#include "advfile/advfile.h"
#include "base/cp437.h"
#include "check/check.h"
#include "lang/lang.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

static JsonOut reply;

/* Handles one message; the messages the server sends back, one a line. */
extern "C" EMSCRIPTEN_KEEPALIVE const char *studio_handle(const char *body, int length)
{
    lsp_handle(body, static_cast<size_t>(length > 0 ? length : 0));
    size_t n;
    return lsp_take(&n);
}

/* Writes the compiled file of the last analysis to `path`: 0, or -1 when there is
   none or it has compiler errors. */
extern "C" EMSCRIPTEN_KEEPALIVE int studio_compile(const char *path)
{
    if (lang_file_count() == 0) return -1;
    LangDiagnostic d;
    for (int i = 0; lang_diagnostic(i, &d) == 0; i++)
        if (d.severity == 'e' && strstr(d.text, "(Error ")) return -1;
    return write_compiled_file(path);
}

/* The pictures the last analysed adventure can show, one a line. */
extern "C" EMSCRIPTEN_KEEPALIVE const char *studio_pictures(void)
{
    static char *list;
    free(list);
    list = lang_file_count() ? shown_pictures() : nullptr;
    return list ? list : "";
}

/* The map of the last analysed adventure as JSON: the start, and every location
   with its name, darkness and exits (direction 1 to 10, target). */
extern "C" EMSCRIPTEN_KEEPALIVE const char *studio_map(void)
{
    jw_reset(&reply);
    jw_open(&reply, '{');
    jw_key(&reply, "start");
    jw_int(&reply, world.settings.start_location);
    jw_key(&reply, "locations");
    jw_open(&reply, '[');
    for (int n = 0; lang_file_count() && n <= world.last_location; n++) {
        if (!location_defined(n)) continue;
        const LocationRec *l = &world.locations[n];
        const char *text = text_of(l->name);
        char name[LANG_LABEL * 3];
        int used = cp437_to_utf8(text, static_cast<int>(strlen(text)), name, sizeof name - 1);
        name[used] = '\0';
        jw_open(&reply, '{');
        jw_key(&reply, "n");
        jw_int(&reply, n);
        jw_key(&reply, "name");
        jw_string(&reply, name);
        jw_key(&reply, "dark");
        jw_bool(&reply, l->attributes & LOCATION_DARK);
        jw_key(&reply, "exits");
        jw_open(&reply, '[');
        for (int d = 0; d < EXIT_COUNT; d++) {
            if (!l->initial_exits[d]) continue;
            jw_open(&reply, '[');
            jw_int(&reply, d + 1);
            jw_int(&reply, l->initial_exits[d]);
            jw_close(&reply, ']');
        }
        jw_close(&reply, ']');
        jw_close(&reply, '}');
    }
    jw_close(&reply, ']');
    jw_close(&reply, '}');
    return reply.text ? reply.text : "{}";
}
