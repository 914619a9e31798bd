// Lines scrolled in or written over the foot and put off: whatever then reads or
// draws the screen sees exactly what drawing each line at once would have left,
// whether it touches the lines' rectangle at its very edge or passes just beside.
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

enum { X1 = 40, Y1 = 300, X2 = 700, Y2 = 520, H = 16 };

/* What a step does after the lines: it may read a pixel, whose value counts too. */
typedef GfxColor (*Step)(void);

/* The screen after noise, seven lines of assorted starts scrolled in and step. */
std::vector<uint32_t> after(Step step, int put_off, GfxColor *read)
{
    EXPECT_EQ(gfx_open_screen(), 0);
    GfxSurface *screen = gfx_screen();
    std::mt19937 noise(11);
    for (int p = 0; p < screen->width * screen->height; p++) screen->pixels[p] = noise() & 0xffffff;
    const int starts[] = {0, 24, 0, 640, 3, 660, 100};
    for (int j = 0; j < 7; j++)
        gfx_scroll_in(X1, Y1, X2, Y2, H, starts[j], "a line", 6, 0xE0E0E0 + j, 0x101080 - j, put_off);
    *read = step();
    screen = gfx_screen();
    std::vector<uint32_t> pixels(screen->pixels, screen->pixels + screen->width * screen->height);
    gfx_close_screen();
    return pixels;
}

GfxSurface *aside = nullptr;

TEST(ScrollIn, PutOffLinesLookDrawnToWhateverComesNext)
{
    aside = gfx_create_surface(30, 30);
    ASSERT_NE(aside, nullptr);
    const Step steps[] = {
        [] { return gfx_pixel(X2, Y1); },
        [] { return gfx_pixel(X1 - 1, Y2); },
        [] {
            gfx_plot(X1, Y2, 0x123456);
            return GfxColor(0);
        },
        [] {
            gfx_plot(X2 + 1, Y1, 0x123456);
            return GfxColor(0);
        },
        [] {
            gfx_filled_box(0, 0, 799, Y1, 0x654321);
            return GfxColor(0);
        },
        [] {
            gfx_filled_box(0, Y1 - 1, 799, 0, 0x654321);
            return GfxColor(0);
        },
        [] {
            gfx_draw_string(X2, Y2 - 3, "xy", 2, 0xFFFFFF, 0);
            return GfxColor(0);
        },
        [] {
            gfx_draw_string(X1 - 16, Y1, "xy", 2, 0xFFFFFF, 0);
            return GfxColor(0);
        },
        [] {
            gfx_copy(aside, 0, 0, gfx_target(), X2, Y2, X2 + 29, Y2 + 29);
            return aside->pixels[0];
        },
        [] {
            gfx_copy(gfx_target(), X2, Y1 - 29, aside, 0, 0, 29, 29);
            return GfxColor(0);
        },
        [] {
            gfx_copy(gfx_target(), X2 + 1, Y1, aside, 0, 0, 29, 29);
            return GfxColor(0);
        },
        [] {
            gfx_clear(0x222222);
            return GfxColor(0);
        },
        [] {
            gfx_scroll_in(X1, Y1, X2, Y2 - 1, H, 0, "other", 5, 0xFFFFFF, 0, 1);
            return GfxColor(0);
        },
        [] {
            gfx_scroll_in(X1, Y1, X2, Y2, H, 0, "", 0, 0xFFFFFF, 0, 1);
            return GfxColor(0);
        },
        [] {
            gfx_write_foot(X1, Y1, X2, Y2, H, 30, "typed", 5, 0xFFFFFF, 0, 1);
            gfx_scroll_in(X1, Y1, X2, Y2, H, 8, "after", 5, 0xFFFFFF, 0, 1);
            gfx_write_foot(X1, Y1, X2, Y2, H, 0, "over", 4, 0xFFFFFF, 0x80, 1);
            return GfxColor(0);
        },
        [] {
            gfx_write_foot(X1, Y1, X2 - 8, Y2, H, 0, "elsewhere", 9, 0xFFFFFF, 0, 1);
            return GfxColor(0);
        },
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(i);
        GfxColor read_at_once = 0, read_put_off = 0;
        std::vector<uint32_t> at_once = after(steps[i], 0, &read_at_once);
        std::vector<uint32_t> put_off = after(steps[i], 1, &read_put_off);
        EXPECT_EQ(read_put_off, read_at_once);
        size_t at = 0;
        while (at < at_once.size() && at_once[at] == put_off[at]) at++;
        EXPECT_EQ(at, at_once.size()) << "first pixel differing: " << at % 800 << ", " << at / 800;
    }
    gfx_destroy_surface(aside);
}

} // namespace
