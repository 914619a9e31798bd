/*
** Peak memory of the largest adventure the program accepts: every table at its
** 32767 entries (locations and objects to the highest number, 32767 shows, verbs,
** nouns, variables, event and action lines) and the text pool filled to its end,
** compiled from source, written, and read back from the compiled file.  The
** counters report the process's peak resident size after each step; the tables
** never grow past their limits, so the figure is the bound for any input.
*/
#include "scratch.h"

#include "advfile/advfile.h"
#include "compiler/compiler.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

static long peak_kb(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

static std::string largest_source(void)
{
    std::string s = "[Locations]\n";
    char buf[256];
    for (int i = 0; i <= 32766; i++) {
        snprintf(buf, sizeof buf, "#%d,L%d,p,0,1,2,3,4,5,6,7,8,9,10\n", i, i);
        s += buf;
    }
    s += "[Objects]\n";
    for (int i = 1; i <= 32766; i++) {
        snprintf(buf, sizeof buf, "#%d,o,%d,7\n", i, i);
        s += buf;
    }
    s += "[Shows]\n#32767,x\n[Messages]\n#32766,m\n[Verbs]\n";
    for (int i = 1; i <= 32767; i++) {
        snprintf(buf, sizeof buf, "#%d,v%d\n", i % 32766 + 1, i);
        s += buf;
    }
    s += "[Nouns]\n";
    for (int i = 1; i <= 32767; i++) {
        snprintf(buf, sizeof buf, "#%d,n%d\n", i % 32766 + 1, i);
        s += buf;
    }
    s += "[Vars]\n";
    for (int i = 1; i < 32767; i++) {
        snprintf(buf, sizeof buf, "x%d\n", i);
        s += buf;
    }
    /* Fill what is left of the pool with long message lines. */
    s += "[Messages]\n";
    std::string filler(400, 'z');
    for (int i = 1; i <= 1000; i++) {
        snprintf(buf, sizeof buf, "#%d,", i);
        s += buf + filler + "\n";
    }
    for (const char *list : {"[Events]\n", "[Actions]\n"}) {
        s += list;
        for (int i = 0; i < 32767; i++)
            s += "if verb v1 noun n1 at 1 carried 2 worn 3 here 4 present 5 gt x1 6\n";
    }
    return s;
}

static void BM_LargestAdventure(benchmark::State &state)
{
    if (chdir(bench_folder("memory-bench").c_str()) != 0) abort();
    std::string text = largest_source();
    FILE *f = fopen("big.adv", "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) abort();
    text.clear();
    text.shrink_to_fit();
    if (!pool && pool_alloc() != 0) abort();
    long before = peak_kb();
    long compiled = 0, written = 0, loaded = 0;
    for (auto _ : state) {
        init_world();
        reset_compiler_state();
        FILE *src = fopen("big.adv", "r");
        read_source(src, "big.adv");
        fclose(src);
        compiled = peak_kb();
        if (write_compiled_file("big.kqm") != 0) abort();
        written = peak_kb();
        init_world();
        if (read_compiled_file("big.kqm") != 0) abort();
        loaded = peak_kb();
    }
    state.counters["start_kb"] = static_cast<double>(before);
    state.counters["compiled_kb"] = static_cast<double>(compiled);
    state.counters["written_kb"] = static_cast<double>(written);
    state.counters["loaded_kb"] = static_cast<double>(loaded);
    state.counters["pool_bytes"] = pool_next;
    state.counters["locations"] = world.last_location + 1;
    state.counters["actions"] = world.actions.count;
}
BENCHMARK(BM_LargestAdventure)->Unit(benchmark::kMillisecond)->Iterations(1);
