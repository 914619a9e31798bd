/*
** The demo adventure replayed in one process as kqm-run plays it: 250 moves back
** and forth between the jetty and the boathouse, each showing its location's
** picture; a tour of 500 commands, every other one a move through the eight
** rooms open from the start, the rest looking, listing and asking; and the demo's
** own walkthrough.  The time is per command, so it can be
** set beside one turn of turn_bench.  It plays in a scratch folder that links to
** the demo's files, so its saved games land there.  It links no sink of the text
** stream, as the window has none.
*/
#include "scratch.h"

#include "compiler/compiler.h"
#include "console/console.h"
#include "platform/headless/headless.h"
#include "play/play.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int load_demo()
{
    static int loaded = 0;
    if (loaded) return loaded;
    loaded = -1;
    if (chdir(bench_folder("replay").c_str()) != 0 || pool_alloc() != 0) return loaded;
    for (const char *name : {"demo.adv", "messages.inc", "pics"}) {
        std::string target = std::string(KQM_SOURCE_DIR "/examples/demo/") + name;
        if (symlink(target.c_str(), name) != 0) return loaded;
    }
    init_world();
    reset_compiler_state();
    FILE *f = fopen("demo.adv", "r");
    if (!f) return loaded;
    int status = read_source(f, "demo.adv");
    fclose(f);
    if (status < 0) return loaded;
    snprintf(world.adventure_name, sizeof world.adventure_name, "bench-replay");
    loaded = 1;
    return loaded;
}

/* Plays keys to their end; the number of commands is the number of lines. */
void play(const std::string &keys)
{
    static jmp_buf ended;
    headless_exit_at_end(0);
    headless_set_keys(keys.c_str());
    headless_end_jump(&ended);
    if (setjmp(ended) == 0) game_loop();
    headless_end_jump(nullptr);
}

void replay(benchmark::State &state, const std::string &keys)
{
    if (load_demo() != 1) {
        state.SkipWithError("the demo cannot be compiled");
        return;
    }
    long commands = 0;
    for (char c : keys) commands += c == '\n';
    for (auto _ : state) play(keys);
    state.counters["per_command"] =
        benchmark::Counter(static_cast<double>(commands),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DemoBackAndForth(benchmark::State &state)
{
    std::string keys = "n";
    for (int i = 0; i < 125; i++) keys += "e\nw\n";
    replay(state, keys);
}
BENCHMARK(BM_DemoBackAndForth)->Unit(benchmark::kMillisecond);

void BM_DemoTour(benchmark::State &state)
{
    const char *moves[] = {"n", "w", "w", "e", "e", "n", "e", "w", "n", "s", "s", "s", "e", "w"};
    const char *others[] = {"look", "i", "score", "examine door", "get shovel", "drop shovel", "x"};
    std::string keys = "n";
    for (int i = 0; i < 250; i++) {
        keys += moves[i % 14];
        keys += '\n';
        keys += others[i % 7];
        keys += '\n';
    }
    replay(state, keys);
}
BENCHMARK(BM_DemoTour)->Unit(benchmark::kMillisecond);

void BM_DemoWalkthrough(benchmark::State &state)
{
    std::string keys;
    FILE *f = fopen(KQM_SOURCE_DIR "/examples/demo/walkthrough.keys", "rb");
    if (f) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) keys.append(buffer, n);
        fclose(f);
    }
    replay(state, keys);
}
BENCHMARK(BM_DemoWalkthrough)->Unit(benchmark::kMillisecond);

} // namespace
