// Helpers of the console tests.
#include "fixture.h"

#include "gfx/gfx.h"

#include <cstring>

// Gives the console tests their variables and reads the screen back as text. Reading works from
// pixels alone: each cell is matched against the font glyphs in the current text colours, and pane
// lines are built from such cells.
void add_var(const char *name, int value)
{
    // Fills row 0 as a compiled source does, so that test variables start at row 1.
    if (world.vars.count == 0) {
        ASSERT_GE(append_word(&world.vars, "^foobar^", 0), 0);
    }
    ASSERT_GE(append_word(&world.vars, name, static_cast<int16_t>(value)), 0);
}

static bool cell_shows(int x, int y, int c)
{
    for (int row = 0; row < FONT_HEIGHT; row++)
        for (int col = 0; col < FONT_WIDTH; col++) {
            // The highest bit of a font row is its leftmost pixel.
            GfxColor want = (gfx_font[c][row] & (0x80 >> col)) ? text_fg : text_bg;
            if (gfx_pixel(x + col, y + row) != want) return false;
        }
    return true;
}

std::string screen_text(int x, int y, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        char got = '?';
        for (int k = 0; k < 256; k++) {
            int c = (k + 32) & 255; // printable characters before look-alikes
            if (cell_shows(x + FONT_WIDTH * i, y, c)) {
                got = static_cast<char>(c);
                break;
            }
        }
        s += got;
    }
    return s;
}

std::string pane_line(int pane, int line)
{
    const PaneRect &r = pane_texts[pane];
    // Any negative line means the bottom one, measured up from the pane's lower edge.
    int y = line < 0 ? r.y2 - LINE_HEIGHT : r.y1 + LINE_HEIGHT * line;
    std::string s = screen_text(r.x1, y, (r.x2 - r.x1) / FONT_WIDTH);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<uint32_t> screen_copy(void)
{
    const GfxSurface *s = gfx_screen();
    return std::vector<uint32_t>(s->pixels, s->pixels + s->width * s->height);
}
