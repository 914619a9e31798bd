// Screenshots: the bitmap header, the colour table and pixel bytes of a screen of
// few colours reproduced exactly, nearest colours for a screen of many, rows stored
// bottom-up, the line being typed captured, and a failed attempt keeping the file.
#include "fixture.h"

#include "gfx/gfx.h"
#include "support/support.h"
#include "world/bytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ShotTest : ConsoleTest {
    TempDir tmp{"shot"};

    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(tmp.enter());
    }
};

// The colour the file shows at screen pixel (x, y).
GfxColor file_pixel(const std::vector<unsigned char> &bmp, int x, int y)
{
    unsigned char i = bmp[1078 + static_cast<size_t>(599 - y) * 800 + x];
    const unsigned char *e = &bmp[54 + 4 * i];
    return gfx_alloc_color(e[2], e[1], e[0]);
}

TEST_F(ShotTest, HeaderFields)
{
    ASSERT_EQ(take_screenshot(), 0);
    std::vector<unsigned char> bmp = read_bytes("scrshot.bmp");
    ASSERT_EQ(bmp.size(), 481078u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    struct Field {
        int offset, size;
        uint32_t value;
    };
    const Field fields[] = {
        {2, 4, 481078}, {6, 4, 0},     {10, 4, 1078}, {14, 4, 40}, {18, 4, 800},
        {22, 4, 600},   {26, 2, 1},    {28, 2, 8},    {30, 4, 0},  {34, 4, 0},
        {38, 4, 3396},  {42, 4, 3396}, {46, 4, 0},    {50, 4, 0},
    };
    for (const Field &f : fields) {
        uint32_t v =
            f.size == 2 ? static_cast<uint16_t>(get_i16(&bmp[f.offset])) : get_u32(&bmp[f.offset]);
        EXPECT_EQ(v, f.value) << "offset " << f.offset;
    }
    for (int i = 0; i < 256; i++) EXPECT_EQ(bmp[54 + 4 * i + 3], 0) << i;
    for (const auto &e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename(), "scrshot.bmp") << "left beside it";
}

TEST_F(ShotTest, FewColoursAreExactAndRowsBottomUp)
{
    // Text, frames, and 254 more colours: 256 in all.
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    pane_write("A few words");
    for (int i = 0; i < 254; i++) gfx_plot(10 + i, 100, gfx_alloc_color(i, 255 - i, 77));
    ASSERT_EQ(take_screenshot(), 0);
    std::vector<unsigned char> bmp = read_bytes("scrshot.bmp");
    ASSERT_EQ(bmp.size(), 481078u);
    int mismatches = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++)
            if (file_pixel(bmp, x, y) != gfx_pixel(x, y)) mismatches++;
    EXPECT_EQ(mismatches, 0);
    // The first stored row is the dialogue frame's bottom line.
    for (int x = 0; x < 800; x++) EXPECT_EQ(file_pixel(bmp, x, 599), fg_value);
}

TEST_F(ShotTest, ManyColoursGetTheNearestOfASpreadTable)
{
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) gfx_plot(x, y, gfx_alloc_color(x * 255 / 383, y, (x + y) & 255));
    ASSERT_EQ(take_screenshot(), 0);
    std::vector<unsigned char> bmp = read_bytes("scrshot.bmp");
    ASSERT_EQ(bmp.size(), 481078u);
    int worst_r = 0, worst_g = 0, worst_b = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            int r1, g1, b1, r2, g2, b2;
            gfx_query_color(gfx_pixel(x, y), &r1, &g1, &b1);
            gfx_query_color(file_pixel(bmp, x, y), &r2, &g2, &b2);
            worst_r = std::max(worst_r, abs(r1 - r2));
            worst_g = std::max(worst_g, abs(g1 - g2));
            worst_b = std::max(worst_b, abs(b1 - b2));
        }
    // Levels 36 apart in red and green, 85 in blue; the lookup's cells add 4.
    EXPECT_LE(worst_r, 18 + 4);
    EXPECT_LE(worst_g, 18 + 4);
    EXPECT_LE(worst_b, 43 + 4);
    // The screen outside the picture is still plainly black and grey.
    EXPECT_EQ(file_pixel(bmp, 600, 100), gfx_alloc_color(0, 0, 0));
}

TEST_F(ShotTest, TheLineBeingTypedIsCaptured)
{
    char line[136];
    headless_set_keys("ab{PrtSc}c\n");
    read_command_line(line, 127);
    EXPECT_STREQ(line, "abc");
    std::vector<unsigned char> bmp = read_bytes("scrshot.bmp");
    ASSERT_EQ(bmp.size(), 481078u);
    // Draw the captured bottom line back onto the screen and read it as text.
    for (int y = 580; y < 596; y++)
        for (int x = 4; x < 100; x++) gfx_plot(x, y, file_pixel(bmp, x, y));
    EXPECT_EQ(screen_text(4, 580, 5), ">ab_ ");
}

TEST_F(ShotTest, AFailedShotKeepsThePreviousFile)
{
    ASSERT_EQ(take_screenshot(), 0);
    std::vector<unsigned char> first = read_bytes("scrshot.bmp");
    gfx_plot(50, 50, gfx_alloc_color(1, 2, 3));
    ASSERT_EQ(take_screenshot(), 0);
    std::vector<unsigned char> second = read_bytes("scrshot.bmp");
    ASSERT_EQ(second.size(), 481078u);
    EXPECT_NE(first, second);
    // A read-only file is not replaced.
    ASSERT_EQ(chmod("scrshot.bmp", 0444), 0);
    gfx_plot(60, 60, gfx_alloc_color(4, 5, 6));
    EXPECT_EQ(take_screenshot(), -1);
    EXPECT_EQ(read_bytes("scrshot.bmp"), second);
}

} // namespace
