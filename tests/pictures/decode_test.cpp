/*
** The loader's decode of every accepted colour type and depth, through every
** filter, checked against the raw rows and against libpng; and the ways a file
** may spread or name its chunks without changing the picture.
*/
#include "fixture.h"

#include "gfx/gfx.h"
#include "pictures/pictures.h"

// Draws pictures built from known raw rows and checks what reaches the screen. The usual path is
// sample_picture, write_png, load and screen_pixels, with expected_pixels working out the same
// picture from the raw rows; the parameterised suite also compares with libpng. The offsets test
// instead calls load_png on a surface of its own and copies that to the screen. Format lists the
// colour type before the depth, while sample_picture takes the depth first.
struct Format {
    int colour_type, depth;
};

class DecodeTest : public PictureTest, public ::testing::WithParamInterface<Format> {};

TEST_P(DecodeTest, MatchesRawRowsAndLibpng)
{
    Format f = GetParam();
    RawPicture p = sample_picture(f.depth, f.colour_type);
    Bytes png = write_png(p);
    ASSERT_EQ(load(png), 0);
    Pixels shown = screen_pixels();
    EXPECT_EQ(rows_differing(shown, expected_pixels(p)), 0);
    // Only 8-bit grey needs the mapping to 128 levels; at 1, 2 and 4 bits libpng's scaling to 255
    // is exact, since 255 divides by 1, 3 and 15.
    Pixels reference = libpng_pixels(png, f.colour_type == 0 && f.depth == 8);
    // rows_differing indexes both buffers without a size check, so an empty reference must stop
    // the test here.
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(rows_differing(shown, reference), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DecodeTest,
                         ::testing::Values(Format{3, 1}, Format{3, 2}, Format{3, 4}, Format{3, 8},
                                           Format{0, 1}, Format{0, 2}, Format{0, 4}, Format{0, 8},
                                           Format{2, 8}),
                         [](const ::testing::TestParamInfo<Format> &i) {
                             const char *kind = i.param.colour_type == 0   ? "grey"
                                                : i.param.colour_type == 2 ? "rgb"
                                                                           : "palette";
                             return std::string(kind) + std::to_string(i.param.depth);
                         });

/* Any depth from 1 to 8 is accepted, also those PNG does not define: their rows
   unpack the same way and cover only as much of the width as their bytes hold. */
TEST_F(PictureTest, DepthsOutsidePngsOwnAreDrawnAsFarAsTheirRowsGo)
{
    // A byte holds 8 / depth whole pixels: at depth 3 a grey row is 144 bytes of 2 pixels, so 288
    // columns are covered. RGB at depth 1 also has 144 bytes, but three to a pixel, so 48 columns.
    const Format formats[] = {{0, 3}, {0, 5}, {0, 7}, {3, 3}, {3, 5}, {3, 6}, {2, 1}, {2, 4}};
    for (const Format &f : formats) {
        SCOPED_TRACE(std::to_string(f.colour_type) + "/" + std::to_string(f.depth));
        RawPicture p = sample_picture(f.depth, f.colour_type);
        // A background other than 0 proves that the columns past the end of a row are blanked, as
        // expected_pixels gives 0 there.
        gfx_clear(0x123456);
        ASSERT_EQ(load(write_png(p)), 0);
        EXPECT_EQ(rows_differing(screen_pixels(), expected_pixels(p)), 0);
    }
}

TEST_F(PictureTest, EightBitGreyShowsHundredTwentyEightLevels)
{
    RawPicture p = sample_picture(8, 0);
    for (int x = 0; x < 384; x++) p.rows[0][x] = static_cast<unsigned char>(x);
    ASSERT_EQ(load(write_png(p)), 0);
    Pixels shown = screen_pixels();
    EXPECT_EQ(shown[0], 0u);
    EXPECT_EQ(shown[1], 0u);        /* 0 and 1 share a level */
    EXPECT_EQ(shown[2], 0x020202u); /* level 1 of 127 */
    EXPECT_EQ(shown[255], 0xFFFFFFu);
    EXPECT_EQ(shown[254], 0xFFFFFFu);
    EXPECT_EQ(shown[253], 0xFCFCFCu); /* level 126: 126 * 255 / 127 */
}

TEST_F(PictureTest, FilterTypesAboveFourLeaveTheRowAsStored)
{
    RawPicture p = sample_picture(8, 2);
    // Type 4 falls on rows 2, 6 and so on, below a row of type 255, so the Paeth predictor also
    // needs that row restored unchanged.
    ASSERT_EQ(load(write_png(p, WriteOptions{{5, 255, 4, 9}})), 0);
    EXPECT_EQ(rows_differing(screen_pixels(), expected_pixels(p)), 0);
}

TEST_F(PictureTest, ChunkLayoutsThatDoNotChangeThePicture)
{
    RawPicture p = sample_picture(8, 2);
    Pixels want = expected_pixels(p);
    WriteOptions many;
    many.idat_size = 97; /* hundreds of chunks, blocks cut mid-row */
    WriteOptions one;    /* one chunk of several input blocks */
    WriteOptions lower;
    lower.lower_case = true;
    lower.idat_size = 40000;
    WriteOptions bad_crc;
    // write_png passes this to each chunk it adds, so the header and palette carry wrong CRCs too.
    bad_crc.crc_ok = false;
    bad_crc.idat_size = 5000;
    int n = 0;
    for (const WriteOptions &o : {many, one, lower, bad_crc}) {
        SCOPED_TRACE(n++);
        Bytes png = write_png(p, o);
        if (&o == &one) {
            ASSERT_GT(png.size(), 3 * 32768u);
        }
        gfx_clear(0);
        ASSERT_EQ(load(png), 0);
        EXPECT_EQ(rows_differing(screen_pixels(), want), 0);
    }
}

TEST_F(PictureTest, OddPaletteLengthAndOverlongPaletteKeepLaterChunksInStep)
{
    RawPicture p = sample_picture(2, 3);
    Pixels want = expected_pixels(p);
    Bytes z = deflate_bytes(filter_rows(p, {0, 1, 2, 3, 4}));
    // The palette needs 12 bytes for its 4 entries; these lengths make 13, 14 and 912, the last
    // being 304 entries. The first 12 bytes stay the same, so the picture must too, provided the
    // loader steps over the whole chunk to reach the image data.
    for (int extra : {1, 2, 3 * 300}) {
        SCOPED_TRACE(extra);
        Bytes palette = p.palette;
        for (int i = 0; i < extra; i++) palette.push_back(static_cast<unsigned char>(i));
        Bytes png = signature();
        add_chunk(png, "IHDR", ihdr_data(384, 256, 2, 3));
        add_chunk(png, "PLTE", palette);
        add_image_chunks(png, z, WriteOptions());
        add_chunk(png, "IEND", Bytes());
        gfx_clear(0);
        ASSERT_EQ(load(png), 0);
        EXPECT_EQ(rows_differing(screen_pixels(), want), 0);
    }
}

TEST_F(PictureTest, PictureCoversTopLeftOfPaneButNotItsRightAndBottomFrame)
{
    gfx_box(0, 0, 384, 256, 0xABCDEF);
    RawPicture p = sample_picture(8, 2);
    ASSERT_EQ(load(write_png(p)), 0);
    EXPECT_EQ(gfx_pixel(0, 0), expected_pixels(p)[0]);
    EXPECT_EQ(gfx_pixel(384, 10), 0xABCDEFu);
    EXPECT_EQ(gfx_pixel(10, 256), 0xABCDEFu);
    EXPECT_EQ(gfx_target(), gfx_screen());
}

TEST_F(PictureTest, OffsetsMoveThePictureWithinItsSurfaceAndClip)
{
    RawPicture p = sample_picture(4, 3);
    Pixels want = expected_pixels(p);
    write_file(path("p.png"), write_png(p));
    for (int dx : {-300, 100}) {
        SCOPED_TRACE(dx);
        gfx_clear(0);
        GfxSurface *surface = gfx_create_surface(384, 256);
        GfxColor palette[256] = {};
        ASSERT_EQ(load_png(path("p.png").c_str(), surface, dx, 200, palette), 0);
        gfx_copy(gfx_screen(), 0, 0, surface, 0, 0, 383, 255);
        gfx_destroy_surface(surface);
        Pixels shown = screen_pixels();
        int x = dx < 0 ? 0 : dx;
        EXPECT_EQ(shown[200 * 384 + x], want[x - dx]);
        int right = dx < 0 ? 383 + dx : 383; /* the last column either picture or surface has */
        // Row 255 shows picture row 255 - 200 = 55. At dx -300 the last column is 83, showing
        // picture column 383; at dx 100 it is 383, showing 283.
        EXPECT_EQ(shown[255 * 384 + right], want[55 * 384 + right - dx]);
        if (dx < 0) {
            EXPECT_EQ(shown[255 * 384 + right + 1], 0u);
        }
        EXPECT_TRUE(rows_all_zero(shown, 0, 200));
    }
}
