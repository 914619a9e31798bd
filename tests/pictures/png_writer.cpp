/*
** The picture tests' PNG writer: zlib for the compressed stream and its CRC, the
** five filters written from their definitions.
*/
#include "png_writer.h"

#include "pictures/scramble.h"

#include <cstdio>
#include <cstdlib>
#include <zlib.h>

// Builds PNG files in memory from raw rows. sample_picture makes rows and palette, filter_rows
// puts a filter byte ahead of each row, deflate_bytes compresses the result and add_image_chunks
// cuts it into IDAT chunks; write_png runs these steps in order, and tests call them singly to
// build damaged files. For RGB, row_bytes triples the rounded size of one channel, so 384 pixels
// at depth 1 take 3 * 48 = 144 bytes.
int row_bytes(int width, int depth, int colour_type)
{
    int n = (depth * width + 7) / 8;
    return colour_type == 2 ? 3 * n : n;
}

RawPicture sample_picture(int depth, int colour_type, unsigned seed)
{
    RawPicture p;
    p.depth = depth;
    p.colour_type = colour_type;
    int n = row_bytes(p.width, depth, colour_type);
    // Unsigned arithmetic wraps, so the same arguments give the same picture each time; tests
    // count on this when they call sample_picture again for the expected pixels.
    unsigned state = seed * 2654435761u + 12345;
    for (int y = 0; y < p.height; y++) {
        Bytes row(n);
        for (int i = 0; i < n; i++) {
            state = state * 1103515245u + 12345;
            /* Gradients broken by noise, so every filter sees real neighbours. */
            row[i] = static_cast<unsigned char>((i * 3 + y * 5) ^ ((state >> 16) & 0x1F));
        }
        p.rows.push_back(row);
    }
    if (colour_type == 3) {
        int entries = 1 << depth;
        for (int i = 0; i < entries; i++) {
            p.palette.push_back(static_cast<unsigned char>(i * 37 + 11));
            p.palette.push_back(static_cast<unsigned char>(255 - i * 13));
            p.palette.push_back(static_cast<unsigned char>(i * i));
        }
    }
    return p;
}

// PNG fixes the order on ties: a, then b, then c. With a 15, b 0 and c 10, p is 5 and the
// distances are 10, 5 and 5, so b is returned.
static int paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

Bytes filter_rows(const RawPicture &p, const std::vector<int> &filters)
{
    int distance = p.colour_type == 2 ? 3 : 1;
    Bytes out;
    Bytes zero(p.rows.empty() ? 0 : p.rows[0].size(), 0);
    for (size_t y = 0; y < p.rows.size(); y++) {
        const Bytes &raw = p.rows[y];
        const Bytes &up = y == 0 ? zero : p.rows[y - 1];
        // filters is used in turn, row by row, and must not be empty.
        int f = filters[y % filters.size()];
        out.push_back(static_cast<unsigned char>(f));
        for (size_t i = 0; i < raw.size(); i++) {
            int a = i >= size_t(distance) ? raw[i - distance] : 0;
            int b = up[i];
            int c = i >= size_t(distance) ? up[i - distance] : 0;
            // Predictions use the raw neighbours, which a decoder has already restored; the
            // difference is kept modulo 256, so raw 3 less 10 is stored as 249. Types other than 1
            // to 4 store the row unchanged.
            int pred = 0;
            switch (f) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: pred = paeth(a, b, c); break;
            default: break;
            }
            out.push_back(static_cast<unsigned char>(raw[i] - pred));
        }
    }
    return out;
}

Bytes deflate_bytes(const Bytes &data, size_t flush_at)
{
    z_stream z = {};
    deflateInit(&z, 6);
    // deflateBound allows for one finishing call; the 64 bytes leave room for what the extra flush
    // writes.
    Bytes out(deflateBound(&z, data.size()) + 64);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    z.next_in = const_cast<unsigned char *>(data.data());
    if (flush_at) {
        z.avail_in = static_cast<uInt>(flush_at);
        deflate(&z, Z_FULL_FLUSH);
    }
    // deflate has advanced next_in past the first flush_at bytes, so only the count is set again;
    // flush_at must not exceed the data's size.
    z.avail_in = static_cast<uInt>(data.size() - flush_at);
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes be32(uint32_t v)
{
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes ihdr_data(uint32_t width, uint32_t height, int depth, int colour_type, int interlace)
{
    Bytes d = be32(width);
    Bytes h = be32(height);
    d.insert(d.end(), h.begin(), h.end());
    d.push_back(static_cast<unsigned char>(depth));
    d.push_back(static_cast<unsigned char>(colour_type));
    d.push_back(0);
    d.push_back(0);
    d.push_back(static_cast<unsigned char>(interlace));
    return d;
}

void add_chunk(Bytes &png, const std::string &type, const Bytes &data, bool crc_ok)
{
    Bytes len = be32(static_cast<uint32_t>(data.size()));
    png.insert(png.end(), len.begin(), len.end());
    size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence start is taken after the length.
    uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    Bytes c = be32(crc_ok ? static_cast<uint32_t>(crc) : static_cast<uint32_t>(crc) ^ 0x1234u);
    png.insert(png.end(), c.begin(), c.end());
}

Bytes signature(void) { return {137, 80, 78, 71, 13, 10, 26, 10}; }

static std::string name(const char *type, const WriteOptions &o)
{
    std::string s = type;
    if (o.lower_case)
        for (char &c : s) c = static_cast<char>(c | 0x20);
    return s;
}

void add_image_chunks(Bytes &png, const Bytes &z, const WriteOptions &o)
{
    // Size 0 means one chunk for the whole stream.
    size_t step = o.idat_size ? o.idat_size : z.size();
    for (size_t at = 0; at < z.size(); at += step) {
        size_t end = at + step < z.size() ? at + step : z.size();
        Bytes part(z.begin() + at, z.begin() + end);
        // Scrambled after cutting, restarting at 0 for each chunk, and before add_chunk, so the
        // CRC is that of the scrambled bytes.
        if (o.scrambled) scramble_bytes(part.data(), part.size(), 0);
        add_chunk(png, name("IDAT", o), part, o.crc_ok);
    }
}

Bytes write_png(const RawPicture &p, const WriteOptions &o)
{
    Bytes png = signature();
    add_chunk(png, name("IHDR", o), ihdr_data(p.width, p.height, p.depth, p.colour_type), o.crc_ok);
    if (!p.palette.empty()) add_chunk(png, name("PLTE", o), p.palette, o.crc_ok);
    // The marker has to precede the image data, since it does not act on chunks read before it.
    if (o.scrambled) add_chunk(png, SCRAMBLE_CHUNK, Bytes{'k', 'q', 'm', '?'}, o.crc_ok);
    add_image_chunks(png, deflate_bytes(filter_rows(p, o.filters)), o);
    add_chunk(png, name("IEND", o), Bytes(), o.crc_ok);
    return png;
}
