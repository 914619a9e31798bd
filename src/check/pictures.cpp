/*
** Checks of the pictures that locations and shows name: each file must exist and
** be one the player's picture decoder takes.  The decoder itself is asked (from
** the file, as the game reads it); why it refused a picture is read from the
** header it parsed, and a picture it stopped reading at a bad scramble marker is
** told by its scramble state.
*/
#include "check/check.h"

#include "gfx/gfx.h"
#include "pictures/png.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the picture names of a loaded adventure into findings and into a list of paths.
// check_pictures walks the compile trace, so that a finding lands on the field that gave the
// picture, and passes the name kept in the world to check_picture, which builds the path, tries
// the decoder on it and reports at most one finding. shown_pictures goes through the world's
// records instead and builds its paths by the same rule.
enum { PATH_LIMIT = 127 }; /* the longest picture path the game opens */

/* Why the decoder refused the header it read, in words. */
static void header_reason(const PngDecoder *d, char *out, size_t size)
{
    // The first test that fits gives the one reason, so a wrong size hides interlacing. The last
    // branch is reached by elimination: a new ground for refusal in the decoder needs its own test
    // above it, or it would be put down to the compression or filter method.
    const PictureHeader *h = &d->header;
    if (!d->header_read)
        snprintf(out, size, "its first chunk is no PNG header");
    else if (h->width != PICTURE_WIDTH || h->height != PICTURE_HEIGHT)
        snprintf(out, size, "it is %u x %u pixels; pictures must be %d x %d", h->width, h->height,
                 PICTURE_WIDTH, PICTURE_HEIGHT);
    else if (h->interlace != 0)
        snprintf(out, size, "it is interlaced; save it without interlacing");
    else if (h->colour_type == 4 || h->colour_type == 6)
        snprintf(out, size, "it has an alpha channel (colour type %d); save it without transparency",
                 h->colour_type);
    else if (h->colour_type != PNG_GREY && h->colour_type != PNG_RGB && h->colour_type != PNG_PALETTE)
        snprintf(out, size, "its colour type %d is none of grey (0), RGB (2) or palette (3)",
                 h->colour_type);
    else if (h->bit_depth < 1 || h->bit_depth > 8)
        snprintf(out, size, "it has %d bits per channel; at most 8 are read", h->bit_depth);
    else
        snprintf(out, size, "its compression or filter method is not the standard one");
}

static void check_picture(int line, int column, const char *name)
{
    if (!name || !name[0]) return;
    const char *dir = world.settings.image_path;
    char path[PATH_LIMIT + 1];
    // snprintf returns the length the whole path would have, so a result above 127 means it did
    // not fit. The folder is cut to 31 characters: "pics" and "a.png" make "pics/a.png", 10 long.
    // shown_pictures builds its paths the same way and the two must stay alike.
    int n = dir[0] ? snprintf(path, sizeof path, "%.31s/%s", dir, name)
                   : snprintf(path, sizeof path, "%s", name);
    if (n < 0 || n > PATH_LIMIT) {
        check_report(line, column, SEV_WARNING, "the picture's path is longer than %d characters",
                     PATH_LIMIT);
        return;
    }
    static GfxColor palette[256];
    PngDecoder d;
    int result = png_begin_file(&d, path, palette);
    char reason[200];
    if (result == PNG_UNAVAILABLE) {
        check_report(line, column, SEV_WARNING, "picture '%s' is missing (no such file)",
                     shown_world(path, -1));
    } else if (result == PNG_NOT_PNG) {
        check_report(line, column, SEV_WARNING, "picture '%s' is not a PNG file", shown_world(path, -1));
    } else if (result == PNG_UNSUPPORTED) {
        header_reason(&d, reason, sizeof reason);
        check_report(line, column, SEV_WARNING, "picture '%s' is refused: %s", shown_world(path, -1),
                     reason);
    } else {
        // An accepted header says nothing about the rows, so the picture is drawn on a throwaway
        // surface and the decoder's state afterwards tells how far it came.
        GfxSurface *surface = gfx_create_surface(PICTURE_WIDTH, PICTURE_HEIGHT);
        if (surface && png_draw(&d, surface, 0, 0) == PNG_DECODED) {
            // Tested before the row count, because a picture stopped at its marker can also lack
            // rows and would then be called damaged.
            if (d.scramble_state < 0)
                check_report(line, column, SEV_WARNING,
                             "picture '%s' has a bad scramble marker: it is drawn only as far as "
                             "the marker",
                             shown_world(path, -1));
            else if (d.line < PICTURE_HEIGHT)
                check_report(line, column, SEV_WARNING,
                             "picture '%s' is damaged: only %u of its %d rows can be drawn%s",
                             shown_world(path, -1), d.line, PICTURE_HEIGHT,
                             d.scramble_state > 0 ? " (was it scrambled with another key?)" : "");
        }
        gfx_destroy_surface(surface);
    }
    png_end(&d);
}

void check_pictures(void)
{
    /* Only the header that gave the record its picture last counts: a backward
       pass marks each field that a later non-empty one of its record overrides. */
    int n = compile_trace.field_count;
    unsigned char *overridden = static_cast<unsigned char *>(calloc(static_cast<size_t>(n ? n : 1), 1));
    // One byte per 16-bit number, [1] for locations and [0] for shows; the uint16_t cast below
    // keeps the index inside the table whatever the number, -1 becoming 65535.
    unsigned char *given[2] = {static_cast<unsigned char *>(calloc(65536, 1)),
                               static_cast<unsigned char *>(calloc(65536, 1))};
    if (overridden && given[0] && given[1]) {
        for (int i = n - 1; i >= 0; i--) {
            const TraceField *f = &compile_trace.fields[i];
            if (f->kind != FIELD_PICTURE) continue;
            char section = compile_trace.lines[f->line].section;
            if (section != 'l' && section != 'i') continue;
            unsigned char *mark = &given[section == 'l'][static_cast<uint16_t>(f->number)];
            // Read before it is set, or a field would override itself. With "a.png" in field 10
            // and "b.png" in field 40 of location 5, field 40 finds the mark clear and sets it, so
            // field 10 is overridden.
            overridden[i] = *mark;
            if (f->length > 0) *mark = 1;
        }
        for (int i = 0; i < n; i++) {
            const TraceField *f = &compile_trace.fields[i];
            if (f->kind != FIELD_PICTURE || overridden[i]) continue;
            char section = compile_trace.lines[f->line].section;
            const char *name = nullptr;
            if (section == 'l' && location_defined(f->number))
                name = text_of(world.locations[f->number].picture);
            else if (section == 'i' && show_defined(f->number))
                name = text_of(world.shows[f->number].picture);
            // An empty field can get here unmarked while the name in the world comes from an
            // earlier field, which this loop checks itself; without the length test that picture
            // would be checked twice.
            if (name && f->length > 0) check_picture(f->line, f->column, name);
        }
    }
    free(overridden);
    free(given[0]);
    free(given[1]);
}

static int by_text(const void *a, const void *b)
{
    return strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// The text is allocated here and left to the caller to free. With no picture named it is an empty
// string; null means there was no memory.
char *shown_pictures(void)
{
    // One index covers both tables: with last_location 4, k = 4 is the last location and k = 5 is
    // show 0.
    int total = (world.last_location + 1) + (world.last_show + 1);
    char **paths = static_cast<char **>(calloc(static_cast<size_t>(total ? total : 1), sizeof(char *)));
    if (!paths) return nullptr;
    int count = 0;
    // Starts at 1 for the closing zero; a path then adds its length and one for its newline.
    size_t bytes = 1;
    const char *dir = world.settings.image_path;
    for (int k = 0; k < total; k++) {
        const char *name = k <= world.last_location
                               ? text_of(world.locations[k].picture)
                               : text_of(world.shows[k - world.last_location - 1].picture);
        if (!name || !name[0]) continue;
        char here[PATH_LIMIT + 1];
        int n = dir[0] ? snprintf(here, sizeof here, "%.31s/%s", dir, name)
                       : snprintf(here, sizeof here, "%s", name);
        if (n < 0 || n > PATH_LIMIT) continue; /* the game never opens it */
        paths[count] = static_cast<char *>(malloc(static_cast<size_t>(n) + 1));
        if (!paths[count]) break;
        memcpy(paths[count], here, static_cast<size_t>(n) + 1);
        bytes += static_cast<size_t>(n) + 1;
        count++;
    }
    qsort(paths, static_cast<size_t>(count), sizeof(char *), by_text);
    char *text = static_cast<char *>(malloc(bytes));
    size_t used = 0;
    for (int k = 0; k < count; k++) {
        if (text && (k == 0 || strcmp(paths[k], paths[k - 1]) != 0)) {
            size_t n = strlen(paths[k]);
            memcpy(text + used, paths[k], n);
            text[used + n] = '\n';
            used += n + 1;
        }
        free(paths[k]);
    }
    free(paths);
    if (text) text[used] = '\0';
    return text;
}
