/*
** Row decoding: the five PNG filters undone in place, and the unpacking of a row's
** bytes into pixels for every colour type and depth the loader accepts.
*/
#include "pictures/decode.h"

#include <cstdlib>

static inline int paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

void unfilter_row(unsigned char *row, const unsigned char *prev, int n, int distance)
{
    unsigned char *r = row + 1;
    const unsigned char *u = prev + 1;
    int d = distance < n ? distance : n;
    switch (row[0]) {
    case 1:
        for (int i = d; i < n; i++) r[i] = static_cast<unsigned char>(r[i] + r[i - distance]);
        break;
    case 2:
        for (int i = 0; i < n; i++) r[i] = static_cast<unsigned char>(r[i] + u[i]);
        break;
    case 3:
        for (int i = 0; i < d; i++) r[i] = static_cast<unsigned char>(r[i] + u[i] / 2);
        for (int i = d; i < n; i++)
            r[i] = static_cast<unsigned char>(r[i] + (r[i - distance] + u[i]) / 2);
        break;
    case 4:
        /* With no left neighbour the predictor always picks the byte above. */
        for (int i = 0; i < d; i++) r[i] = static_cast<unsigned char>(r[i] + u[i]);
        for (int i = d; i < n; i++)
            r[i] = static_cast<unsigned char>(
                r[i] + paeth(r[i - distance], u[i], u[i - distance]));
        break;
    default:
        /* None, and the types PNG does not define, leave the row as it came. */
        break;
    }
}

/* The pixels first..last-1 of a row of count pixels that fall inside s at x. */
static void visible_span(const GfxSurface *s, int x, int count, int *first, int *last)
{
    *first = x < 0 ? -x : 0;
    *last = count;
    if (x + *last > s->width) *last = s->width - x;
}

void plot_row(GfxSurface *s, int x, int y, const unsigned char *data, int n,
              int depth, int colour_type, const GfxColor *palette)
{
    if (y < 0 || y >= s->height) return;
    uint32_t *out = s->pixels + static_cast<size_t>(y) * s->width + x;
    int first, last;
    if (colour_type == 2) {
        visible_span(s, x, n / 3, &first, &last);
        for (int i = first; i < last; i++)
            out[i] = gfx_alloc_color(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
        return;
    }
    if (depth == 8) {
        int shift = colour_type == 0 ? 1 : 0;
        visible_span(s, x, n, &first, &last);
        for (int i = first; i < last; i++) out[i] = palette[data[i] >> shift];
        return;
    }
    /* Several pixels to a byte, the first in the most significant bits. */
    int per_byte = 8 / depth;
    int mask = (1 << depth) - 1;
    visible_span(s, x, n * per_byte, &first, &last);
    for (int i = first; i < last; i++) {
        int j = i % per_byte;
        out[i] = palette[(data[i / per_byte] >> (8 - depth * (j + 1))) & mask];
    }
}
