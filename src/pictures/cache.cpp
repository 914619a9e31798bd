/*
** The pictures decoded lately, so that coming back to a location does not decode
** its picture again.  A picture is known by the bytes of its file, which are read
** anyway to find out whether it changed, so an edited or replaced file is never
** mistaken for the one kept.  Its pixels may also depend on colours earlier
** pictures left in the palette: the entries its pixels can reach that it does not
** set itself.  An entry holds those borrowed colours and serves only a request
** whose palette has the same ones, and it holds the entries the picture sets, so
** that a hit draws and leaves exactly what decoding again would.  A picture whose
** palette changes once its rows have begun borrows every entry.
**
** CACHE_PICTURES entries bound the memory: one off-screen surface each (about
** 400 KB) and a file of at most CACHE_FILE_BYTES.  The one used longest ago makes
** room, and its surface is drawn into again rather than freed.
*/
#include "pictures/cache.h"

#include "pictures/png.h"

#include <cstdlib>
#include <cstring>

enum { CACHE_PICTURES = 16, CACHE_FILE_BYTES = 1 << 20 };

struct CachedPicture {
    unsigned char *bytes; /* null: the entry is free */
    size_t size;
    CachedDraw draw;
    unsigned char borrowed[256]; /* entries read from earlier pictures' colours */
    unsigned char set[256];      /* entries the picture sets */
    GfxColor palette_before[256];
    GfxColor palette_after[256];
    GfxSurface *surface;
    unsigned long long used; /* the use count when last hit or kept */
};

static CachedPicture cache[CACHE_PICTURES];
static unsigned long long uses;

static int same_borrowed(const CachedPicture *c, const GfxColor palette[256])
{
    for (int i = 0; i < 256; i++)
        if (c->borrowed[i] && c->palette_before[i] != palette[i]) return 0;
    return 1;
}

const CachedDraw *cached_picture(const unsigned char *bytes, size_t size, GfxColor palette[256])
{
    for (CachedPicture &c : cache) {
        if (!c.bytes || c.size != size || memcmp(c.bytes, bytes, size) != 0) continue;
        if (!same_borrowed(&c, palette)) continue;
        for (int i = 0; i < 256; i++)
            if (c.set[i]) palette[i] = c.palette_after[i];
        c.used = ++uses;
        return &c.draw;
    }
    return nullptr;
}

/* The entries a picture's pixels can reach: none for RGB, one for each value of
   a palette index, and the grey levels (half as many as the values at 8 bits). */
static int reachable_entries(int colour_type, int bit_depth)
{
    if (colour_type == PNG_RGB) return 0;
    if (colour_type == PNG_GREY && bit_depth == 8) return 128;
    return 1 << bit_depth;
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

void keep_picture(unsigned char *bytes, size_t size, const PngDecoder *d,
                  const GfxColor palette_before[256], const GfxColor palette_after[256],
                  GfxSurface *surface)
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
    int reachable = reachable_entries(d->header.colour_type, d->header.bit_depth);
    for (int i = 0; i < 256; i++) {
        c->set[i] = d->palette_set[i];
        c->borrowed[i] = d->palette_late || (i < reachable && !d->palette_set[i]);
    }
    memcpy(c->palette_before, palette_before, sizeof c->palette_before);
    memcpy(c->palette_after, palette_after, sizeof c->palette_after);
    c->surface = surface;
    c->draw.surface = surface;
    c->draw.colour_type = d->header.colour_type;
    c->used = ++uses;
}
