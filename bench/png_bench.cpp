/*
** The picture loader beside the PNG decoders it could have used: libpng, libspng,
** stb_image and lodepng decode the same files from memory, and zlib's and
** libdeflate's inflate of the same image data show what the decompression alone
** costs.  The loader draws 32-bit pixels into a fresh off-screen surface, as the
** picture pane does; every other decoder gives 8-bit RGB, the nearest of its
** formats.  Benchmarks run interleaved, in several repetitions; the table printed
** at the end has each one's median time and the loader's ratio to each.
**
** Pictures: flat pixel art at 8 and 4 bits a pixel, a noisy photo-like RGB picture,
** a grey gradient, 1- and 2-bit pictures, and every picture of the demo adventure
** (its scrambled ones turned back into plain PNG, which the others can read), in
** two rows by depth and a row for the whole set.
*/
#include "gfx/gfx.h"
#include "pictures/png.h"
#include "pictures/scramble.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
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

typedef std::vector<unsigned char> Bytes;

struct BenchPicture {
    std::string name;
    std::string kind;                   /* the row of the table it is counted in */
    Bytes file;
    Bytes image_data;                   /* the IDAT chunks' data, joined */
    size_t raw_size;                    /* the inflated image data */
    int depth;
};

static std::vector<BenchPicture> pictures;

static uint32_t be32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

static void put_be32(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

/* The file without its scrambling: image data combined with the key again and the
   marker chunk left out, CRCs made right. Plain files come back unchanged. */
static Bytes unscrambled(const Bytes &in)
{
    Bytes out(in.begin(), in.begin() + 8);
    bool scrambled = false;
    for (size_t at = 8; at + 12 <= in.size();) {
        uint32_t len = be32(&in[at]);
        std::string type(in.begin() + at + 4, in.begin() + at + 8);
        Bytes data(in.begin() + at + 8, in.begin() + at + 8 + len);
        at += 12 + len;
        if (type == SCRAMBLE_CHUNK) {
            scrambled = true;
            continue;
        }
        if (type == "IDAT" && scrambled) scramble_bytes(data.data(), data.size(), 0);
        put_be32(out, len);
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.data()), 4);
        if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        put_be32(out, static_cast<uint32_t>(crc));
    }
    return out;
}

static void add_picture(const std::string &name, const std::string &kind, const Bytes &file)
{
    BenchPicture b;
    b.name = name;
    b.kind = kind;
    b.file = unscrambled(file);
    int depth = b.file[24], colour_type = b.file[25];
    b.depth = depth;
    size_t row = (size_t(depth) * 384 + 7) / 8 * (colour_type == 2 ? 3 : 1);
    b.raw_size = 256 * (row + 1);
    for (size_t at = 8; at + 12 <= b.file.size();) {
        uint32_t len = be32(&b.file[at]);
        if (memcmp(&b.file[at + 4], "IDAT", 4) == 0)
            b.image_data.insert(b.image_data.end(), b.file.begin() + at + 8, b.file.begin() + at + 8 + len);
        at += 12 + len;
    }
    pictures.push_back(b);
}

static void write_to_bytes(png_structp png, png_bytep data, png_size_t size)
{
    Bytes *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

/* Encodes 384 x 256 values with libpng's default filtering and compression. */
static Bytes encode(const std::vector<Bytes> &rows, int depth, int colour_type, const std::vector<png_color> &palette)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_bytes, nullptr);
    png_set_IHDR(png, info, 384, 256, depth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);
    for (const Bytes &r : rows) png_write_row(png, const_cast<png_bytep>(r.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

static unsigned noise_state = 12345;
static int noise(int range)
{
    noise_state = noise_state * 1103515245u + 12345u;
    return static_cast<int>((noise_state >> 16) % unsigned(range));
}

/* A scene of flat areas with hard edges, as pixel art has: sky bands, hills, a
   house, a sun and a few sprites; its values run from 0 to levels - 1. */
static std::vector<Bytes> pixel_art(int levels)
{
    std::vector<Bytes> rows(256, Bytes(384));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) {
            int v = y / 24 % 4;                                         /* sky bands */
            int hill = 150 + static_cast<int>(30 * std::sin(x / 40.0)) + (x / 64) * 3;
            if (y > hill) v = 4 + (x / 16 + y / 16) % 2 + ((y - hill) / 20) % 3;
            if (x > 220 && x < 320 && y > 110 && y < 200) v = 8 + ((x / 20 + y / 30) % 2);   /* house */
            if ((x - 60) * (x - 60) + (y - 50) * (y - 50) < 600) v = 10;                      /* sun */
            if (x % 48 < 8 && y % 40 < 8 && y > 180) v = 11 + (x / 48) % 5;                 /* sprites */
            rows[y][x] = static_cast<unsigned char>(v * levels / 16 + (levels > 16 ? (x / 96) * 16 : 0));
        }
    return rows;
}

static std::vector<png_color> palette_of(int count)
{
    std::vector<png_color> p(count);
    for (int i = 0; i < count; i++)
        p[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 73)};
    return p;
}

static void make_pictures(void)
{
    add_picture("art8", "pixel art, 8-bit palette", encode(pixel_art(256), 8, PNG_COLOR_TYPE_PALETTE, palette_of(256)));
    add_picture("art4", "pixel art, 4-bit palette", encode(pixel_art(16), 4, PNG_COLOR_TYPE_PALETTE, palette_of(16)));

    std::vector<Bytes> photo(256, Bytes(3 * 384));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) {
            double shade = 0.5 + 0.5 * std::sin(x / 31.0 + std::cos(y / 23.0));
            int base[3] = {static_cast<int>(200 * shade) + y / 8, static_cast<int>(120 + 80 * std::cos(y / 40.0)),
                           static_cast<int>(90 + x / 6)};
            for (int c = 0; c < 3; c++)
                photo[y][3 * x + c] = static_cast<unsigned char>(std::clamp(base[c] + noise(25) - 12, 0, 255));
        }
    add_picture("photo", "photo-like RGB", encode(photo, 8, PNG_COLOR_TYPE_RGB, {}));

    std::vector<Bytes> grey(256, Bytes(384));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) grey[y][x] = static_cast<unsigned char>((x * 255 / 383 + y) / 2);
    add_picture("grey", "grey gradient, 8-bit", encode(grey, 8, PNG_COLOR_TYPE_GRAY, {}));

    /* 1 and 2 bits: the art's shapes with an ordered dither over them. */
    std::vector<Bytes> art = pixel_art(16);
    std::vector<Bytes> one(256, Bytes(384)), two(256, Bytes(384));
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) {
            int v = art[y][x];
            one[y][x] = v > bayer[y % 4][x % 4] ? 1 : 0;
            two[y][x] = static_cast<unsigned char>(std::min(3, (v * 4 + bayer[y % 4][x % 4] / 4) / 16));
        }
    add_picture("bits1", "1-bit palette", encode(one, 1, PNG_COLOR_TYPE_PALETTE, palette_of(2)));
    add_picture("bits2", "2-bit grey", encode(two, 2, PNG_COLOR_TYPE_GRAY, {}));

    std::string dir = std::string(KQM_SOURCE_DIR) + "/examples/demo/pics";
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name).ends_with(".png")) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        Bytes file;
        if (FILE *f = fopen((dir + "/" + n).c_str(), "rb")) {
            unsigned char buf[65536];
            size_t got;
            while ((got = fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + got);
            fclose(f);
        }
        if (file.size() > 33) add_picture(n, file[24] == 8 ? "demo, 8-bit" : "demo, 1 to 4 bits", file);
    }
}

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
    unsigned char *pixels = stbi_load_from_memory(b.file.data(), static_cast<int>(b.file.size()), &w, &h, &n, 3);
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
    return libdeflate_zlib_decompress(z, b.image_data.data(), b.image_data.size(), out.data(), b.raw_size,
                                      &made) == LIBDEFLATE_SUCCESS;
}

enum { LOADER, LIBPNG, LIBSPNG, STB_IMAGE, LODEPNG, ZLIB, LIBDEFLATE, DECODERS };
static const char *const decoder_names[DECODERS] = {"loader", "libpng",  "libspng",   "stb_image",
                                                    "lodepng", "zlib", "libdeflate"};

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
static bool png_peer(int decoder)
{
    return decoder >= LIBPNG && decoder <= LODEPNG;
}

/* The kinds of picture in the order of the table; each benchmark decodes every
   picture of its kind once per iteration. */
static std::vector<std::string> kinds;

static void run_kind(benchmark::State &state, int decoder, std::string kind)
{
    Bytes out(384 * 256 * 3 + 256);
    for (auto _ : state)
        for (const BenchPicture &b : pictures)
            if (b.kind == kind && !decode(decoder, b, out)) state.SkipWithError((b.name + " failed").c_str());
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

static const char *row_name(size_t row)
{
    return row < kinds.size() ? kinds[row].c_str() : "demo set";
}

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
            benchmark::RegisterBenchmark(bench_name(k, d).c_str(), run_kind, d, k)->Unit(benchmark::kMicrosecond);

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
