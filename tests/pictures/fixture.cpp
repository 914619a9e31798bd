/*
** The picture tests' fixture and reference pixels.
*/
#include "fixture.h"

#include "console/console.h"
#include "gfx/gfx.h"
#include "pictures/pictures.h"

#include <png.h>

// Gives each picture test a known start and the means to compare pixels. SetUp opens and clears
// the screen, sets pictures_enabled and calls forget_picture, so that a test does not depend on
// the one before. load puts a file through draw_picture_file and screen_pixels reads the result
// back, to be compared with expected_pixels, worked out from raw rows, or with libpng_pixels. The
// comparisons index Pixels as rows of 384 and do not check its size.
void PictureTest::SetUp()
{
    ASSERT_FALSE(tmp.path.empty());
    dir = tmp.path;
    ASSERT_EQ(gfx_open_screen(), 0);
    gfx_clear(0);
    pictures_enabled = 1;
    forget_picture();
}

int PictureTest::load(const Bytes &png, const std::string &name)
{
    // The default name is reused, so successive loads in a test give the loader the same path with
    // new contents.
    write_file(path(name), png);
    return draw_picture_file(path(name).c_str());
}

Pixels screen_pixels(void)
{
    GfxSurface *s = gfx_screen();
    Pixels out;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) out.push_back(s->pixels[y * s->width + x]);
    return out;
}

static uint32_t rgb(int r, int g, int b)
{
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

static uint32_t grey_level(int value, int depth)
{
    // 8-bit grey loses its lowest bit: 128 becomes level 64, and 64 * 255 / 127 is 128. Other
    // depths scale to their own maximum, as 5 at 4 bits gives 5 * 255 / 15 = 85.
    int v = depth == 8 ? (value / 2) * 255 / 127 : value * 255 / ((1 << depth) - 1);
    return rgb(v, v, v);
}

Pixels expected_pixels(const RawPicture &p)
{
    Pixels out;
    for (int y = 0; y < 256; y++) {
        const Bytes &row = p.rows[y];
        /* At the depths PNG leaves undefined a byte still holds 8 / depth pixels, and
           an RGB pixel below 8 bits still takes three bytes, so such a row covers less
           than the width; the rest of the surface stays 0. */
        size_t pixels = p.colour_type == 2 ? row.size() / 3 : row.size() * (8 / p.depth);
        for (size_t x = 0; x < 384; x++) {
            if (x >= pixels) {
                out.push_back(0);
                continue;
            }
            if (p.colour_type == 2) {
                out.push_back(rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
                continue;
            }
            int per = 8 / p.depth;
            // Pixels are packed from the high bit down. At depth 3, per is 2 and x = 1 shifts by 8
            // - 3 * 2 = 2, taking bits 4 to 2; the lowest two bits stay unused.
            int v = (row[x / per] >> (8 - p.depth * (x % per + 1))) & ((1 << p.depth) - 1);
            if (p.colour_type == 0)
                out.push_back(grey_level(v, p.depth));
            else
                out.push_back(rgb(p.palette[3 * v], p.palette[3 * v + 1], p.palette[3 * v + 2]));
        }
    }
    return out;
}

Pixels libpng_pixels(const Bytes &png, int grey8)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return Pixels();
    image.format = PNG_FORMAT_RGB;
    Bytes rgb_data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb_data.data(), 0, nullptr)) {
        png_image_free(&image);
        return Pixels();
    }
    Pixels out;
    for (size_t i = 0; i + 2 < rgb_data.size(); i += 3) {
        if (grey8)
            out.push_back(grey_level(rgb_data[i], 8));
        else
            out.push_back(rgb(rgb_data[i], rgb_data[i + 1], rgb_data[i + 2]));
    }
    return out;
}

int rows_differing(const Pixels &a, const Pixels &b, int first, int last)
{
    int count = 0;
    for (int y = first; y < last; y++)
        for (int x = 0; x < 384; x++)
            if (a[y * 384 + x] != b[y * 384 + x]) {
                count++;
                break;
            }
    return count;
}

int run_tool(const char *name, const std::vector<std::string> &args)
{
    std::string run = KQM_RUN_PATH;
    RunRequest request;
    // Without a slash rfind gives npos, npos + 1 wraps to 0, and the bare name is left.
    request.exe = run.substr(0, run.rfind('/') + 1) + name;
    request.args = args;
    request.quiet = true;
    request.timeout = 60;
    return run_program(request).status;
}

int rows_all_zero(const Pixels &a, int first, int last)
{
    for (int y = first; y < last; y++)
        for (int x = 0; x < 384; x++)
            if (a[y * 384 + x] != 0) return 0;
    return 1;
}
