/*
** One full turn of play: the event pass, the action pass with the built-in
** command it falls through to, and the location display, on an adventure whose
** event and action lists hold the most lines a list can, and on the demo
** adventure of the README; each without and with the state kept for undo before
** the command (undo:1), as the game loop keeps it.
*/
#include "compiler/compiler.h"
#include "console/console.h"
#include "engine/engine.h"
#include "display/display.h"
#include "play/play.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void fill(ScriptLine *line, int slot, int op, int a, int b)
{
    line->op[slot] = static_cast<int8_t>(op);
    line->arg1[slot] = static_cast<int16_t>(a);
    line->arg2[slot] = static_cast<int16_t>(b);
}

/* Entries whose conditions fail after testing every slot, so the walk reads
   every line and the command falls through to the built-in look. */
void fill_list(ScriptList *list)
{
    for (int i = 0; i < MAX_ENTRIES; i++) {
        int kind = i % 2 == 0 ? KIND_IF : KIND_DO;
        ScriptLine *line = append_script_line(list, static_cast<char>(kind));
        if (kind == KIND_IF) {
            fill(line, 0, COND_PRESENT, 1 + i % 20, 0);
            fill(line, 1, COND_GT, 1, -1);
            fill(line, 2, COND_AT, 1, 0);
            fill(line, 3, COND_VERB, 99, 0);
        } else {
            fill(line, 0, ACT_ADD, 1, 1);
            fill(line, 1, ACT_MESSAGE, 1, 0);
        }
    }
}

void build_large_world()
{
    init_world();
    grow_locations(3);
    for (int l = 0; l <= 3; l++) {
        world.locations[l].name = pool_append("A room", 0);
        world.locations[l].description = pool_append("A plain room with plain walls.", 0);
        world.locations[l].initial_exits[0] = static_cast<int16_t>((l + 1) % 4);
    }
    grow_objects(20);
    for (int o = 1; o <= 20; o++) {
        world.objects[o].name = pool_append("thing", 0);
        world.objects[o].initial_place = static_cast<int16_t>(o % 4);
    }
    world.sysmsgs[11] = pool_append("You see:", 0);
    world.sysmsgs[19] = pool_append("Exits:", 0);
    world.directions[0] = pool_append("north", 0);
    append_word(&world.vars, "^foobar^", 0);
    append_word(&world.vars, "score", 0);
    fill_list(&world.events);
    fill_list(&world.actions);
    world.current_location = 1;
}

void turn(int verb, int noun, int keep_undo)
{
    if (keep_undo) undo_push();
    run_events(0);
    run_actions(verb, noun, 0, 0);
    describe_location(world.current_location, 1);
}

void open_once()
{
    static int opened = 0;
    if (!pool) pool_alloc();
    if (!opened) {
        open_screen();
        opened = 1;
    }
}

void BM_TurnLargestLists(benchmark::State &state)
{
    open_once();
    build_large_world();
    undo_clear();
    for (auto _ : state) turn(12, 0, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_TurnLargestLists)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond);

void BM_TurnExample(benchmark::State &state)
{
    open_once();
    init_world();
    reset_compiler_state();
    const char *path = KQM_SOURCE_DIR "/examples/first/first.adv";
    FILE *f = fopen(path, "r");
    if (!f || read_source(f, path) < 0) {
        if (f) fclose(f);
        state.SkipWithError("the example adventure cannot be compiled");
        return;
    }
    fclose(f);
    world.current_location = world.settings.start_location;
    int rub = find_verb("rub"), lamp = find_noun("lamp");
    undo_clear();
    for (auto _ : state) turn(rub, lamp, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_TurnExample)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMicrosecond);

} // namespace
