/*
** Row decoding: the five PNG filters undone in place, and the unpacking of a row's
** bytes into pixels for every colour type and depth the loader accepts.
*/
#include "pictures/decode.h"

#include <cstdlib>

/* One byte through the Paeth predictor where each byte waits for the one before:
   a is the decoded byte to the left, b the one above, c the one above-left. The
   nearest of the three to a + b - c wins, ties going to a, then b, as PNG orders
   them. Seen from b and c alone: a wins when it lies at or beyond b on the side
   away from c, or at or beyond c - 2(b - c) on the other side; between those two
   bounds, b wins on its side of (3c - b) / 2, that point included, and c on the
   other. Everything but two comparisons of a is thus ready before a is, and the
   chain from one byte to the next stays short. */
static inline int paeth_byte(int raw, int a, int b, int c)
{
    int e = b - c;
    int t = 3 * c - b;
    int beyond = c - 2 * e;
    int lo = b < beyond ? b : beyond;
    int hi = b < beyond ? beyond : b;
    int from_b = (b + raw) & 255, from_c = (c + raw) & 255;
    int upper = e >= 0 ? from_b : from_c;
    int lower = e >= 0 ? from_c : from_b;
    int split = e >= 0 ? (t + 1) >> 1 : (t >> 1) + 1;
    unsigned between = hi > lo ? static_cast<unsigned>(hi - lo - 1) : 0u;
    int not_a = a >= split ? upper : lower;
    return static_cast<unsigned>(a - lo - 1) < between ? not_a : (a + raw) & 255;
}

/* The same predictor in the form compilers turn into conditional moves, which
   suits the RGB loop: its three independent channels keep the processor busy
   while each choice is made, where a mispredicted jump would stall all three. */
static inline int paeth_byte_rgb(int raw, int a, int b, int c)
{
    int pa = abs(b - c);
    int pb = abs(a - c);
    int pc = abs(a + b - 2 * c);
    int bc = pb <= pc ? b : c;
    int pred = ((pa <= pb) & (pa <= pc)) ? a : bc;
    return (raw + pred) & 255;
}

/* The left neighbours are carried in locals rather than read back from the row,
   so the chain from one byte to the next stays in registers. The RGB loops run
   the three channels side by side, as they do not depend on each other. */
static void unfilter_sub(unsigned char *r, int n, int distance)
{
    if (distance == 3) {
        int a0 = r[0], a1 = r[1], a2 = r[2];
        for (int i = 3; i + 2 < n; i += 3) {
            r[i] = static_cast<unsigned char>(a0 = (r[i] + a0) & 255);
            r[i + 1] = static_cast<unsigned char>(a1 = (r[i + 1] + a1) & 255);
            r[i + 2] = static_cast<unsigned char>(a2 = (r[i + 2] + a2) & 255);
        }
        return;
    }
    int a = r[0];
    for (int i = 1; i < n; i++) r[i] = static_cast<unsigned char>(a = (r[i] + a) & 255);
}

static void unfilter_average(unsigned char *r, const unsigned char *u, int n, int distance)
{
    if (distance == 3) {
        int a0 = 0, a1 = 0, a2 = 0;
        for (int i = 0; i + 2 < n; i += 3) {
            r[i] = static_cast<unsigned char>(a0 = (r[i] + ((a0 + u[i]) >> 1)) & 255);
            r[i + 1] = static_cast<unsigned char>(a1 = (r[i + 1] + ((a1 + u[i + 1]) >> 1)) & 255);
            r[i + 2] = static_cast<unsigned char>(a2 = (r[i + 2] + ((a2 + u[i + 2]) >> 1)) & 255);
        }
        return;
    }
    int a = 0;
    for (int i = 0; i < n; i++) r[i] = static_cast<unsigned char>(a = (r[i] + ((a + u[i]) >> 1)) & 255);
}

static void unfilter_paeth(unsigned char *r, const unsigned char *u, int n, int distance)
{
    if (distance == 3) {
        int a0 = 0, a1 = 0, a2 = 0, c0 = 0, c1 = 0, c2 = 0;
        for (int i = 0; i + 2 < n; i += 3) {
            int b0 = u[i], b1 = u[i + 1], b2 = u[i + 2];
            r[i] = static_cast<unsigned char>(a0 = paeth_byte_rgb(r[i], a0, b0, c0));
            r[i + 1] = static_cast<unsigned char>(a1 = paeth_byte_rgb(r[i + 1], a1, b1, c1));
            r[i + 2] = static_cast<unsigned char>(a2 = paeth_byte_rgb(r[i + 2], a2, b2, c2));
            c0 = b0;
            c1 = b1;
            c2 = b2;
        }
        return;
    }
    int a = 0, c = 0;
    for (int i = 0; i < n; i++) {
        int b = u[i];
        r[i] = static_cast<unsigned char>(a = paeth_byte(r[i], a, b, c));
        c = b;
    }
}

void unfilter_row(unsigned char *row, const unsigned char *prev, int n, int distance)
{
    unsigned char *r = row + 1;
    const unsigned char *u = prev + 1;
    switch (row[0]) {
    case 1: unfilter_sub(r, n, distance); break;
    case 2:
        for (int i = 0; i < n; i++) r[i] = static_cast<unsigned char>(r[i] + u[i]);
        break;
    case 3: unfilter_average(r, u, n, distance); break;
    case 4: unfilter_paeth(r, u, n, distance); break;
    default:
        /* None, and the types PNG does not define, leave the row as it came. */
        break;
    }
}

/* A true-colour pixel as the drawing layer allocates it: the packed number. */
static inline GfxColor rgb_colour(int r, int g, int b)
{
    return (static_cast<GfxColor>(r) << 16) | (static_cast<GfxColor>(g) << 8) | static_cast<GfxColor>(b);
}

/* The pixels of a row's n data bytes, written to out from pixel 0 on. One loop
   for each depth PNG defines, so that no pixel costs a division; several pixels
   to a byte come first from its most significant bits. */
static void unpack_row(GfxColor *out, const unsigned char *data, int n, int depth, int colour_type,
                       const GfxColor *colours)
{
    if (colour_type == PNG_RGB) {
        for (int i = 0; i + 2 < n; i += 3, out++) *out = rgb_colour(data[i], data[i + 1], data[i + 2]);
        return;
    }
    switch (depth) {
    case 8: {
        /* 8-bit grey has half as many levels as values. */
        int shift = colour_type == PNG_GREY ? 1 : 0;
        for (int i = 0; i < n; i++) out[i] = colours[data[i] >> shift];
        return;
    }
    case 4:
        for (int i = 0; i < n; i++, out += 2) {
            out[0] = colours[data[i] >> 4];
            out[1] = colours[data[i] & 15];
        }
        return;
    case 2:
        for (int i = 0; i < n; i++, out += 4) {
            int b = data[i];
            out[0] = colours[b >> 6];
            out[1] = colours[(b >> 4) & 3];
            out[2] = colours[(b >> 2) & 3];
            out[3] = colours[b & 3];
        }
        return;
    case 1:
        for (int i = 0; i < n; i++, out += 8) {
            int b = data[i];
            for (int j = 0; j < 8; j++) out[j] = colours[(b >> (7 - j)) & 1];
        }
        return;
    default: {
        /* The depths PNG leaves undefined: 8 / depth pixels to a byte all the same. */
        int per_byte = 8 / depth;
        int mask = (1 << depth) - 1;
        for (int i = 0; i < n; i++)
            for (int j = 1; j <= per_byte; j++) *out++ = colours[(data[i] >> (8 - depth * j)) & mask];
        return;
    }
    }
}

void plot_row(GfxSurface *s, int x, int y, const unsigned char *data, int n, int depth, int colour_type,
              const GfxColor *colours)
{
    if (y < 0 || y >= s->height) return;
    int count = colour_type == PNG_RGB ? n / 3 : n * (8 / depth);
    GfxColor *out = s->pixels + static_cast<size_t>(y) * s->width;
    if (x >= 0 && x + count <= s->width) {
        unpack_row(out + x, data, n, depth, colour_type, colours);
        return;
    }
    /* A row that does not fit: unpacked aside, then its visible part copied. */
    GfxColor row[PICTURE_WIDTH];
    unpack_row(row, data, n, depth, colour_type, colours);
    int first = x < 0 ? -x : 0;
    int last = x + count > s->width ? s->width - x : count;
    for (int i = first; i < last; i++) out[x + i] = row[i];
}
