/*
** The pictures decoded lately, kept with what they were drawn from, so that a
** picture shown again is copied instead of decoded (cache.cpp).
*/
#ifndef KQM_PICTURES_CACHE_H
#define KQM_PICTURES_CACHE_H

#include "gfx/gfx.h"

#include <cstddef>

/* What a kept picture gives back: its pixels, its header's colour type and the
   palette it left behind. */
struct CachedDraw {
    const GfxSurface *surface;
    int colour_type;
    const GfxColor *palette_after;
};

/* The picture of these file bytes as drawn from this palette, or null. */
const CachedDraw *cached_picture(const unsigned char *bytes, size_t size, const GfxColor palette[256]);
/* An off-screen surface to decode into, cleared to 0: the one of the picture used
   longest ago, which is forgotten, or a new one (null without memory). */
GfxSurface *picture_surface(void);
/* Keeps surface, decoded from the file bytes (malloc'ed), as the newest picture;
   the cache owns both from now on, and frees them at once when the file is too
   large to keep. */
void keep_picture(unsigned char *bytes, size_t size, int colour_type, const GfxColor palette_before[256],
                  const GfxColor palette_after[256], GfxSurface *surface);

#endif
