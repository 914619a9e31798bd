/*
** The browser backend: the 800 x 600 screen is drawn into the page's canvas and
** keys come from the page (src/platform/web/page/page.js holds their queue).
**
** The program waits for keys deep inside its call stack, which a browser cannot
** do: every wait is an import that Asyncify suspends, handing control back to the
** page until a key arrives or the time is up.  A waiting program therefore costs
** nothing, and the canvas is updated just before each wait, so the page shows
** exactly the screen the program is waiting on.
**
** The text of the panes goes to the page through the page's sink of the text
** stream (platform/websink), linked beside this backend.  Saved games are handed
** to the page to keep in the browser's storage.
*/
#include "base/cp437.h"
#include "platform/platform.h"

#include "gfx/gfx.h"

#include <emscripten.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* The page's waits: for ms milliseconds (forever when negative), ended by the time
   alone, by a key that is then read (its code is returned, -1 when the time ran
   out), or by a key that stays queued. */
enum { WAIT_TIME, WAIT_TAKE, WAIT_PEEK };
EM_JS(int, web_wait, (int ms, int mode),
      { return Asyncify.handleSleep(function(wake) { kqmPage.waitKey(ms, mode, wake); }); });

/* Keeps a file the program has just written in the browser's storage: 0, or -1
   when the storage refused it (the file then holds its earlier contents again). */
EM_JS(int, web_keep_file, (const char *path),
      { return Asyncify.handleSleep(function(wake) { kqmPage.keepFile(UTF8ToString(path), wake); }); });

/* Returns once the page has read the browser's storage for this adventure, whose
   slots it keys by the layout of its saved games. */
EM_JS(int, web_store_ready, (const char *layout), {
    return Asyncify.handleSleep(function(wake) { kqmPage.storeReady(UTF8ToString(layout), wake); });
});

EM_JS(int, web_take_key, (void), { return kqmPage.takeKey(); });
EM_JS(int, web_keys_waiting, (void), { return kqmPage.keysWaiting(); });
/* Rows first to first + count - 1 of the screen, as the canvas's R G B A bytes. */
EM_JS(void, web_show, (const uint32_t *rgba, int first, int count),
      { kqmPage.show(HEAPU8, rgba, first, count); });
EM_JS(void, web_title, (const char *text), { kqmPage.title(UTF8ToString(text)); });
EM_JS(void, web_key_read, (int key), { kqmPage.keyRead(key); });
EM_JS(void, web_note, (const char *text, int ms),
      { kqmPage.note(text ? UTF8ToString(text) : null, ms); });

enum { UTF8_LINE = 1024, POLL_YIELD_MS = 100 };

static uint32_t shown[SCREEN_WIDTH * SCREEN_HEIGHT];
static uint32_t canvas_rgba[SCREEN_WIDTH * SCREEN_HEIGHT];
static int shown_valid = 0;

/* count 0x00RRGGBB pixels (an even number) as the canvas's bytes R G B A, each
   read as a little-endian word: red and blue trade places and alpha is opaque.
   Two pixels go at once, which halves the loop the page waits on when the
   first screen, all of it, is drawn before the code has been optimised. */
static void to_rgba(const uint32_t *from, uint32_t *to, size_t count)
{
    for (size_t i = 0; i < count; i += 2) {
        uint64_t p;
        memcpy(&p, from + i, sizeof p);
        uint64_t q = 0xff000000ff000000u | (p & 0x0000ff000000ff00u) | (p >> 16 & 0x000000ff000000ffu)
                     | (p & 0x000000ff000000ffu) << 16;
        memcpy(to + i, &q, sizeof q);
    }
}

/* Draws the rows that changed since the canvas was last drawn (all of them when
   forced), converted here rather than pixel by pixel in the page. */
static void present(int force)
{
    const GfxSurface *s = gfx_screen();
    if (!s || s->width != SCREEN_WIDTH || s->height != SCREEN_HEIGHT) return;
    const size_t row = SCREEN_WIDTH * sizeof shown[0];
    int first = 0, last = SCREEN_HEIGHT - 1;
    if (!force && shown_valid) {
        while (first <= last
               && memcmp(shown + first * SCREEN_WIDTH, s->pixels + first * SCREEN_WIDTH, row) == 0)
            first++;
        if (first > last) return;
        while (memcmp(shown + last * SCREEN_WIDTH, s->pixels + last * SCREEN_WIDTH, row) == 0) last--;
    }
    size_t from = static_cast<size_t>(first) * SCREEN_WIDTH,
           to = static_cast<size_t>(last + 1) * SCREEN_WIDTH;
    memcpy(shown + from, s->pixels + from, (to - from) * sizeof shown[0]);
    to_rgba(shown + from, canvas_rgba + from, to - from);
    shown_valid = 1;
    web_show(canvas_rgba, first, last - first + 1);
}

/* Code page 437 bytes as a terminated UTF-8 text, cut to what fits out. */
static void to_utf8(const char *text, int len, char *out, int size)
{
    out[cp437_to_utf8(text, len, out, size - 1)] = '\0';
}

/* The page turns a typed character into a key through this: its code page 437
   byte, or -1 when the font has no glyph for it. */
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_of_char(int character)
{
    return character < 0 ? -1 : cp437_byte_of(static_cast<unsigned long>(character));
}

int plat_open(const char *title)
{
    if (title && *title) {
        char text[UTF8_LINE];
        to_utf8(title, static_cast<int>(strlen(title)), text, sizeof text);
        web_title(text);
    }
    shown_valid = 0;
    present(1);
    return 0;
}

void plat_close(void) { shown_valid = 0; }

int plat_read_key(void)
{
    present(0);
    int key = web_take_key();
    if (key < 0) key = web_wait(-1, WAIT_TAKE);
    web_key_read(key);
    return key;
}

long long plat_clock_ms(void) { return static_cast<long long>(emscripten_get_now()); }

void plat_sleep_ms(int ms)
{
    present(0);
    if (ms > 0) web_wait(ms, WAIT_TIME);
}

int plat_wait_key_ms(int ms)
{
    present(0);
    if (!web_keys_waiting() && ms > 0) web_wait(ms, WAIT_PEEK);
    return web_keys_waiting();
}

/* The page shows notes beside the screen, where screen readers announce them too. */
void plat_title_note(const char *note, int ms) { web_note(note, ms); }

int plat_wait_char(void) { return plat_read_key(); }

int plat_file_written(const char *path) { return web_keep_file(path); }

/* The page keeps the game in the browser's storage, so a closed tab goes on. */
int plat_keeps_play(const char *layout)
{
    static int ready = 0;
    if (!ready) ready = web_store_ready(layout);
    return 1;
}

/* Scripts that run long without waiting would freeze the page: every so often the
   screen is shown and the page gets a moment for its events. */
void plat_poll(void)
{
    static long long last_yield = 0;
    long long now = plat_clock_ms();
    if (now - last_yield < POLL_YIELD_MS) return;
    present(0);
    web_wait(0, WAIT_TIME);
    last_yield = plat_clock_ms();
}
