/*
** Files that must cost the loader little: what it reads of a huge or endless
** file, where it stops once the picture is drawn, and the files it refuses to
** open at all because they are no regular files.
*/
#include "fixture.h"

#include "console/console.h"
#include "gfx/gfx.h"
#include "pictures/pictures.h"

#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/* Decodes into a surface of its own; the decoder as it was left after drawing. */
struct Decoded {
    int result;
    size_t size; /* the bytes the decoder looked at */
    int chunks;
    Pixels pixels;
};

static Decoded decode(const Bytes &png)
{
    static GfxColor palette[256];
    GfxSurface *s = gfx_create_surface(384, 256);
    PngDecoder d;
    Decoded out{png_begin(&d, png.data(), png.size(), palette), 0, 0, {}};
    if (out.result == PNG_DECODED) out.result = png_draw(&d, s, 0, 0);
    out.size = d.size;
    out.chunks = d.chunks_read;
    out.pixels.assign(s->pixels, s->pixels + 384 * 256);
    png_end(&d);
    gfx_destroy_surface(s);
    return out;
}

static Bytes picture_start(const RawPicture &p)
{
    Bytes png = signature();
    add_chunk(png, "IHDR", ihdr_data(384, 256, p.depth, p.colour_type));
    add_chunk(png, "PLTE", p.palette);
    return png;
}

TEST_F(PictureTest, WhatComesBeforeTheImageIsReadWithinTheBounds)
{
    RawPicture p = sample_picture(8, 3);
    Pixels want = expected_pixels(p);
    Bytes z = deflate_bytes(filter_rows(p, {0, 1, 2, 3, 4}));
    /* The picture after `empty` chunks of no data, or after one chunk of `skipped`
       bytes. */
    auto after = [&](int empty, size_t skipped) {
        Bytes png = picture_start(p);
        for (int i = 0; i < empty; i++) add_chunk(png, "tEXt", Bytes());
        if (skipped) add_chunk(png, "zzZz", Bytes(skipped, 0));
        add_image_chunks(png, z, WriteOptions());
        add_chunk(png, "IEND", Bytes());
        return png;
    };
    struct Case {
        const char *what;
        Bytes file;
        bool drawn;
    } cases[] = {
        {"chunks just within the bound", after(PNG_CHUNK_LIMIT - 4, 0), true},
        {"more chunks than the bound", after(PNG_CHUNK_LIMIT, 0), false},
        {"bytes just within the bound", after(0, PNG_BYTE_LIMIT - z.size() - 2000), true},
        {"more bytes than the bound", after(0, PNG_BYTE_LIMIT), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = decode(c.file);
        EXPECT_EQ(d.result, PNG_DECODED);
        EXPECT_LE(d.size, size_t(PNG_BYTE_LIMIT));
        EXPECT_LE(d.chunks, PNG_CHUNK_LIMIT);
        if (c.drawn)
            EXPECT_EQ(rows_differing(d.pixels, want), 0);
        else
            EXPECT_TRUE(rows_all_zero(d.pixels, 0, 256));
    }
}

TEST_F(PictureTest, ReadingStopsOnceTheLastRowIsDrawn)
{
    RawPicture p = sample_picture(8, 3);
    Pixels want = expected_pixels(p);
    Bytes z = deflate_bytes(filter_rows(p, {0, 1, 2, 3, 4}));
    /* A whole picture followed by many chunks; and a stream that holds more rows
       than the height, so that it cannot be inflated in one call, in chunks of
       1000 bytes with an empty chunk after each. */
    Bytes whole = picture_start(p);
    add_image_chunks(whole, z, WriteOptions());
    for (int i = 0; i < 1000; i++) add_chunk(whole, "tEXt", Bytes());
    RawPicture taller = p;
    for (int i = 0; i < 256; i++) taller.rows.push_back(p.rows[i]);
    Bytes tall_z = deflate_bytes(filter_rows(taller, {0, 1, 2, 3, 4}));
    Bytes tall = picture_start(p);
    for (size_t at = 0; at < tall_z.size(); at += 1000) {
        add_chunk(tall, "IDAT",
                  Bytes(tall_z.begin() + at, tall_z.begin() + std::min(at + 1000, tall_z.size())));
        add_chunk(tall, "tEXt", Bytes());
    }
    struct Case {
        const char *what;
        Bytes file;
        int most_chunks; /* IHDR, PLTE and the image chunks needed */
    } cases[] = {
        {"whole picture", whole, 3},
        {"too many rows", tall, 2 + 2 * static_cast<int>(z.size() / 1000 + 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = decode(c.file);
        EXPECT_EQ(d.result, PNG_DECODED);
        EXPECT_EQ(rows_differing(d.pixels, want), 0);
        EXPECT_LE(d.chunks, c.most_chunks);
    }
}

TEST_F(PictureTest, HugeSparseFileIsReadOnlyUpToTheBounds)
{
    RawPicture p = sample_picture(8, 3);
    std::string file = path("sparse.png");
    ASSERT_TRUE(write_file(file, picture_start(p)));
    ASSERT_EQ(truncate(file.c_str(), 4LL << 30), 0);
    GfxColor palette[256] = {};
    GfxSurface *s = gfx_create_surface(384, 256);
    PngDecoder d;
    ASSERT_EQ(png_begin_file(&d, file.c_str(), palette), PNG_DECODED);
    EXPECT_EQ(png_draw(&d, s, 0, 0), PNG_DECODED);
    /* Zeros read as empty chunks, twelve bytes each: the chunk bound ends it. */
    EXPECT_EQ(d.size, size_t(PNG_BYTE_LIMIT));
    EXPECT_EQ(d.chunks_read, PNG_CHUNK_LIMIT);
    png_end(&d);
    gfx_destroy_surface(s);
}

TEST_F(PictureTest, OnlyRegularFilesAreOpened)
{
    Bytes png = write_png(sample_picture(8, 3));
    ASSERT_TRUE(write_file(path("p.png"), png));
    ASSERT_EQ(symlink(path("p.png").c_str(), path("link.png").c_str()), 0);
    ASSERT_EQ(mkdir(path("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0644), 0);
    /* Should the loader open the FIFO after all, a writer lets it go on, so the
       test fails instead of hanging. */
    std::thread writer([&] {
        FILE *f = fopen(path("fifo.png").c_str(), "wb");
        if (f) {
            fwrite(png.data(), 1, png.size(), f);
            fclose(f);
        }
    });
    struct Case {
        const char *what;
        std::string file;
        int result;
    } cases[] = {
        {"FIFO", path("fifo.png"), PNG_UNAVAILABLE},
        {"folder", path("folder.png"), PNG_UNAVAILABLE},
        {"device", "/dev/null", PNG_UNAVAILABLE},
        {"link to a picture", path("link.png"), PNG_DECODED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gfx_clear(0x123456);
        EXPECT_EQ(draw_picture_file(c.file.c_str()), c.result);
        if (c.result != PNG_DECODED) {
            EXPECT_EQ(gfx_pixel(0, 0), 0x123456u);
        }
    }
    /* Lets the writer go when the loader left the FIFO alone. */
    if (FILE *reader = fopen(path("fifo.png").c_str(), "rb")) {
        while (fgetc(reader) != EOF) {
        }
        fclose(reader);
    }
    writer.join();
}
