/*
** The picture pane: whether a new picture reference has to be drawn, the path of
** its file, drawing it through an off-screen surface that reaches the screen in
** one copy (or copying the one kept from an earlier showing), and clearing the
** pane when there is nothing to show.
*/
#include "pictures/pictures.h"

#include "console/console.h"
#include "pictures/cache.h"
#include "pictures/decode.h"

#include <cstdio>
#include <cstring>

enum { PATH_LIMIT = 127 };

/* The picture reference shown last; null at the start of every game. */
static TextRef last_picture = 0;
/* Kept between pictures: entries a picture does not set keep earlier colours. */
static GfxColor picture_palette[256];

void forget_picture(void) { last_picture = 0; }

/* The picture covers the pane's top and left frame lines, not its right and
   bottom ones.  It reaches the screen as the target rather than through
   gfx_screen, which would first draw the dialogue lines put off: the copy draws
   those only if it touches them. */
static void copy_to_pane(const GfxSurface *surface)
{
    GfxSurface *was = gfx_target();
    gfx_set_target(nullptr);
    gfx_copy(gfx_target(), 0, 0, surface, 0, 0, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1);
    gfx_set_target(was);
}

int draw_picture_file(const char *path)
{
    if (!pictures_enabled) return PNG_UNAVAILABLE;
    GfxColor palette_before[256];
    memcpy(palette_before, picture_palette, sizeof palette_before);
    PngDecoder d;
    int result = png_begin_file(&d, path, picture_palette);
    /* The test hook's failures must happen, so nothing is served from the cache
       while it is on. */
    const CachedDraw *kept = result == PNG_DECODED && failing_allocation == 0
                                 ? cached_picture(d.file_bytes, d.size, picture_palette)
                                 : nullptr;
    if (kept) {
        set_text_colours(kept->colour_type == PNG_RGB);
        copy_to_pane(kept->surface);
    } else if (result == PNG_DECODED) {
        /* Every picture starts from a fresh colour table, with the pane colours in it. */
        set_text_colours(d.header.colour_type == PNG_RGB);
        GfxSurface *surface = failing_allocation == FAIL_SURFACE ? nullptr : picture_surface();
        result = surface ? png_draw(&d, surface, 0, 0) : PNG_UNAVAILABLE;
        if (result == PNG_DECODED) {
            copy_to_pane(surface);
            keep_picture(d.file_bytes, d.size, &d, palette_before, picture_palette, surface);
            d.file_bytes = nullptr; /* the cache keeps them now */
        } else {
            gfx_destroy_surface(surface);
        }
    }
    png_end(&d);
    return result;
}

/* The file of a picture: under the image path when there is one. 0, or -1 when
   the path would be longer than the loader takes, as a shortened path could name
   another file. */
static int picture_path(const char *name, char *path)
{
    const char *dir = world.settings.image_path;
    int n = dir[0] ? snprintf(path, PATH_LIMIT + 1, "%.31s/%s", dir, name)
                   : snprintf(path, PATH_LIMIT + 1, "%s", name);
    return n >= 0 && n <= PATH_LIMIT ? 0 : -1;
}

int show_picture(TextRef picture)
{
    /* Identity of the reference, not equal contents: two locations that store the
       same file name separately still reload it. A failed picture is not tried
       again until another one has been shown. */
    if (picture == last_picture) return PICTURE_SHOWN;
    last_picture = picture;
    const char *name = text_of(picture);
    char path[PATH_LIMIT + 1];
    if (name && picture_path(name, path) == 0 && draw_picture_file(path) == PNG_DECODED) {
        pane_picture(path);
        return PICTURE_SHOWN;
    }
    gfx_filled_box(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, bg_value);
    gfx_box(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, fg_value);
    pane_picture(nullptr);
    return PICTURE_CLEARED;
}

void show_picture_again(void)
{
    const char *name = text_of(last_picture);
    char path[PATH_LIMIT + 1];
    if (name && picture_path(name, path) == 0) draw_picture_file(path);
}
