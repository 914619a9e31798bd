/*
** The pictures decoded lately, so that coming back to a location does not decode
** its picture again.  A picture is known by the bytes of its file, which are read
** anyway to find out whether it changed, so an edited or replaced file is never
** mistaken for the one kept.  Its pixels may also depend on the colours earlier
** pictures left in the palette (entries a picture does not set keep them), so an
** entry holds the palette it was drawn with and the palette it left, and serves
** only a request made with the same palette: what a hit draws and leaves is
** exactly what decoding again would.
**
** CACHE_PICTURES entries bound the memory: one off-screen surface each (about
** 400 KB) and a file of at most CACHE_FILE_BYTES.  The one used longest ago makes
** room, and its surface is drawn into again rather than freed.
*/
#include "pictures/cache.h"

#include "pictures/png.h"

#include <cstdlib>
#include <cstring>

enum { CACHE_PICTURES = 8, CACHE_FILE_BYTES = 1 << 20 };

struct CachedPicture {
    unsigned char *bytes; /* null: the entry is free */
    size_t size;
    CachedDraw draw;
    GfxColor palette_before[256];
    GfxColor palette_after[256];
    GfxSurface *surface;
    unsigned long long used; /* the use count when last hit or kept */
};

static CachedPicture cache[CACHE_PICTURES];
static unsigned long long uses;

const CachedDraw *cached_picture(const unsigned char *bytes, size_t size, const GfxColor palette[256])
{
    for (CachedPicture &c : cache) {
        if (!c.bytes || c.size != size || memcmp(c.bytes, bytes, size) != 0) continue;
        if (memcmp(c.palette_before, palette, sizeof c.palette_before) != 0) continue;
        c.used = ++uses;
        return &c.draw;
    }
    return nullptr;
}

static CachedPicture *oldest(void)
{
    CachedPicture *pick = &cache[0];
    for (CachedPicture &c : cache) {
        if (!c.bytes) return &c;
        if (c.used < pick->used) pick = &c;
    }
    return pick;
}

static void forget(CachedPicture *c)
{
    free(c->bytes);
    c->bytes = nullptr;
}

GfxSurface *picture_surface(void)
{
    CachedPicture *c = oldest();
    GfxSurface *s = c->surface;
    if (!s) return gfx_create_surface(PICTURE_WIDTH, PICTURE_HEIGHT);
    forget(c);
    c->surface = nullptr;
    memset(s->pixels, 0, static_cast<size_t>(s->width) * s->height * sizeof *s->pixels);
    return s;
}

void keep_picture(unsigned char *bytes, size_t size, int colour_type, const GfxColor palette_before[256],
                  const GfxColor palette_after[256], GfxSurface *surface)
{
    if (size > size_t(CACHE_FILE_BYTES)) {
        free(bytes);
        gfx_destroy_surface(surface);
        return;
    }
    CachedPicture *c = oldest();
    forget(c);
    gfx_destroy_surface(c->surface);
    c->bytes = bytes;
    c->size = size;
    memcpy(c->palette_before, palette_before, sizeof c->palette_before);
    memcpy(c->palette_after, palette_after, sizeof c->palette_after);
    c->surface = surface;
    c->draw.surface = surface;
    c->draw.colour_type = colour_type;
    c->draw.palette_after = c->palette_after;
    c->used = ++uses;
}
