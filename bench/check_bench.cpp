/*
** The checker's speed beside the compiler's, over sources of about 10 kB, 100 kB,
** 1 MB and the largest the compiler takes (about 6 MB: full verb, noun, event and
** action tables), each with a sprinkling of the mistakes the checks look for, so
** every check has findings to make.  BM_Compile is a plain compile of the same
** file, the figure the checker is measured against.
**
** BM_CheckDemo checks the demo adventure, pictures included.
**
**   check_bench --write-sources DIR    writes the four sources into DIR and stops,
**                                      for comparing the checker's reports
*/
#include "scratch.h"
#include "source_text.h"

#include "check/check.h"
#include "compiler/compiler.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

enum { TEXT_UNITS_MAX = 1400 }; /* the units whose texts still fit the pool */

/* A source of about `target` bytes.  Up to TEXT_UNITS_MAX units each bring a
   location, an object, a message, two verbs and two nouns with the scripts that
   use them; past that, the vocabulary and the script lists grow to their limits. */
static std::string generated_source(size_t target)
{
    std::string s = "[System]\nTitle=The Checker's Caves\nStartLocation=1\nMaxItems=6\n"
                    "Prompt=What now?\nStatusLine=Score %score% turns %turns%\n";
    s += "[Sysmsg]\n";
    for (int i = 1; i < 32; i++) add(s, "#%d,System message %d.\n", i, i);
    s += "[Directions]\n#1,north\n#2,south\n#3,east\n#4,west\n#5,up\n#6,down\n";
    s += "[Vars]\nscore,turns,lamp,door\n";
    int units = static_cast<int>(target / 1100);
    if (units < 4) units = 4;
    if (units > TEXT_UNITS_MAX) units = TEXT_UNITS_MAX;
    s += "[Locations]\n#0,Darkness,,0\nIt is too dark to see.\n";
    for (int i = 1; i <= units; i++) {
        /* Every 50th location leads nowhere; every 97th is cut off from the rest. */
        int next = i % 97 == 0 ? 0 : i % units + 1;
        int back = (i + 1) % 97 == 0 ? 0 : (i + units - 2) % units + 1;
        add(s, "#%d,Cave %d,,%d,%d,%d\n", i, i, i % 13 == 0, i % 50 == 0 ? units + 7 : next, back);
        s += "Damp walls and pale moss; a passage winds on into the dark.\n";
    }
    s += "[Objects]\n";
    for (int i = 1; i <= units; i++) {
        add(s, "#%d,thing %d,%d,0,%s\n", i, i, i % 40 == 0 ? 0 : i % units + 1,
            i % 30 == 0 ? word('q', i).c_str() : word('n', i).c_str());
        s += "It is worn.\n";
    }
    s += "[Verbs]\n";
    int verbs = 2 * units, nouns = 2 * units;
    for (int i = 1; i <= units; i++)
        add(s, "#%d,%s,%s\n", i + 20, word('v', 2 * i).c_str(), word('v', 2 * i + 1).c_str());
    s += "[Nouns]\n";
    for (int i = 1; i <= units; i++)
        add(s, "#%d,%s,%s\n", i, word('n', i).c_str(),
            i % 60 == 0 ? word('n', i - 1).c_str() : word('m', i).c_str());
    s += "[Messages]\n";
    for (int i = 1; i <= units; i++) add(s, "#%d,Something happens, number %d.\n", i, i);
    int events = 0, actions = 0;
    std::string ev = "[Events]\n", ac = "[Actions]\n";
    for (int i = 1; i <= units; i++) {
        add(ev, "if at %d not carried %d gt turns 5\nthen {\nmessage %d\nadd score 1\n}\n", i,
            i % units + 1, i % 7 == 0 ? i : units - i + 1);
        events += 5;
        add(ac, "if verb %s noun %s present %d\ndo {\nget %d message %d\nset door 0\n}\n",
            word('v', 2 * i).c_str(), word('n', i).c_str(), i, i, i % 89 == 0 ? units + 3 : i);
        actions += 5;
        if (i % 45 == 0) {
            add(ac, "if verb %s noun %s carryed %d\n{\nmesage %d\n", word('v', 2 * i + 1).c_str(),
                word('m', i).c_str(), i, i);
            actions += 3;
        }
    }
    /* Past the texts: more words, and scripts of full lines that use them. */
    std::string more_verbs, more_nouns;
    int more = 0;
    while (s.size() + ev.size() + ac.size() + more_verbs.size() + more_nouns.size() < target) {
        int grew = 0;
        if (verbs < MAX_ENTRIES - 2) {
            add(more_verbs, "#%d,%s,%s\n", units + 21 + more, word('v', verbs).c_str(),
                word('v', verbs + 1).c_str());
            verbs += 2;
            grew = 1;
        }
        if (nouns < MAX_ENTRIES - 2) {
            add(more_nouns, "#%d,%s,%s\n", units + 1 + more, word('n', nouns).c_str(),
                word('m', nouns).c_str());
            nouns += 2;
            grew = 1;
        }
        for (int k = 0; k < 6; k++) {
            int v = (more * 7 + k * 131) % verbs, n = (more * 11 + k * 71) % nouns;
            if (actions < MAX_ENTRIES && k % 2 == 0) {
                ac += "if";
                for (int slot = 0; slot < SCRIPT_SLOTS / 2; slot++)
                    add(ac, " verb %s noun %s", word('v', (v + slot) % verbs).c_str(),
                        word('n', (n + slot) % units + 1).c_str());
                ac += "\n";
                actions++;
                grew = 1;
            }
            if (events < MAX_ENTRIES && k % 2 == 1) {
                add(ev, "if at %d eq score %d carried %d noun %s here %d\n", more % units + 1, k,
                    n % units + 1, word('n', n % units + 1).c_str(), v % units + 1);
                events++;
                grew = 1;
            }
        }
        more++;
        if (!grew) break;
    }
    return s + "[Verbs]\n" + more_verbs + "[Nouns]\n" + more_nouns + ev + ac;
}

static const size_t sizes[] = {10000, 100000, 1000000, 6500000};
static const char *const size_names[] = {"10k", "100k", "1m", "largest"};

static std::string folder() { return bench_folder("check-bench"); }

static void write_file(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) abort();
}

/* The source of size index i as NAME.adv in the benchmark's folder; its name. */
static const std::string &source(int i)
{
    static std::string names[4];
    if (names[i].empty()) {
        names[i] = folder() + size_names[i];
        write_file(names[i] + ".adv", generated_source(sizes[i]));
    }
    return names[i];
}

static long long file_size(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    fseek(f, 0, SEEK_END);
    long long n = ftell(f);
    fclose(f);
    return n;
}

static void BM_Compile(benchmark::State &state)
{
    std::string path = source(static_cast<int>(state.range(0))) + ".adv";
    if (!pool && pool_alloc() < 0) abort();
    for (auto _ : state) {
        init_world();
        reset_compiler_state();
        FILE *f = fopen(path.c_str(), "rb");
        if (!f) abort();
        read_source(f, path.c_str());
        fclose(f);
        free_world();
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(BM_Compile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->ArgName("size");

static void BM_Check(benchmark::State &state)
{
    std::string name = source(static_cast<int>(state.range(0)));
    int findings = 0;
    for (auto _ : state) {
        char path[4096];
        if (check_run(name.c_str(), path, sizeof path) < 0) abort();
        findings = check_finding_count();
        check_unload();
    }
    state.SetBytesProcessed(state.iterations() * file_size(name + ".adv"));
    state.counters["findings"] = findings;
}
BENCHMARK(BM_Check)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->ArgName("size");

/* The demo, from its own folder as an author runs it: pictures are read too. */
static void BM_CheckDemo(benchmark::State &state)
{
    if (chdir(KQM_SOURCE_DIR "/examples/demo") != 0) abort();
    for (auto _ : state) {
        char path[4096];
        if (check_run("demo", path, sizeof path) < 0) abort();
        check_unload();
    }
}
BENCHMARK(BM_CheckDemo)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--write-sources") == 0) {
        for (int i = 0; i < 4; i++)
            write_file(std::string(argv[2]) + "/" + size_names[i] + ".adv", generated_source(sizes[i]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
