/*
** Pictures served again from those decoded before: in any order, after any other
** pictures, they look exactly as the decoder alone draws them.
*/
#include "fixture.h"

#include "gfx/gfx.h"
#include "pictures/pictures.h"

/* Pictures of every kind shown in a random order, each against a decode that
   keeps nothing: palette pictures that set all, some or few of the entries their
   pixels reach, grey ones with and without a palette of their own, one whose
   palette changes halfway through its rows, and colour. */
TEST_F(PictureTest, PicturesShownInAnyOrderLookAsTheDecoderAloneDrawsThem)
{
    struct Kind {
        int depth, colour_type, entries, own_palette, late_palette;
    };
    const Kind kinds[] = {{8, 3, 256, 1, 0}, {8, 3, 10, 1, 0}, {4, 3, 16, 1, 0},
                          {2, 3, 2, 1, 0},   {8, 0, 0, 0, 0},  {4, 0, 5, 1, 0},
                          {4, 3, 4, 1, 1},   {8, 2, 0, 0, 0},  {1, 3, 1, 1, 0}};
    std::vector<std::string> names;
    const WriteOptions options;
    for (size_t k = 0; k < sizeof kinds / sizeof kinds[0]; k++) {
        const Kind &kind = kinds[k];
        RawPicture p = sample_picture(kind.depth, kind.colour_type, static_cast<unsigned>(k + 11));
        Bytes palette;
        for (int i = 0; i < 3 * kind.entries; i++)
            palette.push_back(static_cast<unsigned char>(i * 37 + k * 101));
        Bytes png = signature();
        add_chunk(png, "IHDR", ihdr_data(384, 256, kind.depth, kind.colour_type));
        if (kind.own_palette) add_chunk(png, "PLTE", palette);
        Bytes z = deflate_bytes(filter_rows(p, options.filters));
        /* Sets every entry the rows reach, halfway through them, so that the rows
           before it borrowed some. */
        size_t half = kind.late_palette ? z.size() / 2 : z.size();
        add_chunk(png, "IDAT", Bytes(z.begin(), z.begin() + half));
        if (kind.late_palette) {
            add_chunk(png, "PLTE", Bytes(48, 0x5a));
            add_chunk(png, "IDAT", Bytes(z.begin() + half, z.end()));
        }
        add_chunk(png, "IEND", {});
        names.push_back(path("kind" + std::to_string(k) + ".png"));
        write_file(names.back(), png);
    }
    GfxColor reference[256] = {};
    GfxSurface *alone = gfx_create_surface(384, 256);
    ASSERT_NE(alone, nullptr);
    unsigned state = 2024;
    for (int step = 0; step < 80; step++) {
        /* The first picture sets every entry, so both palettes start alike. */
        size_t k = step == 0 ? 0 : (state = state * 1103515245u + 12345u) >> 16;
        k %= names.size();
        SCOPED_TRACE(testing::Message() << "step " << step << ", kind " << k);
        ASSERT_EQ(draw_picture_file(names[k].c_str()), 0);
        ASSERT_EQ(load_png(names[k].c_str(), alone, 0, 0, reference), 0);
        int differing = 0;
        for (int y = 0; y < 255; y++)
            for (int x = 0; x < 383; x++) differing += gfx_pixel(x, y) != alone->pixels[y * 384 + x];
        ASSERT_EQ(differing, 0);
    }
    gfx_destroy_surface(alone);
}
