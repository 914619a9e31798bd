/*
** The PNG loader for the picture pane: exactly the pictures adventures use, 384 x
** 256, not interlaced, grey, palette or RGB, optionally scrambled.  Chunks are read
** one after another; image data goes through inflate a block at a time and every
** row is decoded as soon as it is complete, into an off-screen surface that reaches
** the screen in one copy at the end.
**
** Inflate writes into a window of several rows rather than one: zlib's fast path
** only runs while a few hundred bytes of output space are left, so a window of a
** single row would spend much of each row in its slow path.
*/
#include "pictures/pictures.h"

#include "console/console.h"
#include "pictures/decode.h"
#include "pictures/scramble.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

enum { INPUT_BLOCK = 32768, WINDOW_BYTES = 16384 };
enum { CHUNK_LIMIT = 2147483647 };

struct PictureHeader {
    uint32_t width;
    uint32_t height;
    unsigned char bit_depth;
    unsigned char colour_type;
    unsigned char compression;
    unsigned char filter;
    unsigned char interlace;
};

/* Kept between pictures: entries a picture does not set keep earlier colours. */
static GfxColor picture_palette[256];

/* The state of the picture being loaded, set up afresh by every load_png. */
static PictureHeader header;
static int scramble_state;              /* 0 no marker yet, 1 scrambled, -1 invalid */
static unsigned int line;               /* the next image row to draw */
static int x_offset, y_offset;
static int chunks_read;
static int header_read;
static FILE *file;
static GfxSurface *surface;
static unsigned char *input;
static unsigned char *window;           /* whole rows, filter bytes included */
static size_t window_size;              /* a whole number of rows */
static size_t next_row;                 /* offset in the window of the next row to decode */
static unsigned char saved_row[ROW_BUFFER];   /* the row above the window's first */
static const unsigned char *prev_row;
static int row_bytes;                   /* data bytes per row, filter byte not counted */
static z_stream stream;
static int stream_started;
static int image_ended;                 /* inflate finished or failed: ignore more data */
static int failing_allocation;          /* the test hook's choice */

static uint32_t get_u32_be(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

/* Passes over n bytes; seeking past the end is found by the next read. */
static void skip_bytes(uint64_t n)
{
    while (n > 0) {
        long step = n > (1u << 30) ? (1L << 30) : static_cast<long>(n);
        if (fseek(file, step, SEEK_CUR) != 0) return;
        n -= static_cast<uint64_t>(step);
    }
}

static int same_type(const unsigned char *type, const char *name)
{
    for (int i = 0; i < 4; i++) {
        int c = type[i];
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        int d = static_cast<unsigned char>(name[i]);
        if (d >= 'a' && d <= 'z') d -= 'a' - 'A';
        if (c != d) return 0;
    }
    return 1;
}

static int header_supported(void)
{
    return header.width == PICTURE_WIDTH && header.height == PICTURE_HEIGHT &&
           header.bit_depth >= 1 && header.bit_depth <= 8 &&
           (header.colour_type == 0 || header.colour_type == 2 || header.colour_type == 3) &&
           header.compression == 0 && header.filter == 0 && header.interlace == 0;
}

static void read_header(void)
{
    unsigned char data[13];
    if (fread(data, 1, sizeof data, file) != sizeof data) return;
    header.width = get_u32_be(data);
    header.height = get_u32_be(data + 4);
    header.bit_depth = data[8];
    header.colour_type = data[9];
    header.compression = data[10];
    header.filter = data[11];
    header.interlace = data[12];
    header_read = 1;
    skip_bytes(4);
}

static void read_marker(uint32_t length)
{
    if (length != 4 || scramble_state != 0) {
        scramble_state = -1;
        skip_bytes(uint64_t(length) + 4);
        return;
    }
    unsigned char data[4];
    size_t got = fread(data, 1, 4, file);
    scramble_state = got == 4 && memcmp(data, SCRAMBLE_MARK, 4) == 0 ? 1 : -1;
    skip_bytes(4);
}

static void read_palette(uint32_t length)
{
    uint32_t entries = length / 3;
    uint32_t kept = entries < 256 ? entries : 256;
    unsigned char data[3 * 256];
    size_t got = fread(data, 1, 3 * kept, file);
    for (size_t i = 0; i + 3 <= got; i += 3)
        picture_palette[i / 3] = gfx_alloc_color(data[i], data[i + 1], data[i + 2]);
    /* Entries past the 256th, a partial entry at the end, and the CRC. */
    skip_bytes(uint64_t(length) - 3 * kept + 4);
}

static void grey_ramp(void)
{
    int count = 1 << header.bit_depth;
    if (count > 128) count = 128;
    for (int i = 0; i < count; i++) {
        int v = i * 255 / (count - 1);
        picture_palette[i] = gfx_alloc_color(v, v, v);
    }
}

static void decode_row(unsigned char *row)
{
    if (line < header.height) {
        int distance = header.colour_type == 2 ? 3 : 1;
        unfilter_row(row, prev_row, row_bytes, distance);
        plot_row(surface, x_offset, y_offset + static_cast<int>(line), row + 1, row_bytes,
                 header.bit_depth, header.colour_type, picture_palette);
        line++;
    }
    prev_row = row;
}

/* Decodes the rows inflate has completed; once the window is full, starts it over,
   keeping its last row as the one above the next. */
static void decode_ready_rows(void)
{
    size_t stride = static_cast<size_t>(row_bytes) + 1;
    size_t filled = static_cast<size_t>(stream.next_out - window);
    while (next_row + stride <= filled) {
        decode_row(window + next_row);
        next_row += stride;
    }
    if (filled == window_size) {
        memcpy(saved_row, prev_row, stride);
        prev_row = saved_row;
        next_row = 0;
        stream.next_out = window;
        stream.avail_out = static_cast<uInt>(window_size);
    }
}

/* Feeds one block of compressed data to inflate, decoding each row it completes. */
static void inflate_block(unsigned char *data, size_t size)
{
    if (!stream_started) {
        memset(&stream, 0, sizeof stream);
        if (inflateInit(&stream) != Z_OK) {
            image_ended = 1;
            return;
        }
        stream_started = 1;
        stream.next_out = window;
        stream.avail_out = static_cast<uInt>(window_size);
    }
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(size);
    while (stream.avail_in > 0) {
        int rc = inflate(&stream, Z_SYNC_FLUSH);
        decode_ready_rows();
        /* The end of the stream, corrupt data, or no progress possible: whatever
           follows is not image data this picture can use. */
        if (rc != Z_OK) {
            image_ended = 1;
            return;
        }
    }
}

static void read_image_data(uint32_t length)
{
    size_t position = 0;
    while (length > 0) {
        if (image_ended) {
            skip_bytes(length);
            break;
        }
        size_t want = length < uint32_t(INPUT_BLOCK) ? length : uint32_t(INPUT_BLOCK);
        size_t got = fread(input, 1, want, file);
        if (scramble_state == 1) scramble_bytes(input, got, position);
        position += got;
        if (got > 0) inflate_block(input, got);
        if (got < want) return;
        length -= static_cast<uint32_t>(got);
    }
    skip_bytes(4);
}

/* Reads one chunk: 0 to go on, 1 at the end of the picture, -1 to stop. */
static int read_chunk(void)
{
    unsigned char head[8];
    if (fread(head, 1, 8, file) != 8) return -1;
    uint32_t length = get_u32_be(head);
    const unsigned char *type = head + 4;
    if (length > CHUNK_LIMIT) return -1;
    int first = chunks_read++ == 0;
    if (first && length == 13 && same_type(type, "IHDR"))
        read_header();
    else if (same_type(type, SCRAMBLE_CHUNK))
        read_marker(length);
    else if (same_type(type, "PLTE"))
        read_palette(length);
    else if (same_type(type, "IDAT"))
        read_image_data(length);
    else
        skip_bytes(uint64_t(length) + 4);
    if (feof(file) || ferror(file) || scramble_state == -1) return -1;
    return same_type(type, "IEND") ? 1 : 0;
}

static int release(int result)
{
    gfx_set_target(nullptr);
    free(input);
    input = nullptr;
    free(window);
    window = nullptr;
    gfx_destroy_surface(surface);
    surface = nullptr;
    if (stream_started) inflateEnd(&stream);
    stream_started = 0;
    if (file) fclose(file);
    file = nullptr;
    return result;
}

void pictures_fail_allocation(int which)
{
    failing_allocation = which;
}

int load_png(const char *path, int x, int y)
{
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!pictures_enabled) return -1;
    x_offset = x;
    y_offset = y;
    scramble_state = 0;
    memset(saved_row, 0, sizeof saved_row);
    prev_row = saved_row;
    next_row = 0;
    line = 0;
    stream_started = 0;
    image_ended = 0;
    chunks_read = 0;
    header_read = 0;

    surface = failing_allocation == 1 ? nullptr : gfx_create_surface(PICTURE_WIDTH, PICTURE_HEIGHT);
    if (!surface) return -1;
    input = failing_allocation == 2 ? nullptr : static_cast<unsigned char *>(malloc(INPUT_BLOCK));
    window = static_cast<unsigned char *>(malloc(WINDOW_BYTES));
    if (!input || !window) return release(-1);
    gfx_set_target(surface);            /* a new surface is cleared to 0 already */

    file = fopen(path, "rb");
    if (!file) return release(-1);
    unsigned char start[8];
    if (fread(start, 1, 8, file) != 8 || memcmp(start, signature, 8) != 0) return release(-2);
    if (read_chunk() != 0 || !header_read || !header_supported()) return release(-3);

    /* Every picture starts from a fresh colour table, with the pane colours in it. */
    set_text_colours(header.colour_type == 2);
    row_bytes = (header.bit_depth * PICTURE_WIDTH + 7) / 8;
    if (header.colour_type == 2) row_bytes *= 3;
    window_size = WINDOW_BYTES / (row_bytes + 1) * (row_bytes + 1);
    if (header.colour_type == 0) grey_ramp();
    while (read_chunk() == 0) {
        /* until the end of the picture, of the file, or a reason to stop */
    }

    gfx_set_target(nullptr);
    if (gfx_screen()) gfx_copy(gfx_screen(), 0, 0, surface, 0, 0, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1);
    return release(0);
}
