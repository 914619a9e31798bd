/*
** The picture loader beside the PNG decoders it could have used: libpng, libspng,
** stb_image and lodepng decode the same files from memory, and zlib's and
** libdeflate's inflate of the same image data show what the decompression alone
** costs.  The loader draws 32-bit pixels into a fresh off-screen surface, as the
** picture pane does; every other decoder gives 8-bit RGB, the nearest of its
** formats.  Benchmarks run interleaved, in several repetitions; the table printed
** at the end has each one's median time and the loader's ratio to each.
**
** The pictures (png_pictures.h) are counted by kind, the demo's in two rows by
** depth and a row for the whole set.
*/
#include "png_pictures.h"

#include "gfx/gfx.h"
#include "pictures/png.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <lodepng.h>
#include <malloc.h>
#include <png.h>
#include <spng.h>
#include <stb/stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

/* The decoders, each decoding picture b once. */

static GfxColor loader_palette[256];

static bool decode_loader(const BenchPicture &b, Bytes &)
{
    PngDecoder d;
    int rc = png_begin(&d, b.file.data(), b.file.size(), loader_palette);
    GfxSurface *s = rc == PNG_DECODED ? gfx_create_surface(PICTURE_WIDTH, PICTURE_HEIGHT) : nullptr;
    if (s) rc = png_draw(&d, s, 0, 0);
    benchmark::DoNotOptimize(s ? s->pixels[100] : 0);
    gfx_destroy_surface(s);
    png_end(&d);
    return rc == PNG_DECODED && s;
}

struct MemoryReader {
    const Bytes *file;
    size_t at;
};

static void read_from_memory(png_structp png, png_bytep out, png_size_t size)
{
    MemoryReader *r = static_cast<MemoryReader *>(png_get_io_ptr(png));
    if (r->at + size > r->file->size()) png_error(png, "read past the end");
    memcpy(out, r->file->data() + r->at, size);
    r->at += size;
}

static bool decode_libpng(const BenchPicture &b, Bytes &out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&b.file, 0};
    std::vector<png_bytep> rows(256);
    for (int y = 0; y < 256; y++) rows[y] = out.data() + y * 384 * 3;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

static bool decode_spng(const BenchPicture &b, Bytes &out)
{
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, b.file.data(), b.file.size());
    int rc = spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGB8, 0);
    spng_ctx_free(ctx);
    return rc == 0;
}

static bool decode_stb(const BenchPicture &b, Bytes &)
{
    int w, h, n;
    unsigned char *pixels =
        stbi_load_from_memory(b.file.data(), static_cast<int>(b.file.size()), &w, &h, &n, 3);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    return pixels != nullptr;
}

static bool decode_lodepng(const BenchPicture &b, Bytes &)
{
    unsigned char *pixels = nullptr;
    unsigned w, h;
    unsigned rc = lodepng_decode24(&pixels, &w, &h, b.file.data(), b.file.size());
    benchmark::DoNotOptimize(pixels);
    free(pixels);
    return rc == 0;
}

static bool inflate_zlib(const BenchPicture &b, Bytes &out)
{
    z_stream z = {};
    inflateInit(&z);
    z.next_in = const_cast<unsigned char *>(b.image_data.data());
    z.avail_in = static_cast<uInt>(b.image_data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(b.raw_size);
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

static bool inflate_libdeflate(const BenchPicture &b, Bytes &out)
{
    static libdeflate_decompressor *z = libdeflate_alloc_decompressor();
    size_t made;
    return libdeflate_zlib_decompress(z, b.image_data.data(), b.image_data.size(), out.data(),
                                      b.raw_size, &made)
           == LIBDEFLATE_SUCCESS;
}

enum { LOADER, LIBPNG, LIBSPNG, STB_IMAGE, LODEPNG, ZLIB, LIBDEFLATE, DECODERS };
static const char *const decoder_names[DECODERS] = {"loader",  "libpng", "libspng",   "stb_image",
                                                    "lodepng", "zlib",   "libdeflate"};

static bool decode(int decoder, const BenchPicture &b, Bytes &out)
{
    switch (decoder) {
    case LOADER: return decode_loader(b, out);
    case LIBPNG: return decode_libpng(b, out);
    case LIBSPNG: return decode_spng(b, out);
    case STB_IMAGE: return decode_stb(b, out);
    case LODEPNG: return decode_lodepng(b, out);
    case ZLIB: return inflate_zlib(b, out);
    default: return inflate_libdeflate(b, out);
    }
}

/* The whole PNG decoders, as opposed to an inflate alone. */
static bool png_peer(int decoder) { return decoder >= LIBPNG && decoder <= LODEPNG; }

/* The kinds of picture in the order of the table; each benchmark decodes every
   picture of its kind once per iteration. */
static std::vector<std::string> kinds;

static void run_kind(benchmark::State &state, int decoder, std::string kind)
{
    Bytes out(384 * 256 * 3 + 256);
    for (auto _ : state)
        for (const BenchPicture &b : pictures)
            if (b.kind == kind && !decode(decoder, b, out))
                state.SkipWithError((b.name + " failed").c_str());
}

/* Median time per iteration of every benchmark, in microseconds, by its name. */
class TableReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string &name)
    {
        auto t = times.find(name);
        return t == times.end() ? NAN : t->second;
    }
};

static std::string bench_name(const std::string &kind, int decoder)
{
    return "png/" + kind + "/" + decoder_names[decoder];
}

/* The table's rows: every kind, then the demo set as a whole, the sum of its kinds. */
static double row_time(TableReporter &r, size_t row, int decoder)
{
    if (row < kinds.size()) return r.median(bench_name(kinds[row], decoder));
    double sum = 0;
    for (const std::string &k : kinds)
        if (k.starts_with("demo")) sum += r.median(bench_name(k, decoder));
    return sum;
}

static const char *row_name(size_t row) { return row < kinds.size() ? kinds[row].c_str() : "demo set"; }

static void print_table(TableReporter &r)
{
    printf("\nMedian time to decode the kind's pictures once, microseconds:\n%-26s", "");
    for (int d = 0; d < DECODERS; d++) printf("%11s", decoder_names[d]);
    printf("\n");
    for (size_t row = 0; row <= kinds.size(); row++) {
        printf("%-26s", row_name(row));
        for (int d = 0; d < DECODERS; d++) printf("%11.1f", row_time(r, row, d));
        printf("\n");
    }
    printf("\nThe loader's time over each other's (below 1: the loader is faster):\n%-26s", "");
    for (int d = 1; d < DECODERS; d++) printf("%11s", decoder_names[d]);
    printf("%11s\n", "fastest");
    for (size_t row = 0; row <= kinds.size(); row++) {
        double own = row_time(r, row, LOADER);
        double fastest = INFINITY;
        printf("%-26s", row_name(row));
        for (int d = 1; d < DECODERS; d++) {
            double t = row_time(r, row, d);
            if (png_peer(d) && t < fastest) fastest = t;
            printf("%11.2f", own / t);
        }
        printf("%11.2f\n", own / fastest);
    }
    printf("(fastest: the fastest PNG decoder of the four for that row)\n");
}

int main(int argc, char **argv)
{
    /* Every decoder allocates its buffers anew for each picture. Left to itself,
       the allocator gives some of them back to the system after a decode and maps
       fresh pages for the next, and which decoder pays for that depends on what
       was freed before it; kept mapped, every decoder is timed on its own work. */
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    make_pictures();
    for (const BenchPicture &b : pictures)
        if (std::find(kinds.begin(), kinds.end(), b.kind) == kinds.end()) kinds.push_back(b.kind);
    gfx_open_screen();
    for (const std::string &k : kinds)
        for (int d = 0; d < DECODERS; d++)
            benchmark::RegisterBenchmark(bench_name(k, d).c_str(), run_kind, d, k)
                ->Unit(benchmark::kMicrosecond);

    /* Interleaved repetitions, each flag unless the command line gives its own. */
    std::vector<char *> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char min_time[] = "--benchmark_min_time=0.05";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    for (char *flag : {repetitions, interleave, min_time, aggregates}) {
        std::string name(flag, strchr(flag, '=') + 1);
        bool given = false;
        for (int i = 1; i < argc; i++) given = given || strncmp(argv[i], name.c_str(), name.size()) == 0;
        if (!given) args.push_back(flag);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter);
    benchmark::Shutdown();
    return 0;
}
