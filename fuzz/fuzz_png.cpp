/*
** Fuzz target: the PNG picture loader, drawing into the in-memory screen.
*/
#include "scratch.h"

#include "console/console.h"
#include "gfx/gfx.h"
#include "pictures/pictures.h"

int fuzz_png(const uint8_t *data, size_t size)
{
    fuzz_setup();
    if (!gfx_screen() && gfx_open_screen() != 0) return 0;
    fuzz_write_file("picture.png", data, size);
    pictures_enabled = 1;
    load_png("picture.png", 0, 0);
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_png(data, size);
}
#endif
