/*
** The pictures decoded lately, kept with what they were drawn from, so that a
** picture shown again is copied instead of decoded (cache.cpp).
*/
#ifndef KQM_PICTURES_CACHE_H
#define KQM_PICTURES_CACHE_H

#include "gfx/gfx.h"
#include "pictures/png.h"

#include <cstddef>

/* What a kept picture gives back: its pixels and its header's colour type. */
struct CachedDraw {
    const GfxSurface *surface;
    int colour_type;
};

/* The picture of these file bytes as drawn from this palette, or null. On a hit
   the palette is left as drawing the picture would leave it. */
const CachedDraw *cached_picture(const unsigned char *bytes, size_t size, GfxColor palette[256]);
/* An off-screen surface to decode into, cleared to 0: the one of the picture used
   longest ago, which is forgotten, or a new one (null without memory). */
GfxSurface *picture_surface(void);
/* Keeps surface, decoded by d from the file bytes (malloc'ed), as the newest
   picture; the cache owns both from now on, and frees them at once when the file
   is too large to keep. */
void keep_picture(unsigned char *bytes, size_t size, const PngDecoder *d,
                  const GfxColor palette_before[256], const GfxColor palette_after[256],
                  GfxSurface *surface);

#endif
