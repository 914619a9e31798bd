/*
** The drawing layer: an 800 x 600 screen and off-screen surfaces of 32-bit
** 0x00RRGGBB pixels, packed RGB colour values, boxes, plots, copies between
** surfaces and an opaque 8 x 14 code page 437 font.  Drawing goes to the current
** target, which is the screen unless a surface was selected.  Everything clips.
*/
#ifndef KQM_GFX_H
#define KQM_GFX_H

#include <cstdint>

typedef uint32_t GfxColor;

enum { SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600, FONT_WIDTH = 8, FONT_HEIGHT = 14 };

struct GfxSurface {
    int width;
    int height;
    uint32_t *pixels; /* width * height, row by row */
};

extern const unsigned char gfx_font[256][FONT_HEIGHT]; /* bit 7 is the leftmost pixel */

int gfx_open_screen(void); /* 0, or -1 without memory; cleared to 0 */
void gfx_close_screen(void);
/* The way to the screen's pixels: lines put off by gfx_scroll_in are drawn first. */
GfxSurface *gfx_screen(void);

GfxSurface *gfx_create_surface(int width, int height); /* cleared to 0; nullptr without memory */
void gfx_destroy_surface(GfxSurface *s);
void gfx_set_target(GfxSurface *s); /* nullptr selects the screen */
GfxSurface *gfx_target(void);       /* to select again later; unlike gfx_screen, draws nothing put off */

/* Colours: a true-colour display, so allocation packs the triple, a query unpacks
   it, and the table reset and RGB mode change nothing. */
void gfx_reset_colors(void);
void gfx_set_rgb_mode(void);
GfxColor gfx_alloc_color(int r, int g, int b);
void gfx_query_color(GfxColor c, int *r, int *g, int *b);

void gfx_clear(GfxColor c);
void gfx_plot(int x, int y, GfxColor c);
GfxColor gfx_pixel(int x, int y);                         /* 0 outside the target */
void gfx_box(int x1, int y1, int x2, int y2, GfxColor c); /* corners inclusive */
void gfx_filled_box(int x1, int y1, int x2, int y2, GfxColor c);
/* Copies src's rectangle (x1,y1)-(x2,y2) to (dx,dy) of dst; overlapping copies within
   one surface work, so the screen can scroll onto itself. */
void gfx_copy(GfxSurface *dst, int dx, int dy, const GfxSurface *src, int x1, int y1, int x2, int y2);
/* Draws len bytes at (x,y), the top-left of the first cell, each cell opaque. */
void gfx_draw_string(int x, int y, const char *s, int len, GfxColor fg, GfxColor bg);
/* Scrolls the screen's rectangle (x1,y1)-(x2,y2) up by a line of h rows and writes
   a line at its foot: rows y1+h..y2 move up by h and the bottom h rows stay, then
   rows y2-h..y2 are filled with bg from x1+s on and len bytes are drawn at
   (x1+s, y2-h), on the target.  With put_off the line may be drawn only once
   something reads the screen or draws where it is, so that a run of lines moves
   the rectangle once; nothing can tell the difference. */
void gfx_scroll_in(int x1, int y1, int x2, int y2, int h, int s, const char *text, int len, GfxColor fg,
                   GfxColor bg, int put_off);
/* The same without the scroll: rows y2-h..y2 filled from x1+s on and the line
   drawn at (x1+s, y2-h), put off behind the lines put off there. */
void gfx_write_foot(int x1, int y1, int x2, int y2, int h, int s, const char *text, int len, GfxColor fg,
                    GfxColor bg, int put_off);

#endif
