/*
** The pane writer's speed: a full dialogue page (seventeen scrolling lines of 99
** characters, one write each), one dialogue line on its own, one dialogue text
** wrapping into 3, 8 or 17 lines (its lines scrolled in together, or, with the
** second argument 0, line by line as every text once was), and a description pane
** filled with twenty wrapped lines of words and a variable.
*/
#include "console/console.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <string>

static void setup(void)
{
    static int done = 0;
    if (done) return;
    pool_alloc();
    init_world();
    append_word(&world.vars, "^foobar^", 0);
    append_word(&world.vars, "score", 42);
    open_screen();
    done = 1;
}

static std::string dialogue_line(void)
{
    std::string s;
    while (s.size() < 99) s += "word ";
    s.resize(99);
    s[98] = '.';
    return s;
}

static void BM_DialoguePage(benchmark::State &state)
{
    setup();
    std::string line = dialogue_line();
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    for (auto _ : state)
        for (int i = 0; i < 17; i++) benchmark::DoNotOptimize(pane_write(line.c_str()));
    state.SetItemsProcessed(state.iterations() * 17);
}
BENCHMARK(BM_DialoguePage)->Unit(benchmark::kMicrosecond);

static void BM_DialogueLine(benchmark::State &state)
{
    setup();
    std::string line = dialogue_line();
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    for (auto _ : state) benchmark::DoNotOptimize(pane_write(line.c_str()));
}
BENCHMARK(BM_DialogueLine)->Unit(benchmark::kMicrosecond);

static void BM_DialogueText(benchmark::State &state)
{
    setup();
    std::string text;
    for (int i = 0; i < state.range(0); i++) text += dialogue_line() + " ";
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    batch_scrolls = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(pane_write(text.c_str()));
    batch_scrolls = 1;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DialogueText)
    ->ArgsProduct({{3, 8, 17}, {1, 0}})
    ->ArgNames({"lines", "together"})
    ->Unit(benchmark::kMicrosecond);

static void BM_DescriptionPane(benchmark::State &state)
{
    setup();
    std::string text;
    while (text.size() < 20 * 51 - 60) text += "The wind carries %score% grains of sand. ";
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    for (auto _ : state) benchmark::DoNotOptimize(pane_write(text.c_str()));
}
BENCHMARK(BM_DescriptionPane)->Unit(benchmark::kMicrosecond);
