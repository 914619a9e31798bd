/*
** Writing and reading a large compiled adventure: thousands of records in every
** table and a well-filled text pool, through the gzip stream both ways.
*/
#include "scratch.h"

#include "advfile/advfile.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string bench_path() { return bench_folder("bench") + "big.kqm"; }

void build_large_world()
{
    // The pool is allocated by whichever benchmark runs first and shared after that, while the
    // world is set up afresh on every call.
    if (!pool && pool_alloc() != 0) abort();
    init_world();
    char text[96];
    grow_locations(3000);
    // The bound is inclusive, so rooms 0 to 3000 are filled and number 3000 must be a valid index
    // after the call above.
    for (int i = 0; i <= 3000; i++) {
        snprintf(text, sizeof text, "Room %d, where the walls are grey and the floor is bare.", i);
        world.locations[i].name = pool_append(text, 0);
        world.locations[i].description = pool_append(text, 0);
        // Each room gets one exit, in a slot that moves round with its number. Room 2999 leads to
        // 0 and room 3000 to 1.
        world.locations[i].initial_exits[i % EXIT_COUNT] = static_cast<int16_t>((i + 1) % 3000);
    }
    grow_objects(2000);
    for (int i = 1; i <= 2000; i++) {
        snprintf(text, sizeof text, "thing %d", i);
        world.objects[i].name = pool_append(text, 0);
        world.objects[i].initial_place = static_cast<int16_t>(i % 3000);
    }
    for (int i = 0; i < 3000; i++) {
        snprintf(text, sizeof text, "w%d", i);
        append_word(&world.verbs, text, static_cast<int16_t>(i + 1));
        append_word(&world.nouns, text, static_cast<int16_t>(i + 1));
    }
    for (int i = 0; i < 8000; i++) {
        // Odd i goes to the events and even i to the actions, 4000 lines each. The same i % 3 test
        // picks kind and opcode, so they agree: i = 3 makes an event IF line testing COND_AT with
        // 3.
        ScriptLine *l =
            append_script_line(i % 2 ? &world.events : &world.actions, i % 3 ? KIND_DO : KIND_IF);
        l->op[0] = static_cast<int8_t>(i % 3 ? ACT_MESSAGE : static_cast<int>(COND_AT));
        l->arg1[0] = static_cast<int16_t>(i);
    }
}

void BM_WriteCompiledFile(benchmark::State &state)
{
    build_large_world();
    std::string path = bench_path();
    for (auto _ : state) {
        if (write_compiled_file(path.c_str()) != 0) state.SkipWithError("write failed");
    }
    state.counters["pool_bytes"] = pool_next;
}
BENCHMARK(BM_WriteCompiledFile)->Unit(benchmark::kMillisecond);

void BM_ReadCompiledFile(benchmark::State &state)
{
    build_large_world();
    std::string path = bench_path();
    if (write_compiled_file(path.c_str()) != 0) state.SkipWithError("write failed");
    for (auto _ : state) {
        // Resetting the world is part of the timed work, so each read starts from the same state.
        init_world();
        if (read_compiled_file(path.c_str()) != 0) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadCompiledFile)->Unit(benchmark::kMillisecond);

} // namespace
