/*
** The state kept for undo before every command: the time to take it and the bytes
** it holds, on the demo adventure and on the largest tables the program accepts
** (32767 locations, objects and variables).  Between two records one object moves,
** as in a typical command; the last case changes every variable, the worst a
** command can do.  Counters: `record` is the saved-game record's size, `store` the
** undo store's memory once it holds its 100 levels.
*/
#include "compiler/compiler.h"
#include "play/play.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

void load_demo(benchmark::State &state)
{
    if (!pool) pool_alloc();
    init_world();
    reset_compiler_state();
    /* The demo includes its messages by a path relative to its folder. */
    if (chdir(KQM_SOURCE_DIR "/examples/demo") != 0) {
        state.SkipWithError("no demo folder");
        return;
    }
    FILE *f = fopen("demo.adv", "r");
    if (!f || read_source(f, "demo.adv") < 0) state.SkipWithError("the demo cannot be compiled");
    if (f) fclose(f);
}

void build_largest(void)
{
    if (!pool) pool_alloc();
    init_world();
    grow_locations(MAX_ENTRIES - 1);
    grow_objects(MAX_ENTRIES - 1);
    append_word(&world.vars, "^foobar^", 0);
    char name[16];
    for (int v = 1; v < MAX_ENTRIES; v++) {
        snprintf(name, sizeof name, "x%d", v);
        append_word(&world.vars, name, 0);
    }
}

size_t record_size(void) { return state_size(); }

/* Pushes records, changing the world between them as `change` says. */
template <typename F>
void measure(benchmark::State &state, F change)
{
    undo_clear();
    int turn = 0;
    for (auto _ : state) {
        change(turn++);
        undo_push();
    }
    for (int i = 0; i < UNDO_LEVELS; i++) {
        change(turn++);
        undo_push();
    }
    state.counters["record"] = static_cast<double>(record_size());
    state.counters["store"] = static_cast<double>(undo_bytes());
}

void move_an_object(int turn)
{
    int o = 1 + turn % (world.last_object > 0 ? world.last_object : 1);
    if (o <= world.last_object) world.objects[o].current_place = static_cast<int16_t>(turn % 5);
    world.current_location = static_cast<int16_t>(turn % 3);
}

void BM_UndoRecordDemo(benchmark::State &state)
{
    load_demo(state);
    measure(state, move_an_object);
}
BENCHMARK(BM_UndoRecordDemo)->Unit(benchmark::kMicrosecond);

void BM_UndoRecordLargest(benchmark::State &state)
{
    build_largest();
    measure(state, move_an_object);
}
BENCHMARK(BM_UndoRecordLargest)->Unit(benchmark::kMicrosecond);

void BM_UndoRecordLargestEveryVariableChanged(benchmark::State &state)
{
    build_largest();
    measure(state, [](int turn) {
        for (int v = 0; v < world.vars.count; v++)
            world.vars.rows[v].value = static_cast<int16_t>(turn + v);
    });
}
BENCHMARK(BM_UndoRecordLargestEveryVariableChanged)->Unit(benchmark::kMicrosecond);

void BM_UndoTakeBackLargest(benchmark::State &state)
{
    build_largest();
    undo_clear();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (undo_levels() < 2) {
            move_an_object(turn++);
            undo_push();
        }
        state.ResumeTiming();
        undo_pop();
    }
}
BENCHMARK(BM_UndoTakeBackLargest)->Unit(benchmark::kMicrosecond);

} // namespace
