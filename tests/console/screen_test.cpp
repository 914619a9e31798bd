// The screen: frame lines and pane interiors, the colour table and the fallback
// for colour numbers no compiler writes, and the text colours fixed at opening.
#include "fixture.h"

#include "gfx/gfx.h"

namespace {

using ScreenTest = ConsoleTest;

// Expected colours go through the same allocation as drawn ones, so the tests need not know how a
// GfxColor is laid out.
GfxColor rgb(int r, int g, int b) { return gfx_alloc_color(r, g, b); }

TEST_F(ScreenTest, FramesLieOnTheirEdgesAndPanesAreEmpty)
{
    GfxColor frame = rgb(240, 240, 240), back = rgb(0, 0, 0);
    EXPECT_EQ(fg_value, frame);
    EXPECT_EQ(bg_value, back);
    // Every column and row that carries a frame line, sampled along its length.
    for (int y = 0; y < SCREEN_HEIGHT; y += 7) {
        EXPECT_EQ(gfx_pixel(0, y), frame) << y;
        EXPECT_EQ(gfx_pixel(799, y), frame) << y;
        // The upright line at 384 ends where it meets the row at 320. With steps of 7, y = 315 is
        // the last sample on the line and 322 is already background.
        EXPECT_EQ(gfx_pixel(384, y), y <= 320 ? frame : back) << y;
    }
    for (int x = 0; x < SCREEN_WIDTH; x += 7) {
        EXPECT_EQ(gfx_pixel(x, 0), frame) << x;
        EXPECT_EQ(gfx_pixel(x, 320), frame) << x;
        EXPECT_EQ(gfx_pixel(x, 599), frame) << x;
        // The row at 256 spans only the left part: x = 378 is frame and x = 385 is background.
        EXPECT_EQ(gfx_pixel(x, 256), x <= 384 ? frame : back) << x;
    }
    // Inside every frame, including the margins beside the text rectangles.
    for (const PaneRect &f : pane_frames)
        for (int y = f.y1 + 1; y < f.y2; y++)
            for (int x = f.x1 + 1; x < f.x2; x++)
                if (gfx_pixel(x, y) != back) FAIL() << x << "," << y;
}

TEST_F(ScreenTest, ColourTable)
{
    static const int want[16][3] = {
        {0, 0, 0},      {32, 32, 136},   {32, 136, 32},   {32, 136, 136},  {136, 32, 32}, {136, 32, 136},
        {136, 136, 32}, {112, 112, 112}, {176, 176, 176}, {64, 64, 208},   {64, 208, 64}, {64, 208, 208},
        {208, 64, 64},  {208, 64, 208},  {208, 208, 64},  {240, 240, 240},
    };
    for (int i = 0; i < 16; i++) {
        // The value -9 is no colour level, so an output that was not written is noticed.
        int r = -9, g = -9, b = -9;
        ASSERT_EQ(colour_rgb(i, &r, &g, &b), 0);
        EXPECT_EQ(r, want[i][0]) << i;
        EXPECT_EQ(g, want[i][1]) << i;
        EXPECT_EQ(b, want[i][2]) << i;
    }
    for (int bad : {16, -1, 32767, -32768}) {
        int r = -9, g = -9, b = -9;
        // A number outside 0 to 15 returns -1 and leaves all three outputs untouched.
        EXPECT_EQ(colour_rgb(bad, &r, &g, &b), -1) << bad;
        EXPECT_EQ(r, -9);
        EXPECT_EQ(g, -9);
        EXPECT_EQ(b, -9);
    }
}

TEST_F(ScreenTest, ChosenColoursAndTheFallbackForImpossibleNumbers)
{
    struct Case {
        int bg, fg;
        GfxColor want_bg, want_fg;
    };
    // Each bad number falls back by its role: the background to entry 0, black, and the foreground
    // to entry 15, near white. Both sides are checked just past the table and far from it.
    const Case cases[] = {
        {1, 14, rgb(32, 32, 136), rgb(208, 208, 64)},
        {7, 7, rgb(112, 112, 112), rgb(112, 112, 112)}, // invisible, but allowed
        {16, -1, rgb(0, 0, 0), rgb(240, 240, 240)},
        {-200, 300, rgb(0, 0, 0), rgb(240, 240, 240)},
    };
    for (const Case &c : cases) {
        // Every case starts from fresh settings, and the screen is opened again because the text
        // colours are taken at that point.
        init_world();
        world.settings.bg_colour = static_cast<int16_t>(c.bg);
        world.settings.fg_colour = static_cast<int16_t>(c.fg);
        reopen();
        EXPECT_EQ(bg_value, c.want_bg) << c.bg;
        EXPECT_EQ(fg_value, c.want_fg) << c.fg;
        EXPECT_EQ(text_bg, c.want_bg);
        EXPECT_EQ(text_fg, c.want_fg);
        // The corner pixel lies on a frame line and (200, 100) lies inside a pane, so the pair
        // shows that the chosen colours were really drawn.
        EXPECT_EQ(gfx_pixel(0, 0), c.want_fg);
        EXPECT_EQ(gfx_pixel(200, 100), c.want_bg);
    }
}

TEST_F(ScreenTest, TextColoursStayThoseOfTheOpening)
{
    world.settings.bg_colour = 4;
    world.settings.fg_colour = 10;
    // The call takes the new settings into bg_value and fg_value, here entries 4 and 10, while
    // text_bg and text_fg keep the black and near white of the opening.
    set_text_colours(1);
    EXPECT_EQ(bg_value, rgb(136, 32, 32));
    EXPECT_EQ(fg_value, rgb(64, 208, 64));
    EXPECT_EQ(text_bg, rgb(0, 0, 0));
    EXPECT_EQ(text_fg, rgb(240, 240, 240));
}

TEST_F(ScreenTest, DrawFramesWipesText)
{
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    pane_write("Some text");
    // Confirms that the text is readable first; otherwise the empty line after draw_frames would
    // prove nothing.
    ASSERT_EQ(pane_line(PANE_DESCRIPTION, 0), "Some text");
    draw_frames();
    EXPECT_EQ(pane_line(PANE_DESCRIPTION, 0), "");
}

} // namespace
