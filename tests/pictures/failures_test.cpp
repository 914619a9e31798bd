/*
** What the loader does with files it cannot use whole: the refusals with their
** results, and the damaged or unusual files it draws as far as they go.
*/
#include "fixture.h"

#include "console/console.h"
#include "gfx/gfx.h"
#include "pictures/pictures.h"

/* A file made of the signature, the given IHDR data and a valid rest. */
static Bytes with_header(const Bytes &ihdr, const char *first_type = "IHDR")
{
    RawPicture p = sample_picture(8, 3);
    Bytes png = signature();
    if (std::string(first_type) != "IHDR") add_chunk(png, first_type, Bytes{1, 2, 3});
    // add_chunk computes length and CRC from the data given, so a header of 12 bytes is a
    // well-formed chunk and is refused for its size alone.
    add_chunk(png, "IHDR", ihdr);
    add_chunk(png, "PLTE", p.palette);
    add_image_chunks(png, deflate_bytes(filter_rows(p, {0})), WriteOptions());
    add_chunk(png, "IEND", Bytes());
    return png;
}

// The results tell how far the loader got: -2 while the eight signature bytes are not matched, -3
// once they are but no acceptable IHDR follows. The nonzero background and the gfx_target check
// show that a refusal neither draws at the top left nor leaves another surface as the target.
TEST_F(PictureTest, RefusedFilesLeaveTheScreenAlone)
{
    Bytes good = write_png(sample_picture(8, 3));
    Bytes bad_signature = good;
    bad_signature[1] = 'Q';
    Bytes header13 = ihdr_data(384, 256, 8, 3);
    Bytes short_header(header13.begin(), header13.begin() + 12);
    Bytes bad_compression = header13, bad_filter = header13;
    // In the IHDR data byte 10 is the compression method and byte 11 the filter method, after two
    // 4-byte sizes, the depth and the colour type; PNG defines only 0 for both.
    bad_compression[10] = 1;
    bad_filter[11] = 1;
    struct Case {
        const char *what;
        Bytes file;
        int result;
    } cases[] = {
        {"empty file", Bytes(), -2},
        {"signature cut short", Bytes(good.begin(), good.begin() + 5), -2},
        {"wrong signature", bad_signature, -2},
        {"nothing after the signature", signature(), -3},
        {"header cut short", Bytes(good.begin(), good.begin() + 20), -3},
        {"384 x 255", with_header(ihdr_data(384, 255, 8, 3)), -3},
        {"385 x 256", with_header(ihdr_data(385, 256, 8, 3)), -3},
        {"interlaced", with_header(ihdr_data(384, 256, 8, 3, 1)), -3},
        {"16-bit", with_header(ihdr_data(384, 256, 16, 2)), -3},
        {"depth 0", with_header(ihdr_data(384, 256, 0, 3)), -3},
        {"grey with alpha", with_header(ihdr_data(384, 256, 8, 4)), -3},
        {"RGB with alpha", with_header(ihdr_data(384, 256, 8, 6)), -3},
        {"compression 1", with_header(bad_compression), -3},
        {"filter method 1", with_header(bad_filter), -3},
        {"header of 12 bytes", with_header(short_header), -3},
        {"header not first", with_header(header13, "tEXt"), -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gfx_clear(0x123456);
        EXPECT_EQ(load(c.file), c.result);
        EXPECT_EQ(gfx_pixel(0, 0), 0x123456u);
        EXPECT_EQ(gfx_target(), gfx_screen());
    }
}

TEST_F(PictureTest, MissingFileNoMemoryAndPicturesSwitchedOff)
{
    EXPECT_EQ(draw_picture_file(path("absent.png").c_str()), -1);
    write_file(path("p.png"), write_png(sample_picture(8, 3)));
    gfx_clear(0x123456);
    // Each of the two values must make the draw return -1 with the screen still the target;
    // passing 0 afterwards lets the last draw succeed.
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        pictures_fail_allocation(which);
        EXPECT_EQ(draw_picture_file(path("p.png").c_str()), -1);
        EXPECT_EQ(gfx_target(), gfx_screen());
    }
    pictures_fail_allocation(0);
    // The file is one that draws, so the -1 here comes from the switch alone. The switch is global
    // and has to be set back before the last draw.
    pictures_enabled = 0;
    EXPECT_EQ(draw_picture_file(path("p.png").c_str()), -1);
    EXPECT_EQ(gfx_pixel(0, 0), 0x123456u);
    pictures_enabled = 1;
    EXPECT_EQ(draw_picture_file(path("p.png").c_str()), 0);
}

/* A palette picture whose compressed data is good for its first `rows` rows only,
   with `tail` bytes following them in the stream. */
static Bytes damaged_after(int rows, const Bytes &tail, size_t idat_size = 0)
{
    RawPicture p = sample_picture(8, 3);
    Bytes filtered = filter_rows(p, {0, 1, 2, 3, 4});
    // Each filtered row is 1 filter byte and 384 pixels, so 100 rows end at byte 38500. The full
    // flush there lets these rows decode without anything that follows.
    Bytes z = deflate_bytes(filtered, static_cast<size_t>(rows) * 385);
    /* A full flush ends with an empty stored block: 00 00 FF FF. */
    size_t good = 0;
    for (size_t i = 0; i + 4 <= z.size(); i++)
        if (z[i] == 0 && z[i + 1] == 0 && z[i + 2] == 0xFF && z[i + 3] == 0xFF) good = i + 4;
    // Cutting behind the marker leaves the stream on a byte boundary with no final block. A tail
    // of 0xFF bytes is then read as a block header of the reserved type 3, an error in deflate; an
    // empty tail just leaves the stream unfinished.
    z.resize(good);
    z.insert(z.end(), tail.begin(), tail.end());
    Bytes png = signature();
    add_chunk(png, "IHDR", ihdr_data(384, 256, 8, 3));
    add_chunk(png, "PLTE", p.palette);
    WriteOptions o;
    o.idat_size = idat_size;
    add_image_chunks(png, z, o);
    add_chunk(png, "IEND", Bytes());
    return png;
}

TEST_F(PictureTest, DamagedFilesShowTheRowsBeforeTheDamage)
{
    Pixels want = expected_pixels(sample_picture(8, 3));
    Bytes corrupt = damaged_after(100, Bytes(64, 0xFF), 1000);
    /* The file cut in the middle of an image chunk. */
    Bytes full = write_png(sample_picture(8, 3), WriteOptions{{0}, 4000});
    Bytes cut(full.begin(), full.begin() + full.size() / 2);
    Bytes huge_length = damaged_after(100, Bytes());
    // An empty chunk is 12 bytes: length, type and CRC, 4 each.
    huge_length.resize(huge_length.size() - 12); /* IEND gone */
    // PNG limits a chunk's length to 0x7FFFFFFF, and this is one more.
    Bytes over = be32(0x80000000u);
    huge_length.insert(huge_length.end(), over.begin(), over.end());
    huge_length.insert(huge_length.end(), {'t', 'E', 'X', 't', 1, 2, 3, 4});
    RawPicture p = sample_picture(8, 3);
    Bytes idat_then_huge = signature();
    add_chunk(idat_then_huge, "IHDR", ihdr_data(384, 256, 8, 3));
    add_chunk(idat_then_huge, "PLTE", p.palette);
    Bytes z = deflate_bytes(filter_rows(p, {0}));
    // The largest length PNG permits, so the chunk is not refused for it; the loader has to use
    // the bytes that exist, which hold the whole compressed picture, and cope with the file ending
    // inside the chunk.
    Bytes head = be32(0x7FFFFFFFu);
    idat_then_huge.insert(idat_then_huge.end(), head.begin(), head.end());
    idat_then_huge.insert(idat_then_huge.end(), {'I', 'D', 'A', 'T'});
    idat_then_huge.insert(idat_then_huge.end(), z.begin(), z.end());
    struct Case {
        const char *what;
        Bytes file;
        int rows; /* rows that must be right; the rest stay 0 */
    } cases[] = {
        {"corrupt compressed data", corrupt, 100},
        {"file ends early", cut, -1},
        {"chunk length above the limit", huge_length, 100},
        {"image chunk longer than the file", idat_then_huge, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gfx_clear(0);
        EXPECT_EQ(load(c.file), 0);
        Pixels shown = screen_pixels();
        int rows = c.rows;
        if (rows < 0) { /* as many as the data held */
            // How many rows half the file holds depends on the compression, so the matching rows
            // from the top are counted and only checked to lie between 11 and 249.
            rows = 0;
            while (rows < 256 && rows_differing(shown, want, rows, rows + 1) == 0) rows++;
            EXPECT_GT(rows, 10);
            EXPECT_LT(rows, 250);
        }
        EXPECT_EQ(rows_differing(shown, want, 0, rows), 0);
        // A row decoded only in part must not appear either: the first row that does not match has
        // to be all 0.
        EXPECT_TRUE(rows_all_zero(shown, rows, 256));
    }
}

TEST_F(PictureTest, RowsBeyondTheHeightAreIgnored)
{
    RawPicture p = sample_picture(8, 2);
    RawPicture taller = p;
    // Only rows grows, not height, so the header still says 256 while the stream holds 556 rows.
    for (int i = 0; i < 300; i++) taller.rows.push_back(Bytes(3 * 384, static_cast<unsigned char>(i)));
    ASSERT_EQ(load(write_png(taller)), 0);
    EXPECT_EQ(rows_differing(screen_pixels(), expected_pixels(p)), 0);
    EXPECT_EQ(gfx_pixel(0, 256), 0u);
}

// The six layouts share one compressed stream z and differ in where the marker stands, what it
// holds and whether the data is scrambled. The marker affects only image chunks that follow it.
TEST_F(PictureTest, ScrambledPicturesAndTheirMarker)
{
    RawPicture p = sample_picture(8, 3);
    Pixels want = expected_pixels(p);
    Bytes z = deflate_bytes(filter_rows(p, {0, 1, 2, 3, 4}), 100 * 385);
    size_t half = z.size() / 2;
    Bytes first(z.begin(), z.begin() + half), second(z.begin() + half, z.end());
    WriteOptions plain, scrambled;
    scrambled.scrambled = true;
    scrambled.idat_size = 1001; /* every chunk restarts the key, at odd offsets */
    const Bytes mark = {'k', 'q', 'm', '?'};

    /* Chunks: marker before or after the data, a second marker, an invalid one. */
    auto build = [&](int layout) {
        Bytes png = signature();
        add_chunk(png, "IHDR", ihdr_data(384, 256, 8, 3));
        add_chunk(png, "PLTE", p.palette);
        switch (layout) {
        case 0: /* marker first: data descrambled */
            // Written in lower case here and as SrMB in the other layouts, so the type must be
            // recognised in either form.
            add_chunk(png, "srmb", mark);
            add_image_chunks(png, z, scrambled);
            break;
        case 1: /* marker after the data: plain data stays plain */
            add_image_chunks(png, z, plain);
            add_chunk(png, "SrMB", mark);
            break;
        case 2: /* marker after scrambled data: not descrambled */
            add_image_chunks(png, z, scrambled);
            add_chunk(png, "SrMB", mark);
            break;
        case 3: /* a second marker stops the picture */
            add_chunk(png, "SrMB", mark);
            // The stream is cut in two at a byte that need not end a row; the second half must not
            // be drawn although it is scrambled in the same way.
            add_image_chunks(png, first, scrambled);
            add_chunk(png, "SrMB", mark);
            add_image_chunks(png, second, scrambled);
            break;
        case 4: /* the marker's data is case-sensitive */
            add_chunk(png, "SrMB", Bytes{'K', 'Q', 'M', '?'});
            add_image_chunks(png, z, scrambled);
            break;
        case 5: /* a marker of another length */
            add_chunk(png, "SrMB", Bytes{'k', 'q', 'm', '?', '!'});
            add_image_chunks(png, z, scrambled);
            break;
        }
        add_chunk(png, "IEND", Bytes());
        return png;
    };
    gfx_clear(0);
    ASSERT_EQ(load(build(0)), 0);
    EXPECT_EQ(rows_differing(screen_pixels(), want), 0);

    gfx_clear(0);
    ASSERT_EQ(load(build(1)), 0);
    EXPECT_EQ(rows_differing(screen_pixels(), want), 0);

    gfx_clear(0);
    ASSERT_EQ(load(build(2)), 0);
    EXPECT_EQ(rows_differing(screen_pixels(), want), 256);

    gfx_clear(0);
    ASSERT_EQ(load(build(3)), 0);
    Pixels shown = screen_pixels();
    int rows = 0;
    while (rows < 256 && rows_differing(shown, want, rows, rows + 1) == 0) rows++;
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 256);
    EXPECT_TRUE(rows_all_zero(shown, rows, 256));

    for (int layout : {4, 5}) {
        SCOPED_TRACE(layout);
        // With a malformed marker load still returns 0, but the area must change from this colour
        // to 0; a refused file would leave the colour in place.
        gfx_clear(0x123456);
        ASSERT_EQ(load(build(layout)), 0);
        EXPECT_TRUE(rows_all_zero(screen_pixels(), 0, 256));
    }
}
