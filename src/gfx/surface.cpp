/*
** Surfaces and the primitives that draw on them.  The screen is one more surface;
** the current target decides where plots, boxes, clears and text go.  Whatever
** reads or draws the screen first settles the lines scrolled in there and put
** off (pending.h).
*/
#include "gfx.h"
#include "pending.h"

#include <cstdlib>
#include <cstring>

static GfxSurface *screen = nullptr;
static GfxSurface *target = nullptr;

GfxSurface *gfx_create_surface(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    GfxSurface *s = static_cast<GfxSurface *>(malloc(sizeof *s));
    if (!s) return nullptr;
    s->pixels = static_cast<uint32_t *>(calloc(static_cast<size_t>(width) * height, 4));
    if (!s->pixels) {
        free(s);
        return nullptr;
    }
    s->width = width;
    s->height = height;
    return s;
}

void gfx_destroy_surface(GfxSurface *s)
{
    if (!s) return;
    if (target == s) target = screen;
    free(s->pixels);
    free(s);
}

int gfx_open_screen(void)
{
    if (!screen) screen = gfx_create_surface(SCREEN_WIDTH, SCREEN_HEIGHT);
    target = screen;
    return screen ? 0 : -1;
}

void gfx_close_screen(void)
{
    drop_pending();
    gfx_destroy_surface(screen);
    screen = target = nullptr;
}

GfxSurface *raw_screen(void) { return screen; }

GfxSurface *raw_target(void) { return target; }

GfxSurface *gfx_screen(void)
{
    settle_all();
    return screen;
}

void gfx_set_target(GfxSurface *s) { target = s ? s : screen; }

GfxSurface *gfx_target(void) { return target; }

/* Settles the put-off lines under a rectangle of the target, corners in order. */
static void touch(int x1, int y1, int x2, int y2)
{
    if (pending_lines && target == screen) settle_over(x1, y1, x2, y2);
}

void gfx_reset_colors(void) {}

void gfx_set_rgb_mode(void) {}

GfxColor gfx_alloc_color(int r, int g, int b)
{
    return (static_cast<GfxColor>(r & 255) << 16) | ((g & 255) << 8) | (b & 255);
}

void gfx_query_color(GfxColor c, int *r, int *g, int *b)
{
    *r = (c >> 16) & 255;
    *g = (c >> 8) & 255;
    *b = c & 255;
}

void gfx_clear(GfxColor c)
{
    if (!target) return;
    touch(0, 0, target->width - 1, target->height - 1);
    uint32_t *p = target->pixels;
    for (size_t i = 0, n = static_cast<size_t>(target->width) * target->height; i < n; i++) p[i] = c;
}

void gfx_plot(int x, int y, GfxColor c)
{
    touch(x, y, x, y);
    if (target && x >= 0 && y >= 0 && x < target->width && y < target->height)
        target->pixels[static_cast<size_t>(y) * target->width + x] = c;
}

GfxColor gfx_pixel(int x, int y)
{
    touch(x, y, x, y);
    if (target && x >= 0 && y >= 0 && x < target->width && y < target->height)
        return target->pixels[static_cast<size_t>(y) * target->width + x];
    return 0;
}

static void order(int *a, int *b)
{
    if (*a > *b) {
        int t = *a;
        *a = *b;
        *b = t;
    }
}

void gfx_filled_box(int x1, int y1, int x2, int y2, GfxColor c)
{
    if (!target) return;
    order(&x1, &x2);
    order(&y1, &y2);
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 >= target->width) x2 = target->width - 1;
    if (y2 >= target->height) y2 = target->height - 1;
    if (x2 < x1 || y2 < y1) return;
    touch(x1, y1, x2, y2);
    /* One row is filled pixel by pixel; the others are copies of it. */
    uint32_t *first = target->pixels + static_cast<size_t>(y1) * target->width + x1;
    for (int x = 0; x <= x2 - x1; x++) first[x] = c;
    size_t bytes = static_cast<size_t>(x2 - x1 + 1) * 4;
    for (int y = y1 + 1; y <= y2; y++)
        memcpy(target->pixels + static_cast<size_t>(y) * target->width + x1, first, bytes);
}

void gfx_box(int x1, int y1, int x2, int y2, GfxColor c)
{
    gfx_filled_box(x1, y1, x2, y1, c);
    gfx_filled_box(x1, y2, x2, y2, c);
    gfx_filled_box(x1, y1, x1, y2, c);
    gfx_filled_box(x2, y1, x2, y2, c);
}

void gfx_copy(GfxSurface *dst, int dx, int dy, const GfxSurface *src, int x1, int y1, int x2, int y2)
{
    if (!dst || !src) return;
    order(&x1, &x2);
    order(&y1, &y2);
    /* Clip the source rectangle, moving the destination with it. */
    if (x1 < 0) {
        dx -= x1;
        x1 = 0;
    }
    if (y1 < 0) {
        dy -= y1;
        y1 = 0;
    }
    if (x2 >= src->width) x2 = src->width - 1;
    if (y2 >= src->height) y2 = src->height - 1;
    if (dx < 0) {
        x1 -= dx;
        dx = 0;
    }
    if (dy < 0) {
        y1 -= dy;
        dy = 0;
    }
    if (dx + (x2 - x1) >= dst->width) x2 = x1 + dst->width - 1 - dx;
    if (dy + (y2 - y1) >= dst->height) y2 = y1 + dst->height - 1 - dy;
    if (x2 < x1 || y2 < y1) return;
    if (pending_lines && (src == screen || dst == screen)) {
        if (src == screen) settle_over(x1, y1, x2, y2);
        if (dst == screen) settle_over(dx, dy, dx + (x2 - x1), dy + (y2 - y1));
    }
    size_t bytes = static_cast<size_t>(x2 - x1 + 1) * 4;
    int rows = y2 - y1 + 1;
    /* Walk rows away from the overlap so a copy within one surface stays intact. */
    for (int i = 0; i < rows; i++) {
        int r = dy > y1 ? rows - 1 - i : i;
        memmove(dst->pixels + static_cast<size_t>(dy + r) * dst->width + dx,
                src->pixels + static_cast<size_t>(y1 + r) * src->width + x1, bytes);
    }
}

/* For each byte of a glyph row, a mask per pixel: all ones where the bit is set,
   leftmost pixel first, so that a row is drawn with no shift or branch per pixel. */
struct GlyphRowMasks {
    uint32_t of[256][FONT_WIDTH];
};

static constexpr GlyphRowMasks glyph_row_masks()
{
    GlyphRowMasks m{};
    for (int bits = 0; bits < 256; bits++)
        for (int col = 0; col < FONT_WIDTH; col++) m.of[bits][col] = (bits >> (7 - col)) & 1 ? ~0u : 0u;
    return m;
}

static constexpr GlyphRowMasks row_masks = glyph_row_masks();

/* One row of a cell whole: eight pixels, which the compiler draws four at a time. */
static inline void cell_row(uint32_t *__restrict p, const uint32_t *__restrict mask, uint32_t bg,
                            uint32_t differ)
{
    for (int col = 0; col < FONT_WIDTH; col++) p[col] = bg ^ (differ & mask[col]);
}

void gfx_draw_string(int x, int y, const char *s, int len, GfxColor fg, GfxColor bg)
{
    if (!target || y >= target->height || y + FONT_HEIGHT <= 0) return;
    if (len > 0) touch(x, y, x + FONT_WIDTH * len - 1, y + FONT_HEIGHT - 1);
    uint32_t *pixels = target->pixels;
    int width = target->width;
    int row0 = y < 0 ? -y : 0;
    int rows = y + FONT_HEIGHT > target->height ? target->height - y : FONT_HEIGHT;
    uint32_t differ = fg ^ bg;
    for (int i = 0; i < len; i++, x += FONT_WIDTH) {
        if (x >= width) break;
        if (x + FONT_WIDTH <= 0) continue;
        const unsigned char *glyph = gfx_font[static_cast<unsigned char>(s[i])];
        int col0 = x < 0 ? -x : 0;
        int cols = x + FONT_WIDTH > width ? width - x : FONT_WIDTH;
        for (int row = row0; row < rows; row++) {
            uint32_t *p = pixels + static_cast<size_t>(y + row) * width + x;
            const uint32_t *mask = row_masks.of[glyph[row]];
            if (col0 == 0 && cols == FONT_WIDTH) {
                cell_row(p, mask, bg, differ);
            } else {
                for (int col = col0; col < cols; col++) p[col] = bg ^ (differ & mask[col]);
            }
        }
    }
}
