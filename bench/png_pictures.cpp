/*
** The picture benchmark's pictures (see png_pictures.h).
*/
#include "png_pictures.h"

#include "pictures/scramble.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>

// Fills the shared list of benchmark pictures, drawing some in memory and reading the rest from
// the demo's folder. A drawn scene holds one byte per value and goes through libpng into a byte
// buffer; a demo file is read whole. Both then take the same path, which rebuilds the file chunk
// by chunk without scrambling, reads the depth and colour type from its header, and joins its
// image data. Each call to make_pictures appends, so a second call would add everything again.
std::vector<BenchPicture> pictures;

static uint32_t be32(const unsigned char *p)
{
    // Each byte is widened before its shift, since a first byte of 128 or more would overflow a
    // signed int. Bytes 0, 0, 1, 128 give 384.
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
        // Steps over length, type, data and CRC (12 bytes plus the data) before the marker test,
        // so that its continue still moves on.
        at += 12 + len;
        if (type == SCRAMBLE_CHUNK) {
            scrambled = true;
            continue;
        }
        // Only image data that follows the marker is changed, and each chunk starts again at
        // position 0.
        if (type == "IDAT" && scrambled) scramble_bytes(data.data(), data.size(), 0);
        put_be32(out, len);
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.data()), 4);
        // The CRC covers type and data but not the length. An empty chunk such as IEND must skip
        // this call: zlib answers a null pointer with the initial CRC, which would lose the type's
        // part.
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
    // Bits are rounded up to whole bytes for a width of 384, times three channels for RGB (colour
    // type 2). The 1 added below is each row's filter byte: depth 4 gives 192 + 1, times 256 rows,
    // 49408.
    size_t row = (size_t(depth) * 384 + 7) / 8 * (colour_type == 2 ? 3 : 1);
    b.raw_size = 256 * (row + 1);
    for (size_t at = 8; at + 12 <= b.file.size();) {
        uint32_t len = be32(&b.file[at]);
        // One zlib stream may be split over several IDAT chunks, so their data is joined in file
        // order.
        if (memcmp(&b.file[at + 4], "IDAT", 4) == 0)
            b.image_data.insert(b.image_data.end(), b.file.begin() + at + 8,
                                b.file.begin() + at + 8 + len);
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
static Bytes encode(const std::vector<Bytes> &rows, int depth, int colour_type,
                    const std::vector<png_color> &palette)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_bytes, nullptr);
    png_set_IHDR(png, info, 384, 256, depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // Rows hold one byte per pixel at every depth; libpng packs them to 1, 2 or 4 bits here.
    if (depth < 8) png_set_packing(png);
    for (const Bytes &r : rows) png_write_row(png, const_cast<png_bytep>(r.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A fixed seed makes the noise, and so the photo, the same in every run.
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
            // Later shapes overwrite earlier ones, and each has its own values: sky 0 to 3, hills
            // 4 to 7, house 8 and 9, sun 10, sprites 11 to 15.
            int v = y / 24 % 4; /* sky bands */
            int hill = 150 + static_cast<int>(30 * std::sin(x / 40.0)) + (x / 64) * 3;
            if (y > hill) v = 4 + (x / 16 + y / 16) % 2 + ((y - hill) / 20) % 3;
            if (x > 220 && x < 320 && y > 110 && y < 200) v = 8 + ((x / 20 + y / 30) % 2); /* house */
            if ((x - 60) * (x - 60) + (y - 50) * (y - 50) < 600) v = 10;                   /* sun */
            if (x % 48 < 8 && y % 40 < 8 && y > 180) v = 11 + (x / 48) % 5;                /* sprites */
            // With 16 levels v is stored as it is. With 256 it is spread by 16 and shifted by
            // column band, wrapping at 256: v 15 at x 195 gives 240 + 32 = 272, stored as 16.
            rows[y][x] = static_cast<unsigned char>(v * levels / 16 + (levels > 16 ? (x / 96) * 16 : 0));
        }
    return rows;
}

static std::vector<png_color> palette_of(int count)
{
    std::vector<png_color> p(count);
    for (int i = 0; i < count; i++)
        p[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                static_cast<png_byte>(i * 73)};
    return p;
}

void make_pictures(void)
{
    add_picture("art8", "pixel art, 8-bit palette",
                encode(pixel_art(256), 8, PNG_COLOR_TYPE_PALETTE, palette_of(256)));
    add_picture("art4", "pixel art, 4-bit palette",
                encode(pixel_art(16), 4, PNG_COLOR_TYPE_PALETTE, palette_of(16)));

    std::vector<Bytes> photo(256, Bytes(3 * 384));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 384; x++) {
            double shade = 0.5 + 0.5 * std::sin(x / 31.0 + std::cos(y / 23.0));
            int base[3] = {static_cast<int>(200 * shade) + y / 8,
                           static_cast<int>(120 + 80 * std::cos(y / 40.0)),
                           static_cast<int>(90 + x / 6)};
            // The noise runs from -12 to 12. Where red is near 0 the sum goes negative, and
            // without the clamp it would wrap to a bright value.
            for (int c = 0; c < 3; c++)
                photo[y][3 * x + c] =
                    static_cast<unsigned char>(std::clamp(base[c] + noise(25) - 12, 0, 255));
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
            // A value v lights the cells whose threshold is below it: 8 lights half of each 4 x 4
            // block, 0 none.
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
    // readdir promises no order, so sorting keeps the pictures' order the same between runs.
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        Bytes file;
        if (FILE *f = fopen((dir + "/" + n).c_str(), "rb")) {
            unsigned char buf[65536];
            size_t got;
            while ((got = fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + got);
            fclose(f);
        }
        // The signature and header chunk take 33 bytes, so a longer file has the depth at byte 24.
        // A file that could not be opened is empty and is left out.
        if (file.size() > 33) add_picture(n, file[24] == 8 ? "demo, 8-bit" : "demo, 1 to 4 bits", file);
    }
}
