/*
** Fuzz target: a key stream played against a fixed adventure, as kqm-run plays it.
** Whole games run in this process (see fuzz_play_keys).
*/
#include "fixed_adventure.h"
#include "scratch.h"

int fuzz_keys(const uint8_t *data, size_t size)
{
    fuzz_load_fixed_adventure();
    fuzz_play_keys(reinterpret_cast<const char *>(data), size);
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_keys(data, size); }
#endif
