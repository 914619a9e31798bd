/*
** Scrollback: the dialogue pane's lines are kept as they scroll away, so Page Up
** and Page Down can show earlier ones in the pane while the program waits for a
** key.  The pane's pixels are put aside on the way in and put back on the way
** out, so the live pane is exactly as it was; the view draws straight to the
** screen and reaches neither the text stream nor anything else that follows the
** panes.
**
** F1 shows the list of keys over the pane in the same way, until the next key.
**
** The bottom line is followed as the text stream follows it: a scrolling write
** finishes the line that was there, an in-place write changes it from its column
** on.  A cleared pane keeps its earlier lines in the scrollback.
*/
#include "console.h"
#include "internal.h"

#include "platform/platform.h"
#include "textstream/textstream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum {
    KEPT_LINES = 1000,
    LINE_COLUMNS = 99,    /* what the dialogue pane's width holds */
    VIEW_NOTE_MS = 600000 /* the title's note while the view is shown */
};

struct KeptLine {
    char text[LINE_COLUMNS];
    unsigned char length;
};

static KeptLine kept[KEPT_LINES]; /* a ring, oldest first from kept_first */
static int kept_first = 0;
static int kept_count = 0;
static KeptLine bottom; /* the line on the pane's bottom row */
static int bottom_active = 0;

/* The live pane's pixels while the view shows earlier lines; taken at the first
   look back, and without memory for it the view simply does not open. */
static uint32_t *saved = nullptr;

static void keep(const KeptLine &line)
{
    if (kept_count == KEPT_LINES) {
        kept_first = (kept_first + 1) % KEPT_LINES;
        kept_count--;
    }
    kept[(kept_first + kept_count) % KEPT_LINES] = line;
    kept_count++;
}

static void finish_bottom(void)
{
    if (bottom_active) keep(bottom);
    bottom_active = 0;
    bottom.length = 0;
}

/* Text from a column on, the line ending where the text ends. */
static void put_at(KeptLine *line, int column, const char *text, int len)
{
    if (column > LINE_COLUMNS) column = LINE_COLUMNS;
    for (int i = line->length; i < column; i++) line->text[i] = ' ';
    if (len > LINE_COLUMNS - column) len = LINE_COLUMNS - column;
    memcpy(line->text + column, text, static_cast<size_t>(len));
    line->length = static_cast<unsigned char>(column + len);
}

void scrollback_line(const char *text, int len, int start, int bottom_row, int scrolled)
{
    int column = start / FONT_WIDTH;
    if (!bottom_row) {
        KeptLine line;
        line.length = 0;
        put_at(&line, column, text, len);
        keep(line);
        return;
    }
    if (scrolled) finish_bottom();
    if (!bottom_active) bottom.length = 0;
    put_at(&bottom, column, text, len);
    bottom_active = 1;
}

void scrollback_cleared(void) { finish_bottom(); }

static int view_back = 0;  /* lines the view is scrolled back; 0: the live pane */
static int help_shown = 0; /* the list of keys stands over the pane */

/* Every key the player has, for F1. */
static const char *const key_help[] = {
    "Keys (the next key returns to the game)",
    "",
    "Enter               finish the command",
    "Backspace           delete the last character",
    "Up, Down            earlier and later commands",
    "Page Up, Page Down  earlier and later lines of this pane (also the mouse wheel)",
    "Escape              cancel a numbered choice, where the adventure allows it",
    "Ctrl+Z              take the last command back",
    "Ctrl+T              start or stop the transcript file",
    "F12                 pictures off and on",
    "Ctrl+Shift+S        save the screen as scrshot.bmp (also Ctrl+Print Screen)",
    "Alt+Enter           window or full screen",
    "F1                  this list",
};

void scrollback_reset(void)
{
    view_back = 0;
    help_shown = 0;
    kept_first = kept_count = 0;
    bottom_active = 0;
    bottom.length = 0;
}

/* Lines the dialogue pane shows; a page keeps one line of the page before. */
static int pane_rows(void)
{
    const PaneRect &r = pane_texts[PANE_DIALOGUE];
    return (r.y2 - r.y1) / LINE_HEIGHT;
}

/* Line i of everything the pane has shown, 0 the oldest, the bottom line last. */
static const KeptLine *line_at(int i)
{
    if (i < kept_count) return &kept[(kept_first + i) % KEPT_LINES];
    return &bottom;
}

static int line_total(void) { return kept_count + (bottom_active ? 1 : 0); }

static int move_pixels(int put_back)
{
    GfxSurface *s = gfx_screen();
    if (!s || s->width != SCREEN_WIDTH || s->height != SCREEN_HEIGHT) return -1;
    const PaneRect &r = pane_texts[PANE_DIALOGUE];
    size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
    size_t height = static_cast<size_t>(r.y2 - r.y1 + 1);
    if (!saved) {
        saved = static_cast<uint32_t *>(malloc(sizeof *saved * width * height));
        if (!saved) return -1;
    }
    for (int y = r.y1; y <= r.y2; y++) {
        uint32_t *row = s->pixels + static_cast<size_t>(y) * SCREEN_WIDTH + r.x1;
        uint32_t *copy = saved + static_cast<size_t>(y - r.y1) * width;
        if (put_back)
            memcpy(row, copy, sizeof *row * width);
        else
            memcpy(copy, row, sizeof *row * width);
    }
    return 0;
}

/* The pane as it stood `back` lines ago. */
static void draw_view(int back)
{
    const PaneRect &r = pane_texts[PANE_DIALOGUE];
    GfxSurface *target = gfx_target();
    gfx_set_target(nullptr);
    gfx_filled_box(r.x1, r.y1, r.x2, r.y2, text_bg);
    int last = line_total() - 1 - back;
    for (int row = 0; row < pane_rows() && last - row >= 0; row++) {
        const KeptLine *line = line_at(last - row);
        gfx_draw_string(r.x1, r.y2 - LINE_HEIGHT * (row + 1), line->text, line->length, text_fg,
                        text_bg);
    }
    gfx_set_target(target);
    char note[64];
    snprintf(note, sizeof note, "%d lines back", back);
    plat_title_note(note, VIEW_NOTE_MS);
}


static int view_open(void) { return view_back != 0 || help_shown; }

/* Back to the live pane, exactly as it was. */
static void close_view(void)
{
    if (!view_open()) return;
    view_back = 0;
    help_shown = 0;
    move_pixels(1);
    plat_title_note(nullptr, 1);
}

static void show_help(void)
{
    if (!view_open() && move_pixels(0) < 0) return;
    view_back = 0;
    help_shown = 1;
    const PaneRect &r = pane_texts[PANE_DIALOGUE];
    GfxSurface *target = gfx_target();
    gfx_set_target(nullptr);
    gfx_filled_box(r.x1, r.y1, r.x2, r.y2, text_bg);
    int rows = static_cast<int>(sizeof key_help / sizeof key_help[0]);
    for (int row = 0; row < rows && row < pane_rows(); row++)
        gfx_draw_string(r.x1, r.y1 + LINE_HEIGHT * row, key_help[row],
                        static_cast<int>(strlen(key_help[row])), text_fg, text_bg);
    gfx_set_target(target);
    plat_title_note("Keys", VIEW_NOTE_MS);
}

static void turn_page(int up)
{
    int page = pane_rows() - 1;
    int most = line_total() - pane_rows();
    int back = view_back + (up ? page : -page);
    if (back > most) back = most;
    if (back < 0) back = 0;
    if (back == view_back && !help_shown) return;
    if (!view_open() && move_pixels(0) < 0) return;
    help_shown = 0;
    view_back = back;
    if (back == 0) {
        move_pixels(1);
        plat_title_note(nullptr, 1);
    } else {
        draw_view(back);
    }
}

int read_key_live(void)
{
    stream_mark(MARK_WAITING);
    for (;;) {
        int key = plat_read_key();
        if (key == KEY_PAGE_UP || key == KEY_PAGE_DOWN) {
            turn_page(key == KEY_PAGE_UP);
            continue;
        }
        if (key == KEY_F1) {
            if (help_shown)
                close_view();
            else
                show_help();
            continue;
        }
        close_view();
        return key;
    }
}
