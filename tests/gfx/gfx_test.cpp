// The drawing layer: clipping at the target's edges, copies that overlap or
// reach past either surface, opaque text cells, and the generated font table.
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const GfxColor RED = 0xD04040, BLUE = 0x2020A0, WHITE = 0xF0F0F0;

struct GfxTest : ::testing::Test {
    GfxSurface *small = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(gfx_open_screen(), 0);
        small = gfx_create_surface(8, 6);
        ASSERT_NE(small, nullptr);
    }
    void TearDown() override
    {
        gfx_destroy_surface(small);
        gfx_close_screen();
    }
};

/* The surface as one text row per line, '#' for colour c and '.' for anything else. */
std::string picture(const GfxSurface *s, GfxColor c)
{
    std::string out;
    for (int y = 0; y < s->height; y++) {
        for (int x = 0; x < s->width; x++) out += s->pixels[y * s->width + x] == c ? '#' : '.';
        out += '\n';
    }
    return out;
}

/* Fills s with distinct pixel values, so a copy shows where each pixel came from. */
void number_pixels(GfxSurface *s)
{
    for (int i = 0; i < s->width * s->height; i++) s->pixels[i] = static_cast<uint32_t>(i + 1);
}

TEST_F(GfxTest, BoxesClipToTheTargetAndTakeCornersInAnyOrder)
{
    gfx_set_target(small);
    gfx_filled_box(5, 4, -3, 20, RED); /* reaches past three edges */
    gfx_box(7, 0, 3, 2, BLUE);
    gfx_plot(-1, 0, BLUE);
    gfx_plot(8, 0, BLUE);
    gfx_plot(0, 6, BLUE);
    gfx_filled_box(9, 7, 30, 30, BLUE); /* wholly outside: nothing */
    EXPECT_EQ(picture(small, RED), "........\n"
                                   "........\n"
                                   "........\n"
                                   "........\n"
                                   "######..\n"
                                   "######..\n");
    EXPECT_EQ(picture(small, BLUE), "...#####\n"
                                    "...#...#\n"
                                    "...#####\n"
                                    "........\n"
                                    "........\n"
                                    "........\n");
    EXPECT_EQ(gfx_pixel(0, 4), RED);
    EXPECT_EQ(gfx_pixel(-1, 4), 0u);
    EXPECT_EQ(gfx_pixel(0, 6), 0u);
}

TEST_F(GfxTest, DestroyingTheTargetSelectsTheScreen)
{
    GfxSurface *s = gfx_create_surface(4, 4);
    gfx_set_target(s);
    gfx_destroy_surface(s);
    EXPECT_EQ(gfx_target(), gfx_screen());
    gfx_plot(1, 1, RED);
    EXPECT_EQ(gfx_screen()->pixels[SCREEN_WIDTH + 1], RED);
}

TEST_F(GfxTest, OverlappingCopiesWithinOneSurfaceKeepTheSource)
{
    /* Every direction of overlap, compared with a copy made through a separate surface. */
    const struct {
        int x1, y1, x2, y2, dx, dy;
    } moves[] = {
        {0, 1, 7, 5, 0, 0}, /* scroll up one row */
        {0, 0, 7, 4, 0, 1}, /* scroll down one row */
        {1, 0, 7, 5, 0, 0}, /* left */
        {0, 0, 6, 5, 1, 0}, /* right */
        {0, 0, 5, 3, 2, 2}, /* down and right */
        {2, 2, 7, 5, 1, 0}, /* up and left */
    };
    GfxSurface *copy = gfx_create_surface(8, 6);
    GfxSurface *expected = gfx_create_surface(8, 6);
    for (const auto &m : moves) {
        number_pixels(small);
        number_pixels(copy);
        number_pixels(expected);
        gfx_copy(expected, m.dx, m.dy, copy, m.x1, m.y1, m.x2, m.y2);
        gfx_copy(small, m.dx, m.dy, small, m.x1, m.y1, m.x2, m.y2);
        EXPECT_EQ(std::vector<uint32_t>(small->pixels, small->pixels + 48),
                  std::vector<uint32_t>(expected->pixels, expected->pixels + 48))
            << "move to " << m.dx << "," << m.dy;
    }
    gfx_destroy_surface(copy);
    gfx_destroy_surface(expected);
}

TEST_F(GfxTest, CopiesClipAtBothSurfaces)
{
    GfxSurface *src = gfx_create_surface(4, 3);
    number_pixels(src); /* 1..4 / 5..8 / 9..12 */
    struct Case {
        int dx, dy, x1, y1, x2, y2;
        std::vector<uint32_t> row0, row1;
    };
    const Case cases[] = {
        /* source rectangle past the source's top-left: the destination moves with it */
        {0, 0, -2, -1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 2, 0, 0, 0, 0}},
        /* destination off the left and top edges */
        {-1, -2, 0, 0, 3, 2, {10, 11, 12, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        /* destination past the right edge, corners given backwards */
        {6, 0, 3, 1, 0, 0, {0, 0, 0, 0, 0, 0, 1, 2}, {0, 0, 0, 0, 0, 0, 5, 6}},
        /* nothing left after clipping */
        {8, 0, 0, 0, 3, 2, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        gfx_set_target(small);
        gfx_clear(0);
        gfx_copy(small, c.dx, c.dy, src, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(std::vector<uint32_t>(small->pixels, small->pixels + 8), c.row0)
            << c.dx << "," << c.dy;
        EXPECT_EQ(std::vector<uint32_t>(small->pixels + 8, small->pixels + 16), c.row1)
            << c.dx << "," << c.dy;
    }
    gfx_destroy_surface(src);
}

TEST_F(GfxTest, TextCellsAreOpaqueInTheGivenColours)
{
    gfx_clear(WHITE);
    /* 0xDB is the full block, a byte above 127 read through a signed char */
    const char text[] = {'A', ' ', static_cast<char>(0xDB)};
    gfx_draw_string(10, 20, text, 3, RED, BLUE);
    const GfxSurface *s = gfx_screen();
    for (int cell = 0; cell < 3; cell++) {
        const unsigned char *glyph = gfx_font[static_cast<unsigned char>(text[cell])];
        for (int row = 0; row < FONT_HEIGHT; row++)
            for (int col = 0; col < FONT_WIDTH; col++) {
                GfxColor want = (glyph[row] & (0x80 >> col)) ? RED : BLUE;
                ASSERT_EQ(s->pixels[(20 + row) * SCREEN_WIDTH + 10 + cell * 8 + col], want)
                    << "cell " << cell << " row " << row << " col " << col;
            }
    }
    EXPECT_EQ(gfx_pixel(9, 20), WHITE); /* nothing outside the cells */
    EXPECT_EQ(gfx_pixel(34, 20), WHITE);
    EXPECT_EQ(gfx_pixel(10, 34), WHITE);
    EXPECT_EQ(gfx_pixel(10, 19), WHITE);

    gfx_draw_string(SCREEN_WIDTH - 4, SCREEN_HEIGHT - 7, "AB", 2, RED, BLUE); /* clipped */
    gfx_draw_string(-4, -7, "AB", 2, RED, BLUE);
    EXPECT_EQ(gfx_pixel(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1), BLUE);
}

TEST(Font, EveryByteHasItsGlyph)
{
    for (int b = 0; b < 256; b++) {
        int ink = 0;
        for (int row = 0; row < FONT_HEIGHT; row++) ink |= gfx_font[b][row];
        if (b == 0x00 || b == 0x20 || b == 0xFF)
            EXPECT_EQ(ink, 0) << "byte " << b << " is blank";
        else
            EXPECT_NE(ink, 0) << "byte " << b << " has no glyph";
    }
    for (int row = 0; row < FONT_HEIGHT; row++) {
        EXPECT_EQ(gfx_font[0xDB][row], 0xFF) << "full block, row " << row;
        /* box-drawing lines join their neighbours: the vertical line runs through all
           rows, and the horizontal line's row spans the cell, left bit to right bit */
        EXPECT_EQ(gfx_font[0xB3][row], gfx_font[0xB3][0]) << "vertical line, row " << row;
    }
    int full_rows = 0;
    for (int row = 0; row < FONT_HEIGHT; row++) full_rows += gfx_font[0xC4][row] == 0xFF;
    EXPECT_EQ(full_rows, 1);
    EXPECT_EQ(gfx_font[0xDD][0], 0xF0); /* left half block: bit 7 is the left pixel */
}

TEST(Colours, PackAndUnpackTheTriple)
{
    EXPECT_EQ(gfx_alloc_color(208, 64, 32), 0xD04020u);
    int r = -1, g = -1, b = -1;
    gfx_query_color(0x102030, &r, &g, &b);
    EXPECT_EQ(r, 0x10);
    EXPECT_EQ(g, 0x20);
    EXPECT_EQ(b, 0x30);
}

} // namespace
