/*
** A picture's image data: inflating it and decoding the rows it holds.
**
** A whole picture is inflated in one call: when the image data chunks follow one
** another and their data inflates to the end of its stream, all of it is
** inflated at once (with libdeflate where the build has it, else with zlib) and
** the rows are decoded from the result.  Any other picture (cut short, damaged,
** its data spread over chunks with others between them) is inflated chunk by
** chunk as the chunks are read, every row decoded as soon as it is complete, so
** that it shows exactly the rows its data holds before the damage.  Both ways
** stop once the last row is drawn.
**
** Chunk by chunk, inflate writes into a window of several rows rather than one:
** zlib's fast path only runs while a few hundred bytes of output space are left,
** so a window of a single row would spend much of each row in its slow path.
*/
#include "pictures/decode.h"

#include "base/invariant.h"
#include "pictures/scramble.h"

#include <cstdlib>
#include <cstring>
#ifdef KQM_LIBDEFLATE
#include <libdeflate.h>
#endif

enum { INPUT_BLOCK = 32768, WINDOW_BYTES = 16384 };

int begin_image_data(PngDecoder *d)
{
    size_t stride = static_cast<size_t>(d->row_bytes) + 1;
    d->window_size = WINDOW_BYTES / stride * stride;
    d->prev_row = d->saved_row;
    return failing_allocation == FAIL_BUFFERS ? -1 : 0;
}

/* The buffers of the chunk by chunk way, made when it is first needed: 0, or -1
   without memory, which ends the picture. */
static int streaming_buffers(PngDecoder *d)
{
    if (d->window && d->input) return 0;
    d->input = static_cast<unsigned char *>(malloc(INPUT_BLOCK));
    d->window = static_cast<unsigned char *>(malloc(WINDOW_BYTES));
    if (d->input && d->window) return 0;
    d->no_memory = 1;
    d->image_ended = 1;
    d->finished = 1;
    return -1;
}

void end_image_data(PngDecoder *d)
{
    if (d->stream_started) inflateEnd(&d->stream);
    d->stream_started = 0;
    free(d->input);
    d->input = nullptr;
    free(d->window);
    d->window = nullptr;
}

/* Undoes the row's filter against prev and draws it, while rows are wanted. */
static void decode_row(PngDecoder *d, unsigned char *row, const unsigned char *prev)
{
    const PictureHeader &h = d->header;
    if (d->line >= h.height) return;
    INVARIANT(!d->finished && row != prev);
    unfilter_row(row, prev, d->row_bytes, h.colour_type == PNG_RGB ? 3 : 1);
    plot_row(d->surface, d->x_offset, d->y_offset + static_cast<int>(d->line), row + 1, d->row_bytes,
             h.bit_depth, h.colour_type, d->palette);
    if (++d->line == h.height) d->finished = 1;
}

/* Inflates size bytes at in, a whole zlib stream, into out; the number of bytes
   it gave, or -1 unless the stream ended within the input or filled out. */
static long inflate_at_once(const unsigned char *in, size_t size, unsigned char *out, size_t out_size)
{
#ifdef KQM_LIBDEFLATE
    /* One decompressor serves every picture: it keeps no state between calls. */
    static libdeflate_decompressor *z = nullptr;
    if (!z) z = libdeflate_alloc_decompressor();
    if (!z) return -1;
    size_t used, made;
    libdeflate_result rc = libdeflate_zlib_decompress_ex(z, in, size, out, out_size, &used, &made);
    return rc == LIBDEFLATE_SUCCESS ? static_cast<long>(made) : -1;
#else
    z_stream s = {};
    if (inflateInit(&s) != Z_OK) return -1;
    s.next_in = const_cast<unsigned char *>(in);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = out;
    s.avail_out = static_cast<uInt>(out_size);
    int rc = inflate(&s, Z_FINISH);
    long made = static_cast<long>(out_size - s.avail_out);
    inflateEnd(&s);
    /* A full output holds every row, whatever follows it in the stream. */
    return rc == Z_STREAM_END || s.avail_out == 0 ? made : -1;
#endif
}

/* The image data of a whole picture in one call, from the first image chunk, of
   the given length, whose data starts at the read position. 1 when it drew the
   picture; 0 when the picture is not whole, with nothing changed. */
static int inflate_whole(PngDecoder *d, uint32_t first_length)
{
    /* The run of image chunks that follow one another: their data's extent. */
    uint64_t at = d->at;
    uint64_t length = first_length;
    int chunks = d->chunks_read;
    size_t total = 0;
    int pieces = 0;
    for (;;) {
        size_t present = at >= d->size ? 0 : d->size - static_cast<size_t>(at);
        if (present > length) present = static_cast<size_t>(length);
        total += present;
        pieces++;
        if (present < length) break;
        at += length + 4;
        if (chunks >= PNG_CHUNK_LIMIT || at + 8 > d->size) break;
        const unsigned char *head = d->data + at;
        uint32_t next = get_u32_be(head);
        if (next > CHUNK_LIMIT || !same_type(head + 4, "IDAT")) break;
        chunks++;
        at += 8;
        length = next;
    }

    const unsigned char *in = d->data + d->at;
    unsigned char *joined = nullptr;
    if (pieces > 1 || d->scramble_state == 1) {
        joined = static_cast<unsigned char *>(malloc(total ? total : 1));
        if (!joined) return 0;
        at = d->at;
        length = first_length;
        size_t filled = 0;
        while (filled < total) {
            size_t part = static_cast<size_t>(length) < total - filled ? static_cast<size_t>(length)
                                                                       : total - filled;
            memcpy(joined + filled, d->data + at, part);
            if (d->scramble_state == 1) scramble_bytes(joined + filled, part, 0);
            filled += part;
            at += length + 4;
            if (filled < total) {
                length = get_u32_be(d->data + at);
                at += 8;
            }
        }
        in = joined;
    }

    size_t stride = static_cast<size_t>(d->row_bytes) + 1;
    size_t out_size = stride * d->header.height;
    unsigned char *out = static_cast<unsigned char *>(malloc(out_size));
    long made = out ? inflate_at_once(in, total, out, out_size) : -1;
    free(joined);
    if (made < 0) {
        free(out);
        return 0;
    }
    const unsigned char *prev = d->saved_row;
    for (size_t r = 0; (r + 1) * stride <= static_cast<size_t>(made); r++) {
        decode_row(d, out + r * stride, prev);
        prev = out + r * stride;
    }
    free(out);
    d->image_ended = 1;
    d->finished = 1;
    return 1;
}

/* Decodes the rows inflate has completed; once the window is full, starts it over,
   keeping its last row as the one above the next. */
static void decode_ready_rows(PngDecoder *d)
{
    size_t stride = static_cast<size_t>(d->row_bytes) + 1;
    size_t filled = static_cast<size_t>(d->stream.next_out - d->window);
    INVARIANT(d->window_size % stride == 0 && filled <= d->window_size);
    INVARIANT(d->next_row % stride == 0 && d->next_row <= filled);
    INVARIANT(d->prev_row == d->saved_row
              || (d->prev_row >= d->window && d->prev_row + stride <= d->window + d->window_size));
    while (d->next_row + stride <= filled && !d->finished) {
        unsigned char *row = d->window + d->next_row;
        decode_row(d, row, d->prev_row);
        d->prev_row = row;
        d->next_row += stride;
    }
    if (filled == d->window_size) {
        memcpy(d->saved_row, d->prev_row, stride);
        d->prev_row = d->saved_row;
        d->next_row = 0;
        d->stream.next_out = d->window;
        d->stream.avail_out = static_cast<uInt>(d->window_size);
    }
}

/* Feeds one block of compressed data to inflate, decoding each row it completes. */
static void inflate_block(PngDecoder *d, const unsigned char *data, size_t size)
{
    z_stream &s = d->stream;
    if (!d->stream_started) {
        memset(&s, 0, sizeof s);
        if (inflateInit(&s) != Z_OK) {
            d->image_ended = 1;
            return;
        }
        d->stream_started = 1;
        s.next_out = d->window;
        s.avail_out = static_cast<uInt>(d->window_size);
    }
    s.next_in = const_cast<unsigned char *>(data);
    s.avail_in = static_cast<uInt>(size);
    while (s.avail_in > 0 && !d->finished) {
        int rc = inflate(&s, Z_SYNC_FLUSH);
        decode_ready_rows(d);
        /* The end of the stream, corrupt data, or no progress possible: whatever
           follows is not image data this picture can use. */
        if (rc != Z_OK) {
            d->image_ended = 1;
            return;
        }
    }
}

void read_image_data(PngDecoder *d, uint32_t length)
{
    if (!d->surface || d->image_ended) {
        source_skip(d, uint64_t(length) + 4);
        return;
    }
    if (!d->tried_whole) {
        d->tried_whole = 1;
        if (inflate_whole(d, length)) return;
    }
    if (streaming_buffers(d) != 0) return;
    /* Scrambled data is combined with the key in a block of its own; plain data
       goes to inflate where it lies. */
    size_t block = d->scramble_state == 1 ? size_t(INPUT_BLOCK) : size_t(CHUNK_LIMIT);
    size_t position = 0;
    while (length > 0) {
        if (d->image_ended) {
            source_skip(d, length);
            break;
        }
        size_t want = length < block ? length : block;
        size_t got;
        const unsigned char *data = source_take(d, want, &got);
        if (d->scramble_state == 1) {
            memcpy(d->input, data, got);
            scramble_bytes(d->input, got, position);
            data = d->input;
        }
        position += got;
        if (got > 0) inflate_block(d, data, got);
        if (d->finished || got < want) return;
        length -= static_cast<uint32_t>(got);
    }
    source_skip(d, 4);
}
