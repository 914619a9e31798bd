/*
** The picture loader's speed on a 384 x 256 picture of each colour type, beside
** libpng decoding the same file and a bare inflate of the same image data, so the
** figures can be read as ratios.
*/
#include "gfx/gfx.h"
#include "pictures/pictures.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

struct BenchPicture {
    std::string path;
    Bytes image_data;                   /* the IDAT chunks' data, joined */
    size_t raw_size;
};

/* Writes a picture of painted-looking content with libpng's default filtering. */
static BenchPicture make_picture(int colour_type)
{
    BenchPicture b;
    b.path = std::string("/tmp/kqm-png-bench-") + std::to_string(colour_type) + ".png";
    int channels = colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<Bytes> rows(256, Bytes(384 * channels));
    unsigned state = 7;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++)
            for (int c = 0; c < channels; c++) {
                state = state * 1103515245u + 12345;
                int v = (x * (c + 1) + y * 2 + ((x / 48 + y / 32) % 3) * 60) + ((state >> 28) & 3);
                rows[y][x * channels + c] = static_cast<unsigned char>(v);
            }
    FILE *f = fopen(b.path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 384, 256, 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; i++)
        palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (Bytes &r : rows) png_write_row(png, r.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    b.raw_size = 256 * (1 + 384 * channels);

    f = fopen(b.path.c_str(), "rb");
    Bytes file;
    unsigned char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + got);
    fclose(f);
    for (size_t at = 8; at + 12 <= file.size();) {
        size_t len = (size_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "IDAT")
            b.image_data.insert(b.image_data.end(), file.begin() + at + 8, file.begin() + at + 8 + len);
        at += 12 + len;
    }
    return b;
}

static void remove_pictures(void)
{
    for (int t : {0, 2, 3}) remove((std::string("/tmp/kqm-png-bench-") + std::to_string(t) + ".png").c_str());
}

static const BenchPicture &picture(int colour_type)
{
    static BenchPicture made[7];
    static bool done[7];
    static bool cleanup = false;
    if (!cleanup) {
        atexit(remove_pictures);
        cleanup = true;
    }
    if (!done[colour_type]) {
        made[colour_type] = make_picture(colour_type);
        done[colour_type] = true;
    }
    return made[colour_type];
}

static void BM_loader(benchmark::State &state)
{
    const BenchPicture &b = picture(static_cast<int>(state.range(0)));
    gfx_open_screen();
    for (auto _ : state) {
        if (load_png(b.path.c_str(), 0, 0) != 0) state.SkipWithError("load failed");
    }
}

static void BM_libpng(benchmark::State &state)
{
    const BenchPicture &b = picture(static_cast<int>(state.range(0)));
    Bytes out(384 * 256 * 3);
    std::vector<png_bytep> rows(256);
    for (int y = 0; y < 256; y++) rows[y] = out.data() + y * 384 * 3;
    for (auto _ : state) {
        FILE *f = fopen(b.path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        png_set_expand(png);            /* palette to RGB, as the loader resolves it */
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        benchmark::DoNotOptimize(out.data());
    }
}

static void BM_inflate(benchmark::State &state)
{
    const BenchPicture &b = picture(static_cast<int>(state.range(0)));
    Bytes out(b.raw_size);
    for (auto _ : state) {
        z_stream z = {};
        inflateInit(&z);
        z.next_in = const_cast<unsigned char *>(b.image_data.data());
        z.avail_in = static_cast<uInt>(b.image_data.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
}

/* Colour types: 0 grey, 2 RGB, 3 palette. */
BENCHMARK(BM_loader)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_libpng)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_inflate)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
