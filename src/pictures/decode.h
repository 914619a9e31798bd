/*
** The picture decoder's inner steps, shared between the chunk reader and the row
** decoder: undoing a row's filter and putting its pixels into a surface.
*/
#ifndef KQM_PICTURES_DECODE_H
#define KQM_PICTURES_DECODE_H

#include "gfx/gfx.h"

enum { PICTURE_WIDTH = 384, PICTURE_HEIGHT = 256 };
enum { ROW_BUFFER = 1 + 3 * PICTURE_WIDTH };   /* filter byte and a 384-pixel RGB row */

/* The row's byte 0 is its filter type, bytes 1..n its data; prev has the same
   layout. distance is the byte distance of the left neighbour: 1, or 3 for RGB
   rows, whose n is then a multiple of 3. */
void unfilter_row(unsigned char *row, const unsigned char *prev, int n, int distance);

/* Puts the n data bytes of a row into s at (x, y), pixel 0 leftmost. Palette and
   grey pictures look their values up in palette; grey at depth 8 uses half the
   value, as the grey ramp has at most 128 levels. */
void plot_row(GfxSurface *s, int x, int y, const unsigned char *data, int n,
              int depth, int colour_type, const GfxColor *palette);

#endif
