/*
** Fuzz target: a key stream played against a fixed adventure, as kqm-run plays it.
** Whole games run in this process: when the keys run out the headless backend
** jumps back here instead of ending the program.
*/
#include "fixed_adventure.h"
#include "scratch.h"

#include "play/play.h"
#include "platform/headless/headless.h"

#include <csetjmp>
#include <cstdio>

static jmp_buf keys_ended;

int fuzz_keys(const uint8_t *data, size_t size)
{
    fuzz_load_fixed_adventure();
    headless_exit_at_end(0);
    headless_set_key_bytes(reinterpret_cast<const char *>(data), size);
    headless_end_jump(&keys_ended);
    if (setjmp(keys_ended) == 0) game_loop();
    headless_end_jump(nullptr);
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_keys(data, size);
}
#endif
