/*
** Lines scrolled in at the foot of a rectangle of the screen, and lines written
** over the foot in place, put off until something reads the screen or draws
** where they are.  Each line on its own moves the whole rectangle up by a line;
** a run of k lines, drawn at once, moves it once by k lines and draws each
** line's band where it ends up, so a dialogue that scrolls in several lines
** before the screen is shown pays for one move.
**
** What the run must leave is exactly what k single scrolls leave.  One scroll
** moves rows y1+h..y2 up by h, leaves the bottom h rows as they were, then fills
** rows y2-h..y2 from the line's start on and draws the line at y2-h.  So after
** the big move, line j of k has its band at rows e-h..e, where e = y2-h(k-j),
** and left of its start the band holds what the previous band's bottom h rows
** held (the rows the scroll left alone), on rows e-h+1..e.  The old bottom h
** rows play the previous band of the first line.  A line written in place goes
** to the band of the line before it.
*/
#include "gfx.h"
#include "pending.h"

#include <cstring>

enum { PENDING_LIMIT = 64, PENDING_TEXT = SCREEN_WIDTH / FONT_WIDTH };

struct PendingLine {
    int scrolls; /* 1: scrolled in; 0: written over the foot in place */
    int start;
    int len;
    GfxColor fg, bg;
    char text[PENDING_TEXT];
};

int pending_lines = 0;
static PendingLine pending[PENDING_LIMIT];
static int scrolled_lines;         /* of the pending ones */
static int px1, py1, px2, py2, ph; /* the rectangle and line height of the run */

static void write_now(int x1, int y1, int x2, int y2, int h, int s, const char *text, int len,
                      GfxColor fg, GfxColor bg, int scrolls)
{
    if (scrolls) {
        GfxSurface *screen = gfx_screen();
        gfx_copy(screen, x1, y1, screen, x1, y1 + h, x2, y2);
    }
    gfx_filled_box(x1 + s, y2 - h, x2, y2, bg);
    gfx_draw_string(x1 + s, y2 - h, text, len, fg, bg);
}

/* Whether a run in this rectangle can scroll in k lines: the first line's
   previous band, h rows above its own, must still be inside the rectangle. */
static int run_fits(int y1, int y2, int h, int k) { return h * (k + 1) <= y2 - y1 + 1; }

static void draw_run(void)
{
    int n = pending_lines, k = scrolled_lines;
    pending_lines = scrolled_lines = 0;
    GfxSurface *screen = raw_screen();
    GfxSurface *was = raw_target();
    gfx_set_target(nullptr);
    gfx_copy(screen, px1, py1, screen, px1, py1 + ph * k, px2, py2);
    int j = 0;
    for (int i = 0; i < n; i++) {
        const PendingLine &line = pending[i];
        j += line.scrolls;
        int e = py2 - ph * (k - j);
        if (line.scrolls && line.start > 0)
            gfx_copy(screen, px1, e - ph + 1, screen, px1, e - 2 * ph + 1, px1 + line.start - 1, e - ph);
        gfx_filled_box(px1 + line.start, e - ph, px2, e, line.bg);
        gfx_draw_string(px1 + line.start, e - ph, line.text, line.len, line.fg, line.bg);
    }
    gfx_set_target(was);
}

void settle_over(int x1, int y1, int x2, int y2)
{
    if (pending_lines && x1 <= px2 && x2 >= px1 && y1 <= py2 && y2 >= py1) draw_run();
}

void settle_all(void)
{
    if (pending_lines) draw_run();
}

void drop_pending(void) { pending_lines = scrolled_lines = 0; }

/* Scrolls in or writes over the foot, now or put off: a line written in place
   joins a run of the same rectangle, never starts one. */
static void write_foot(int x1, int y1, int x2, int y2, int h, int s, const char *text, int len,
                       GfxColor fg, GfxColor bg, int scrolls, int put_off)
{
    GfxSurface *screen = raw_screen();
    int fits = put_off && screen && raw_target() == screen && x1 >= 0 && y1 >= 0 && x2 < screen->width
               && y2 < screen->height && h >= FONT_HEIGHT && s >= 0 && len >= 0 && len <= PENDING_TEXT
               && x1 + s <= x2 && x1 + s + FONT_WIDTH * len - 1 <= x2;
    int same_run = pending_lines < PENDING_LIMIT && x1 == px1 && y1 == py1 && x2 == px2 && y2 == py2
                   && h == ph && run_fits(y1, y2, h, scrolled_lines + scrolls);
    if (pending_lines && !(fits && same_run)) draw_run();
    if (!fits || (pending_lines == 0 && !scrolls) || !run_fits(y1, y2, h, 1)) {
        write_now(x1, y1, x2, y2, h, s, text, len, fg, bg, scrolls);
        return;
    }
    if (pending_lines == 0) {
        px1 = x1;
        py1 = y1;
        px2 = x2;
        py2 = y2;
        ph = h;
    }
    PendingLine &line = pending[pending_lines++];
    scrolled_lines += scrolls;
    line.scrolls = scrolls;
    line.start = s;
    line.len = len;
    line.fg = fg;
    line.bg = bg;
    memcpy(line.text, text, static_cast<size_t>(len));
}

void gfx_scroll_in(int x1, int y1, int x2, int y2, int h, int s, const char *text, int len, GfxColor fg,
                   GfxColor bg, int put_off)
{
    write_foot(x1, y1, x2, y2, h, s, text, len, fg, bg, 1, put_off);
}

void gfx_write_foot(int x1, int y1, int x2, int y2, int h, int s, const char *text, int len, GfxColor fg,
                    GfxColor bg, int put_off)
{
    write_foot(x1, y1, x2, y2, h, s, text, len, fg, bg, 0, put_off);
}
