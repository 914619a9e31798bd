// The explorer on the demo: states a second in one process (the work of one
// core), and the same bounded search with more worker processes, to show how it
// grows with them; the bytes the search's tables take per state.
#include "explore/explore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

bool loaded = false;

void load_demo()
{
    if (loaded) return;
    if (chdir(KQM_SOURCE_DIR "/examples/demo") != 0 || explore_load("demo") < 0) abort();
    loaded = true;
}

void search(benchmark::State &state, int jobs, long long states)
{
    load_demo();
    ExploreOptions o;
    explore_default_options(&o);
    o.jobs = jobs;
    o.max_states = states;
    long long found = 0, commands = 0;
    double seconds = 0;
    for (auto _ : state) {
        if (explore_run(&o) < 0) abort();
        found += explore_state_count();
        commands += explore_commands_tried();
        seconds += explore_seconds();
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(found) / seconds);
    state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands) / seconds);
    state.counters["bytes/state"] = benchmark::Counter(static_cast<double>(explore_peak_bytes())
                                                       / static_cast<double>(explore_state_count()));
    explore_free();
}

// One process: what a core does.
void BM_DemoOneCore(benchmark::State &state) { search(state, 1, 20000); }
BENCHMARK(BM_DemoOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first 200000 states of the demo with 1, 2, 4 ... worker processes.
void BM_DemoWorkers(benchmark::State &state) { search(state, static_cast<int>(state.range(0)), 200000); }
BENCHMARK(BM_DemoWorkers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
