/*
** Fuzz target: the PNG picture decoder, drawing the input's bytes from memory into
** an off-screen surface as the picture pane does.
*/
#include "scratch.h"

#include "gfx/gfx.h"
#include "pictures/png.h"

int fuzz_png(const uint8_t *data, size_t size)
{
    static GfxColor palette[256];
    static GfxSurface *surface = gfx_create_surface(PICTURE_WIDTH, PICTURE_HEIGHT);
    if (!surface) return 0;
    PngDecoder d;
    if (png_begin(&d, data, size, palette) == PNG_DECODED) png_draw(&d, surface, 0, 0);
    png_end(&d);
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_png(data, size); }
#endif
