/*
** The play screen: the layout of its four framed panes, the sixteen colours an
** adventure may choose from, and opening, framing and closing the screen; also
** the count of drawing work, and the window's look at its events during scripts.
*/
#include "console.h"
#include "internal.h"

#include "platform/platform.h"
#include "textstream/textstream.h"
#include "world/world.h"

#include <cstdlib>
#include <cstring>

const PaneRect pane_frames[4] = {
    {0, 0, 384, 256},
    {0, 256, 384, 320},
    {384, 0, 799, 320},
    {0, 320, 799, 599},
};

const PaneRect pane_texts[4] = {
    {4, 4, 380, 252},
    {4, 260, 380, 316},
    {388, 4, 796, 316},
    {4, 324, 796, 596},
};

GfxColor bg_value = 0;
GfxColor fg_value = 0;
GfxColor text_fg = 0;
GfxColor text_bg = 0;

static const unsigned char palette[16][3] = {
    {0, 0, 0},      {32, 32, 136},   {32, 136, 32},   {32, 136, 136},  {136, 32, 32}, {136, 32, 136},
    {136, 136, 32}, {112, 112, 112}, {176, 176, 176}, {64, 64, 208},   {64, 208, 64}, {64, 208, 208},
    {208, 64, 64},  {208, 64, 208},  {208, 208, 64},  {240, 240, 240},
};

long long drawn_units = 0;

void keep_responsive(void) { plat_poll(); }

void pane_picture(const char *path)
{
    drawn_units += PICTURE_UNITS;
    stream_picture(path);
}

int colour_rgb(int colour, int *red, int *green, int *blue)
{
    if (static_cast<unsigned>(colour) > 15) return -1;
    *red = palette[colour][0];
    *green = palette[colour][1];
    *blue = palette[colour][2];
    return 0;
}

/* A colour number that no compiler would write falls back to the default pair,
   so the screen stays readable. */
static GfxColor alloc_colour(int colour, int fallback)
{
    int r, g, b;
    if (colour_rgb(colour, &r, &g, &b) != 0) colour_rgb(fallback, &r, &g, &b);
    return gfx_alloc_color(r, g, b);
}

int set_text_colours(int rgb_mode)
{
    gfx_reset_colors();
    if (rgb_mode) gfx_set_rgb_mode();
    bg_value = alloc_colour(world.settings.bg_colour, 0);
    fg_value = alloc_colour(world.settings.fg_colour, 15);
    return 0;
}

int draw_frames(void)
{
    gfx_set_target(nullptr);
    gfx_clear(bg_value);
    stream_screen_cleared();
    scrollback_cleared();
    for (const PaneRect &f : pane_frames) gfx_box(f.x1, f.y1, f.x2, f.y2, fg_value);
    return 0;
}

int open_screen(void)
{
    static int flush_registered = 0;
    gfx_open_screen();
    set_text_colours(0);
    text_fg = fg_value;
    text_bg = bg_value;
    scrollback_reset();
    if (!flush_registered) {
        atexit(stream_flush);
        flush_registered = 1;
    }
    draw_frames();
    /* A title read from a file may fill its field without a terminator. */
    char title[sizeof world.settings.title + 1];
    memcpy(title, world.settings.title, sizeof world.settings.title);
    title[sizeof world.settings.title] = '\0';
    plat_open(title[0] ? title : nullptr);
    return 0;
}

int close_screen(void)
{
    stream_closing();
    plat_close();
    return 0;
}
