/*
** The pane writer: every text the player reads goes through here.  Variable
** references are expanded, the text is broken into lines that fit the pane, and
** each line is drawn from the pane's top downwards or on its bottom line, the
** dialogue pane scrolling up first.  A scrolling line goes to the drawing layer,
** which may put it off, so that a run of them moves the pane once.
*/
#include "console.h"
#include "internal.h"

#include "base/invariant.h"
#include "textstream/textstream.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

int current_pane = 0;
int output_mode = 0;
int line_cursor = 0;

/* While a text is only measured, lines are counted instead of drawn. */
static int measuring = 0;
static int measured_lines = 0;

int batch_scrolls = 1;

/* Appends up to n bytes while room is left, keeping one byte for the terminator. */
static int append(char *dest, int at, const char *text, int n)
{
    while (n-- > 0 && at < EXPAND_BUFFER - 1) dest[at++] = *text++;
    return at;
}

int expand_vars(const char *source, char *dest)
{
    int at = 0;
    const char *p = source ? source : "";
    while (*p && at < EXPAND_BUFFER - 1) {
        if (*p != '%') {
            dest[at++] = *p++;
            continue;
        }
        if (p[1] == '%') {
            dest[at++] = '%';
            p += 2;
            continue;
        }
        const char *close = strchr(p + 1, '%');
        if (!close) break; /* an unclosed reference drops the rest */
        /* Only the first 8 characters of a name count, so a longer one is cut. */
        char name[9];
        int n = static_cast<int>(close - (p + 1));
        if (n > 8) n = 8;
        memcpy(name, p + 1, static_cast<size_t>(n));
        name[n] = '\0';
        int v = find_var(name);
        int value = v > 0 && v < world.vars.count ? world.vars.rows[v].value : 0;
        char number[8];
        int len = snprintf(number, sizeof number, "%d", value);
        at = append(dest, at, number, len);
        p = close + 1;
    }
    dest[at] = '\0';
    return 0;
}

/* Draws one line of the current pane; its result is the offset reached, or 0 for
   a line below a top-anchored pane.  `wrapped`: the text goes on in the next line,
   which the text stream tells its readers. */
static int output_line(const PaneRect &r, const char *t, int len, int s, int wrapped)
{
    /* The wrap never gives a line wider than what is left of the pane. */
    INVARIANT(len >= 0 && s >= 0 && (len == 0 || s + FONT_WIDTH * len <= r.x2 - r.x1));
    if (measuring) {
        measured_lines++;
        return s + FONT_WIDTH * len;
    }
    int scrolled = (output_mode & OUT_SCROLL) != 0;
    drawn_units += scrolled ? SCROLL_UNITS : 1;
    if ((output_mode & (OUT_BOTTOM | OUT_FILL)) == (OUT_BOTTOM | OUT_FILL)) {
        /* The foot of the pane, scrolled or written over: the drawing layer may
           put it off, so that a run of lines moves the pane once. */
        if (scrolled)
            gfx_scroll_in(r.x1, r.y1, r.x2, r.y2, LINE_HEIGHT, s, t, len, text_fg, text_bg,
                          batch_scrolls);
        else
            gfx_write_foot(r.x1, r.y1, r.x2, r.y2, LINE_HEIGHT, s, t, len, text_fg, text_bg,
                           batch_scrolls);
        stream_line(current_pane, t, len, s, 1, scrolled, wrapped);
        if (current_pane == PANE_DIALOGUE) scrollback_line(t, len, s, 1, scrolled);
        return s + FONT_WIDTH * len;
    }
    if (scrolled) {
        GfxSurface *screen = gfx_screen();
        gfx_copy(screen, r.x1, r.y1, screen, r.x1, r.y1 + LINE_HEIGHT, r.x2, r.y2);
    }
    if (output_mode & OUT_BOTTOM) {
        gfx_draw_string(r.x1 + s, r.y2 - LINE_HEIGHT, t, len, text_fg, text_bg);
        stream_line(current_pane, t, len, s, 1, scrolled, wrapped);
        if (current_pane == PANE_DIALOGUE) scrollback_line(t, len, s, 1, scrolled);
        return s + FONT_WIDTH * len;
    }
    int y = r.y1 + line_cursor;
    line_cursor += LINE_HEIGHT;
    if (y >= r.y2) return 0;
    if (output_mode & OUT_FILL) gfx_filled_box(r.x1 + s, y, r.x2, y + LINE_HEIGHT - 1, text_bg);
    gfx_draw_string(r.x1 + s, y, t, len, text_fg, text_bg);
    stream_line(current_pane, t, len, s, 0, scrolled, wrapped);
    if (current_pane == PANE_DIALOGUE) scrollback_line(t, len, s, 0, scrolled);
    return s + FONT_WIDTH * len;
}

static int is_separator(char c) { return c == ' ' || c == '\\' || c == '\0'; }

int pane_write_at(const char *text, int start)
{
    if (current_pane < 0 || current_pane > 3) return -1;
    const PaneRect &r = pane_texts[current_pane];
    if (!measuring) gfx_set_target(nullptr);
    if (output_mode & OUT_CLEAR) {
        gfx_filled_box(r.x1, r.y1, r.x2, r.y2, text_bg);
        line_cursor = 0;
        drawn_units++;
        stream_cleared(current_pane);
        if (current_pane == PANE_DIALOGUE) scrollback_cleared();
    }
    if (!text) return 0;

    static char buf[EXPAND_BUFFER];
    expand_vars(text, buf);
    int length = static_cast<int>(strlen(buf));
    int span = r.x2 - r.x1;
    int s = start;
    int line_start = 0;
    int brk = -1; /* the separator before the current word; -1: none */
    int after_backslash = 0;
    int result = 0;

    for (int i = 0; i <= length; i++) {
        if (!is_separator(buf[i])) continue;
        int width = span - s;
        /* A word too wide for any line loses its tail, the separator before it
           counting towards the width. */
        int piece_start = brk < 0 ? 0 : brk;
        int word_start = brk + 1;
        int excess = (i - piece_start) - (width < 0 ? 0 : width / FONT_WIDTH);
        if (excess > i - word_start) excess = i - word_start;
        if (excess > 0) {
            memmove(buf + i - excess, buf + i, static_cast<size_t>(length - i + 1));
            length -= excess;
            i -= excess;
        }
        if (FONT_WIDTH * (i - line_start) <= width) {
            brk = i;
        } else {
            int n = brk - line_start;
            result = output_line(r, buf + line_start, n < 0 ? 0 : n, s, 1);
            line_start = brk + 1;
            brk = i;
            s = 0;
            after_backslash = 0;
        }
        if (buf[i] == '\\') {
            result = output_line(r, buf + line_start, i - line_start, s, 0);
            line_start = i + 1;
            brk = i;
            s = 0;
            after_backslash = 1;
        }
    }
    if (after_backslash || line_start < length) {
        if ((output_mode & OUT_BOTTOM) || r.y1 + line_cursor < r.y2)
            result = output_line(r, buf + line_start, length - line_start, s, 0);
        else
            result = 0;
    }
    return result;
}

int pane_text_lines(const char *text, int pane, int start)
{
    int pane_was = current_pane, mode_was = output_mode, cursor_was = line_cursor;
    current_pane = pane;
    output_mode = OUT_BOTTOM; /* every line is output, none is dropped */
    measuring = 1;
    measured_lines = 0;
    pane_write_at(text, start);
    measuring = 0;
    current_pane = pane_was;
    output_mode = mode_was;
    line_cursor = cursor_was;
    return measured_lines;
}

int pane_write(const char *text) { return pane_write_at(text, 0); }

int clear_dialogue(void)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_CLEAR;
    pane_write(nullptr);
    return 0;
}
