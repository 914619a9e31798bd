/*
** Fuzz target: the compiled-file reader.  The first byte chooses whether the rest
** is stored as it is or gzip-compressed first, so both the plain and the
** compressed road into the reader are searched.
*/
#include "scratch.h"

#include "advfile/advfile.h"
#include "world/world.h"

#include <zlib.h>

int fuzz_advfile(const uint8_t *data, size_t size)
{
    fuzz_setup();
    if (size == 0) return 0;
    if (data[0] & 1) {
        gzFile g = gzopen("game.kqm", "wb");
        if (!g) return 0;
        if (size > 1) gzwrite(g, data + 1, static_cast<unsigned>(size - 1));
        gzclose(g);
    } else {
        fuzz_write_file("game.kqm", data + 1, size - 1);
    }
    init_world();
    if (read_compiled_file("game.kqm") == 0) fuzz_touch_world();
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_advfile(data, size);
}
#endif
