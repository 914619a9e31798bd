/*
** Fuzz target: the checker and the map on a hostile source and up to three
** included files (see fuzz_write_sources): every check runs, the findings are
** printed, and the map is written, as kqm-check and kqm-map do.  The checker
** loads into a pool of its own, so the scratch folder's pool is put aside meanwhile.
*/
#include "scratch.h"

#include "check/check.h"
#include "check/map.h"
#include "world/world.h"

#include <cstdio>

int fuzz_check(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write_sources(data, size);
    char *kept = pool;
    pool = nullptr;
    fuzz_quiet_begin();
    char path[300];
    if (check_run("main", path, sizeof path) == 0) {
        check_print();
        write_map(stdout);
    }
    check_unload();
    fuzz_quiet_end();
    pool = kept;
    init_world();
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_check(data, size);
}
#endif
