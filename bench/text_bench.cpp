/*
** A turn of play as kqm-text plays it: the event pass, the action pass and the
** location display, alone and with the command typed through the line editor
** (each key echoed), on the example adventure of the README.  The same source is
** built twice: text_bench on the terminal backend with the terminal's sink,
** text_bench_headless on the headless one with no sink, so the two differ only in
** what the terminal adds.  The terminal's output goes to /dev/null while it runs.
*/
#include "compiler/compiler.h"
#include "console/console.h"
#include "engine/engine.h"
#include "platform/keystream.h"
#include "display/display.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

/* Standard output pointed at /dev/null until the value goes. */
struct Silenced {
    int saved;
    Silenced()
    {
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~Silenced()
    {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
};

int load_example()
{
    static int opened = 0;
    if (!pool) pool_alloc();
    if (!opened) {
        /* Keys come from the benchmark, never from a terminal. */
        if (!freopen("/dev/null", "r", stdin)) return -1;
        Silenced quiet;
        open_screen();
        opened = 1;
    }
    init_world();
    reset_compiler_state();
    const char *path = KQM_SOURCE_DIR "/examples/first/first.adv";
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    int r = read_source(f, path);
    fclose(f);
    world.current_location = world.settings.start_location;
    return r < 0 ? -1 : 0;
}

void turn(int verb, int noun)
{
    run_events(0);
    run_actions(verb, noun, 0, 0);
    describe_location(world.current_location, 1);
}

void BM_Turn(benchmark::State &state)
{
    if (load_example() != 0) {
        state.SkipWithError("the example adventure cannot be compiled");
        return;
    }
    int rub = find_verb("rub"), lamp = find_noun("lamp");
    Silenced quiet;
    for (auto _ : state) turn(rub, lamp);
}
BENCHMARK(BM_Turn)->Unit(benchmark::kMicrosecond);

void BM_TurnTyped(benchmark::State &state)
{
    if (load_example() != 0) {
        state.SkipWithError("the example adventure cannot be compiled");
        return;
    }
    int rub = find_verb("rub"), lamp = find_noun("lamp");
    static const char keys[] = "rub lamp\n";
    char line[136];
    Silenced quiet;
    for (auto _ : state) {
        turn(rub, lamp);
        key_stream_set(keys, sizeof keys - 1);
        read_command_line(line, 127);
    }
}
BENCHMARK(BM_TurnTyped)->Unit(benchmark::kMicrosecond);

} // namespace
