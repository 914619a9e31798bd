/*
** The PNG decoder's chunk reader: exactly the pictures adventures use, 384 x 256,
** not interlaced, grey, palette or RGB, optionally scrambled.  The file's bytes
** are held in memory and read one chunk after another, as a file would be read;
** the image data chunks go to image.cpp, which draws the rows.
*/
#include "pictures/decode.h"

#include "base/files.h"
#include "pictures/scramble.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int header_supported(const PictureHeader *h)
{
    return h->width == PICTURE_WIDTH && h->height == PICTURE_HEIGHT && h->bit_depth >= 1
           && h->bit_depth <= 8
           && (h->colour_type == PNG_GREY || h->colour_type == PNG_RGB || h->colour_type == PNG_PALETTE)
           && h->compression == 0 && h->filter == 0 && h->interlace == 0;
}

static void read_header(PngDecoder *d)
{
    size_t got;
    const unsigned char *data = source_take(d, 13, &got);
    if (got != 13) return;
    d->header.width = get_u32_be(data);
    d->header.height = get_u32_be(data + 4);
    d->header.bit_depth = data[8];
    d->header.colour_type = data[9];
    d->header.compression = data[10];
    d->header.filter = data[11];
    d->header.interlace = data[12];
    d->header_read = 1;
    source_skip(d, 4);
}

static void read_marker(PngDecoder *d, uint32_t length)
{
    if (length != 4 || d->scramble_state != 0) {
        d->scramble_state = -1;
        source_skip(d, uint64_t(length) + 4);
        return;
    }
    size_t got;
    const unsigned char *data = source_take(d, 4, &got);
    d->scramble_state = got == 4 && memcmp(data, SCRAMBLE_MARK, 4) == 0 ? 1 : -1;
    source_skip(d, 4);
}

static void read_palette(PngDecoder *d, uint32_t length)
{
    uint32_t entries = length / 3;
    uint32_t kept = entries < 256 ? entries : 256;
    size_t got;
    const unsigned char *data = source_take(d, 3 * kept, &got);
    if (got >= 3 && d->image_data_seen) d->palette_late = 1;
    for (size_t i = 0; i + 3 <= got; i += 3) {
        d->palette[i / 3] = gfx_alloc_color(data[i], data[i + 1], data[i + 2]);
        d->palette_set[i / 3] = 1;
    }
    /* Entries past the 256th, a partial entry at the end, and the CRC. */
    source_skip(d, uint64_t(length) - 3 * kept + 4);
}

static void grey_ramp(PngDecoder *d)
{
    int count = 1 << d->header.bit_depth;
    if (count > 128) count = 128;
    for (int i = 0; i < count; i++) {
        int v = i * 255 / (count - 1);
        d->palette[i] = gfx_alloc_color(v, v, v);
        d->palette_set[i] = 1;
    }
}

/* Reads one chunk: 0 to go on, 1 at the end of the picture, -1 to stop. */
static int read_chunk(PngDecoder *d)
{
    if (d->chunks_read >= PNG_CHUNK_LIMIT) return -1;
    size_t got;
    const unsigned char *head = source_take(d, 8, &got);
    if (got != 8) return -1;
    uint32_t length = get_u32_be(head);
    const unsigned char *type = head + 4;
    if (length > CHUNK_LIMIT) return -1;
    int first = d->chunks_read++ == 0;
    if (first && length == 13 && same_type(type, "IHDR"))
        read_header(d);
    else if (same_type(type, SCRAMBLE_CHUNK))
        read_marker(d, length);
    else if (same_type(type, "PLTE"))
        read_palette(d, length);
    else if (same_type(type, "IDAT")) {
        d->image_data_seen = 1;
        read_image_data(d, length);
    } else
        source_skip(d, uint64_t(length) + 4);
    if (d->ended || d->scramble_state == -1 || d->finished) return -1;
    return same_type(type, "IEND") ? 1 : 0;
}

int png_begin(PngDecoder *d, const unsigned char *data, size_t size, GfxColor palette[256])
{
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    *d = PngDecoder{};
    d->data = data;
    d->size = size < size_t(PNG_BYTE_LIMIT) ? size : size_t(PNG_BYTE_LIMIT);
    d->palette = palette;
    size_t got;
    const unsigned char *start = source_take(d, 8, &got);
    if (got != 8 || memcmp(start, signature, 8) != 0) return PNG_NOT_PNG;
    if (read_chunk(d) != 0 || !d->header_read || !header_supported(&d->header)) return PNG_UNSUPPORTED;
    return PNG_DECODED;
}

/* The first PNG_BYTE_LIMIT bytes of a regular file, in memory; nullptr when there
   is no such file, it cannot be read or there is no memory for it. */
static unsigned char *read_picture_file(const char *path, size_t *size)
{
    FILE *f = open_regular(path, "rb");
    if (!f) return nullptr;
    size_t room = 65536;
    unsigned char *bytes = static_cast<unsigned char *>(malloc(room));
    *size = 0;
    while (bytes) {
        *size += fread(bytes + *size, 1, room - *size, f);
        if (*size < room || room == size_t(PNG_BYTE_LIMIT)) break;
        room = room * 2 < size_t(PNG_BYTE_LIMIT) ? room * 2 : size_t(PNG_BYTE_LIMIT);
        unsigned char *more = static_cast<unsigned char *>(realloc(bytes, room));
        if (!more) free(bytes);
        bytes = more;
    }
    /* A file that failed or blocked part-way is no picture, not half of one. */
    if (bytes && ferror(f)) {
        free(bytes);
        bytes = nullptr;
    }
    fclose(f);
    return bytes;
}

int png_begin_file(PngDecoder *d, const char *path, GfxColor palette[256])
{
    size_t size = 0;
    unsigned char *bytes = read_picture_file(path, &size);
    if (!bytes) {
        *d = PngDecoder{};
        return PNG_UNAVAILABLE;
    }
    int result = png_begin(d, bytes, size, palette);
    d->file_bytes = bytes;
    return result;
}

int png_draw(PngDecoder *d, GfxSurface *surface, int x, int y)
{
    d->surface = surface;
    d->x_offset = x;
    d->y_offset = y;
    d->row_bytes = (d->header.bit_depth * PICTURE_WIDTH + 7) / 8;
    if (d->header.colour_type == PNG_RGB) d->row_bytes *= 3;
    if (begin_image_data(d) != 0) return PNG_UNAVAILABLE;
    if (d->header.colour_type == PNG_GREY) grey_ramp(d);
    while (read_chunk(d) == 0) {
        /* until the end of the picture, of the file, or a reason to stop */
    }
    return d->no_memory ? PNG_UNAVAILABLE : PNG_DECODED;
}

void png_end(PngDecoder *d)
{
    end_image_data(d);
    free(d->file_bytes);
    d->file_bytes = nullptr;
}

int load_png(const char *path, GfxSurface *surface, int x, int y, GfxColor palette[256])
{
    PngDecoder d;
    int result = png_begin_file(&d, path, palette);
    if (result == PNG_DECODED) result = png_draw(&d, surface, x, y);
    png_end(&d);
    return result;
}
