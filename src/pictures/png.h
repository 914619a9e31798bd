/*
** The PNG decoder as a value: everything one picture's decoding needs lives in a
** PngDecoder, set up by png_begin (from bytes in memory) or png_begin_file (from
** a file), used by png_draw and let go by png_end.  It draws into a surface the
** caller owns and knows nothing of the screen, the panes or the pictures switch.
**
** Decoding runs in two steps so that the caller may act on the header before any
** colour of the picture is allocated: png_begin checks the signature and the
** header, png_draw walks the remaining chunks and draws the rows.
*/
#ifndef KQM_PICTURES_PNG_H
#define KQM_PICTURES_PNG_H

#include "gfx/gfx.h"

#include <cstddef>
#include <cstdint>
#include <zlib.h>

/* Results of png_begin, png_begin_file, png_draw and load_png. */
enum {
    PNG_DECODED = 0,      /* the chunks were read: drawn, perhaps only in part */
    PNG_UNAVAILABLE = -1, /* no memory, or the file cannot be opened or is no file */
    PNG_NOT_PNG = -2,     /* the signature is missing or wrong */
    PNG_UNSUPPORTED = -3, /* the first chunk is no header, or not one of ours */
};

/* Colour types of the header that the decoder accepts. */
enum { PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3 };

/* How much of a file the decoder looks at: its first PNG_BYTE_LIMIT bytes and its
   first PNG_CHUNK_LIMIT chunks. A real 384 x 256 picture takes well under a
   megabyte and a few hundred chunks; whatever lies beyond either bound counts as
   the end of the file, so a huge or endless file costs no more than this. */
enum { PNG_BYTE_LIMIT = 16 << 20, PNG_CHUNK_LIMIT = 65536 };

enum { PICTURE_WIDTH = 384, PICTURE_HEIGHT = 256 };
enum { ROW_BUFFER = 1 + 3 * PICTURE_WIDTH }; /* filter byte and a 384-pixel RGB row */

struct PictureHeader {
    uint32_t width;
    uint32_t height;
    unsigned char bit_depth;
    unsigned char colour_type;
    unsigned char compression;
    unsigned char filter;
    unsigned char interlace;
};

struct PngDecoder {
    /* The file's bytes, read as a file is read: a skip may carry the position past
       the end, as a seek may, and a read that finds fewer bytes than it asked for
       marks the end. */
    const unsigned char *data;
    size_t size;
    uint64_t at;
    int ended;
    unsigned char *file_bytes; /* data, when png_begin_file read it */

    PictureHeader header;
    int header_read;
    int chunks_read;
    int scramble_state; /* 0 no marker yet, 1 scrambled, -1 invalid */

    /* Where the rows go. */
    GfxSurface *surface;
    int x_offset, y_offset;
    GfxColor *palette; /* 256 entries, kept by the caller between pictures */
    /* The entries this picture sets (its palette chunks and grey ramp), and whether
       a palette chunk came once image data had begun, so that rows drawn before it
       saw the earlier colours. */
    unsigned char palette_set[256];
    int image_data_seen;
    int palette_late;
    int row_bytes;     /* data bytes per row, filter byte not counted */
    unsigned int line; /* the next image row to draw */
    int image_ended;   /* no more usable image data: skip the rest */
    int finished;      /* every row that can be drawn is: stop reading */
    int no_memory;     /* a buffer could not be had: the picture is lost */
    int tried_whole;   /* the one-call inflate of the image data was tried */

    /* Image data inflated chunk by chunk, each row decoded once it is complete. */
    z_stream stream;
    int stream_started;
    unsigned char *input;  /* one block of descrambled image data */
    unsigned char *window; /* whole rows, filter bytes included */
    size_t window_size;    /* a whole number of rows */
    size_t next_row;       /* offset in the window of the next row to decode */
    const unsigned char *prev_row;
    unsigned char saved_row[ROW_BUFFER]; /* the row above the window's first */
};

/* Reads the signature and the header chunk of size bytes at data, which must stay
   in place until png_end. Colours of palette and grey pictures are kept in
   palette, 256 entries that the caller keeps between pictures: the picture's own
   palette and grey ramp overwrite them entry by entry. PNG_DECODED when the
   picture is one the decoder draws. */
int png_begin(PngDecoder *d, const unsigned char *data, size_t size, GfxColor palette[256]);
/* The same for the file at path, which is read only when it is a regular file. */
int png_begin_file(PngDecoder *d, const char *path, GfxColor palette[256]);
/* Draws the picture into surface, row 0 pixel 0 at (x, y), clipped to it.
   PNG_DECODED, or PNG_UNAVAILABLE without memory (what the surface holds then is no picture). */
int png_draw(PngDecoder *d, GfxSurface *surface, int x, int y);
/* Releases what the decoder holds; to be called after png_begin or
   png_begin_file, whatever they returned. */
void png_end(PngDecoder *d);

/* The three steps in one: the file at path drawn into surface. */
int load_png(const char *path, GfxSurface *surface, int x, int y, GfxColor palette[256]);

/* Test hook: makes the next pictures find no memory for the picture pane's
   off-screen surface (1) or for the decoder's image buffers (2); 0 switches it off. */
enum { FAIL_SURFACE = 1, FAIL_BUFFERS = 2 };
void pictures_fail_allocation(int which);

#endif
