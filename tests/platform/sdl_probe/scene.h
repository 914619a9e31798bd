/*
** The picture both the window probe and the test that checks it draw: the play
** screen's four framed panes in non-default colours, a line of text in each, and
** every byte of the font in the dialogue pane; then a line for each key read.
*/
#ifndef KQM_TEST_SCENE_H
#define KQM_TEST_SCENE_H

#include "gfx/gfx.h"

#include <cstdio>
#include <cstring>

inline void draw_scene(void)
{
    static const int frames[4][4] = {
        {0, 0, 384, 256}, {0, 256, 384, 320}, {384, 0, 799, 320}, {0, 320, 799, 599}};
    GfxColor bg = gfx_alloc_color(32, 32, 136);
    GfxColor fg = gfx_alloc_color(208, 208, 64);
    gfx_set_target(nullptr);
    gfx_clear(bg);
    for (const auto &f : frames) gfx_box(f[0], f[1], f[2], f[3], fg);
    for (int x = 4; x < 380; x += 3) gfx_plot(x, 4 + (x * 7) % 248, gfx_alloc_color(x, 255 - x, 9));
    const char *name = "A cellar, damp and dark";
    gfx_draw_string(4, 260, name, static_cast<int>(strlen(name)), fg, bg);
    const char *text = "Stone steps lead up. {}|~ 0123456789";
    gfx_draw_string(388, 4, text, static_cast<int>(strlen(text)), fg, bg);
    char all[64];
    for (int row = 0; row < 4; row++) {
        for (int i = 0; i < 64; i++) all[i] = static_cast<char>(row * 64 + i);
        gfx_draw_string(4, 324 + row * 16, all, 64, fg, bg);
    }
    gfx_draw_string(4, 580, ">take lamp_", 11, gfx_alloc_color(240, 240, 240), bg);
}

/* What the probe draws after each key it read: the key's code on the bottom line. */
inline void draw_key_line(int key)
{
    char line[16];
    int n = snprintf(line, sizeof line, "key %-6d", key);
    gfx_draw_string(400, 580, line, n, gfx_alloc_color(240, 240, 240), gfx_alloc_color(32, 32, 136));
}

#endif
