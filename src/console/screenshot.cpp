/*
** The screenshot: the whole screen as an 8-bit bitmap file with a 256-colour
** table, "scrshot.bmp" in the working directory.  A screen of at most 256 colours
** is stored exactly, its own colours forming the table; a screen with more is
** matched to a fixed, evenly spread table.  The file is written beside the old one
** and moved over it when complete, so a failed attempt leaves the previous
** screenshot whole.
*/
#include "console.h"

#include "base/files.h"
#include "platform/platform.h"
#include "world/bytes.h"

#include <cstdio>
#include <cstring>

enum { BMP_HEADER = 54, BMP_TABLE = 1024, BMP_COLOURS = 256 };

static const char SHOT_NAME[] = "scrshot.bmp";

static void write_header(FILE *f, int width, int height)
{
    fputc('B', f);
    fputc('M', f);
    write_i32(static_cast<uint32_t>(width * height + BMP_HEADER + BMP_TABLE), f);
    write_i16(0, f);
    write_i16(0, f);
    write_i32(BMP_HEADER + BMP_TABLE, f);
    write_i32(40, f);
    write_i32(static_cast<uint32_t>(width), f);
    write_i32(static_cast<uint32_t>(height), f);
    write_i16(1, f);
    write_i16(8, f);
    write_i32(0, f);
    write_i32(0, f);
    write_i32(3396, f);
    write_i32(3396, f);
    write_i32(0, f);
    write_i32(0, f);
}

/* The screen's colours in first-seen order, with every pixel's table index; 0 when
   the screen holds more than the table can. */
static int exact_table(const GfxSurface *s, GfxColor *table, unsigned char *index)
{
    enum { HASH = 1024 };
    static int16_t slot_of[HASH];
    static GfxColor key_of[HASH];
    memset(slot_of, 0xff, sizeof slot_of);
    int used = 0;
    size_t n = static_cast<size_t>(s->width) * s->height;
    for (size_t i = 0; i < n; i++) {
        GfxColor c = s->pixels[i] & 0xffffff;
        unsigned h = (c * 2654435761u) >> 22;
        while (slot_of[h] >= 0 && key_of[h] != c) h = (h + 1) & (HASH - 1);
        if (slot_of[h] < 0) {
            if (used == BMP_COLOURS) return 0;
            slot_of[h] = static_cast<int16_t>(used);
            key_of[h] = c;
            table[used++] = c;
        }
        index[i] = static_cast<unsigned char>(slot_of[h]);
    }
    for (int i = used; i < BMP_COLOURS; i++) table[i] = 0;
    return 1;
}

/* A fixed table of 8 reds, 8 greens and 4 blues (the eye resolves blue least),
   and every pixel matched to its nearest entry through a 32 x 32 x 32 cube. */
static void spread_table(const GfxSurface *s, GfxColor *table, unsigned char *index)
{
    for (int i = 0; i < BMP_COLOURS; i++) {
        int r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
        table[i] = gfx_alloc_color(r * 255 / 7, g * 255 / 7, b * 255 / 3);
    }
    static unsigned char cube[32 * 32 * 32];
    for (int r = 0; r < 32; r++)
        for (int g = 0; g < 32; g++)
            for (int b = 0; b < 32; b++) {
                /* Levels are evenly spaced, so rounding each component separately
                   finds the nearest entry. */
                int rc = r * 8 + 4, gc = g * 8 + 4, bc = b * 8 + 4;
                int ri = (rc * 7 + 127) / 255, gi = (gc * 7 + 127) / 255, bi = (bc * 3 + 127) / 255;
                cube[(r << 10) | (g << 5) | b] = static_cast<unsigned char>((ri << 5) | (gi << 2) | bi);
            }
    size_t n = static_cast<size_t>(s->width) * s->height;
    for (size_t i = 0; i < n; i++) {
        GfxColor c = s->pixels[i];
        index[i] = cube[((c >> 9) & 0x7c00) | ((c >> 6) & 0x3e0) | ((c >> 3) & 0x1f)];
    }
}

int take_screenshot(void)
{
    const GfxSurface *s = gfx_screen();
    if (!s || s->width != SCREEN_WIDTH || s->height != SCREEN_HEIGHT) return -1;
    static unsigned char index[SCREEN_WIDTH * SCREEN_HEIGHT];
    GfxColor table[BMP_COLOURS];
    if (!exact_table(s, table, index)) spread_table(s, table, index);

    Replacement r;
    if (replace_open(&r, SHOT_NAME) != 0) return -1;
    FILE *f = r.file;
    write_header(f, SCREEN_WIDTH, SCREEN_HEIGHT);
    unsigned char entries[BMP_TABLE];
    for (int i = 0; i < BMP_COLOURS; i++) {
        int r, g, b;
        gfx_query_color(table[i], &r, &g, &b);
        entries[4 * i] = static_cast<unsigned char>(b);
        entries[4 * i + 1] = static_cast<unsigned char>(g);
        entries[4 * i + 2] = static_cast<unsigned char>(r);
        entries[4 * i + 3] = 0;
    }
    fwrite(entries, 1, sizeof entries, f);
    for (int y = SCREEN_HEIGHT - 1; y >= 0; y--)
        fwrite(index + static_cast<size_t>(y) * SCREEN_WIDTH, 1, SCREEN_WIDTH, f);
    if (replace_commit(&r) != REPLACE_DONE) return -1;
    plat_file_written(SHOT_NAME);
    return 0;
}
