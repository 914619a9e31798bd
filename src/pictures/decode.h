/*
** The picture decoder's inner steps, shared between the chunk reader (png.cpp),
** the image data (image.cpp) and the row decoder (rows.cpp).
*/
#ifndef KQM_PICTURES_DECODE_H
#define KQM_PICTURES_DECODE_H

#include "pictures/png.h"

enum { CHUNK_LIMIT = 2147483647 }; /* the longest chunk PNG allows */

/* The test hook's choice, 0 when allocations are left alone. */
extern int failing_allocation;

/* Reading the file's bytes. source_take gives up to want bytes at the position
   and moves past them, marking the end when fewer were there; source_skip passes
   over n bytes without looking at them. */
const unsigned char *source_take(PngDecoder *d, size_t want, size_t *got);
void source_skip(PngDecoder *d, uint64_t n);
uint32_t get_u32_be(const unsigned char *p);
int same_type(const unsigned char *type, const char *name);

/* The image data: set up before the chunks are read (0, or -1 when the test hook
   denies it memory), the chunk handler, and the release of what it holds. */
int begin_image_data(PngDecoder *d);
void read_image_data(PngDecoder *d, uint32_t length);
void end_image_data(PngDecoder *d);

/* The row's byte 0 is its filter type, bytes 1..n its data; prev has the same
   layout. distance is the byte distance of the left neighbour: 1, or 3 for RGB
   rows, whose n is then a multiple of 3. */
void unfilter_row(unsigned char *row, const unsigned char *prev, int n, int distance);

/* Puts the n data bytes of a row into s at (x, y), pixel 0 leftmost, clipped to
   s. Palette and grey pictures look their values up in colours. */
void plot_row(GfxSurface *s, int x, int y, const unsigned char *data, int n, int depth, int colour_type,
              const GfxColor *colours);

#endif
