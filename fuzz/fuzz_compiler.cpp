/*
** Fuzz target: the source compiler, on a source and up to three included files
** (see fuzz_write_sources).
*/
#include "scratch.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstdio>

int fuzz_compiler(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write_sources(data, size);
    init_world();
    reset_compiler_state();
    FILE *f = fopen("main.adv", "r");
    if (f) {
        read_source(f, "main.adv");
        fclose(f);
        fuzz_touch_world();
    }
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_compiler(data, size);
}
#endif
