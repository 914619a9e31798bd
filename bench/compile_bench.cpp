/*
** The source compiler's speed on a source at the tables' limits (32767 verbs,
** 32767 nouns and 32767 action lines of 16 slots naming them) and on a typical
** source of about 200 kB, compiled in-process from a file; and the compiled file
** of each written and read back.
*/
#include "scratch.h"
#include "source_text.h"

#include "advfile/advfile.h"
#include "compiler/compiler.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

static std::string folder() { return bench_folder("compile-bench"); }

static std::string write_source(const char *name, const std::string &text)
{
    std::string path = folder() + name;
    FILE *f = fopen(path.c_str(), "wb");
    // fclose is checked as well as fwrite, because buffered bytes may reach the disk only when the
    // file is closed.
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) abort();
    return path;
}

// Writes MAX_ENTRIES words under one header, forty to a numbered entry. With 32767 words that
// gives 820 entries, the last holding the remaining 7.
static void word_section(std::string &s, const char *header, char first)
{
    s += header;
    for (int i = 0; i < MAX_ENTRIES; i += 40) {
        add(s, "#%d", i / 40 + 1);
        for (int j = i; j < i + 40 && j < MAX_ENTRIES; j++) add(s, ",%s", word(first, j).c_str());
        s += "\n";
    }
}

static std::string limit_source()
{
    std::string s;
    word_section(s, "[Verbs]\n", 'v');
    word_section(s, "[Nouns]\n", 'n');
    s += "[Actions]\n";
    // The eight keywords are used in turn across the slots of a line, so sixteen slots run through
    // them twice.
    static const char *slots[] = {"verb", "noun", "noun2", "noun3", "anynoun", "noun", "verb", "noun"};
    for (int i = 0; i < MAX_ENTRIES; i++) {
        s += "if";
        for (int k = 0; k < SCRIPT_SLOTS; k++) {
            const char *kw = slots[k % 8];
            add(s, " %s %s", kw,
                word(kw[0] == 'v' ? 'v' : 'n', (i * 7 + k * 131) % MAX_ENTRIES).c_str());
        }
        s += "\n";
    }
    return s;
}

/* A plausible adventure: settings, texts of several lines, vocabulary and scripts. */
static std::string typical_source()
{
    std::string s = "[System]\nTitle=The Benchmark Caves\nStartLocation=1\nMaxItems=6\n"
                    "Prompt=What now?\nImagePath=pics/\nStatusLine=Score %score%\n";
    s += "[Sysmsg]\n";
    for (int i = 1; i < 32; i++) add(s, "#%d,System message number %d.\n", i, i);
    s += "[Directions]\n#1,north\n#2,south\n#3,east\n#4,west\n#5,up\n#6,down\n";
    s += "[Vars]\nscore,turns,lamp_oil,door_open,rope_tied,troll_awake\n";
    s += "[Verbs]\n";
    // The two spellings of a verb start with different letters, so they can share the index i.
    for (int i = 1; i <= 150; i++) add(s, "#%d,%s,%s\n", i, word('v', i).c_str(), word('w', i).c_str());
    s += "[Nouns]\n";
    for (int i = 1; i <= 300; i++) add(s, "#%d,%s\n", i, word('n', i).c_str());
    s += "[Locations]\n";
    for (int i = 1; i <= 250; i++) {
        // The exits join the caves in a ring, next and then previous. Cave 250 leads on to 1, and
        // cave 1 leads back to (1 + 248) % 250 + 1 = 250.
        add(s, "#%d,Cave %d,cave%d.png,0,%d,%d,0,0\n", i, i, i % 20, i % 250 + 1, (i + 248) % 250 + 1);
        s += "The walls of this cave are damp and covered with pale moss that glows faintly.\n"
             "A narrow passage winds away into the dark, and water drips somewhere nearby.\n"
             "You hear the distant echo of your own footsteps.\n";
    }
    s += "[Objects]\n";
    for (int i = 1; i <= 200; i++) {
        add(s, "#%d,a curious thing %d,%d,1,%s\n", i, i, i % 250 + 1, word('n', i).c_str());
        s += "It looks old and worn, but still useful for something.\n";
    }
    s += "[Messages]\n";
    for (int i = 1; i <= 400; i++)
        add(s, "#%d,Something happens here, number %d, and you notice it.\n", i, i);
    s += "[Events]\n";
    for (int i = 1; i <= 300; i++)
        add(s, "if at %d not carried %d gt turns 5\nthen {\nmessage %d\nadd score 1\n}\n", i % 250 + 1,
            i % 200 + 1, i);
    s += "[Actions]\n";
    // Each remainder plus one stays within the numbers declared above, so every line names
    // existing words, objects and messages. Verb and noun pairs repeat after 300 lines, so each
    // pair occurs five times.
    for (int i = 1; i <= 1500; i++)
        add(s, "if verb %s noun %s present %d\ndo {\nget %d message %d\nset door_open 0\n}\n",
            word('v', i % 150 + 1).c_str(), word('n', i % 300 + 1).c_str(), i % 200 + 1, i % 200 + 1,
            i % 400 + 1);
    return s;
}

// Compiles from a clean world and compiler state, both reset before the source is read. The result
// stays in the global world, where the callers write it out or read its counts. It needs the pool,
// which source() allocates, so callers fetch their path from there first.
static void compile_or_die(const std::string &path)
{
    init_world();
    reset_compiler_state();
    FILE *f = fopen(path.c_str(), "r");
    if (!f) abort();
    int r = read_source(f, path.c_str());
    fclose(f);
    if (r != 0) abort();
}

// Index 0 is the limit source and 1 the typical one, matching the benchmarks' "typical" argument.
// Each is generated and written on its first request only, and the static array keeps the returned
// reference valid afterwards.
static const std::string &source(int which)
{
    static std::string paths[2];
    if (paths[which].empty()) {
        if (!pool && pool_alloc() < 0) abort();
        paths[which] = which ? write_source("typical.adv", typical_source())
                             : write_source("limit.adv", limit_source());
    }
    return paths[which];
}

static void BM_Compile(benchmark::State &state)
{
    // Fetching the path before the loop keeps generating and writing the source out of the timing.
    const std::string &path = source(static_cast<int>(state.range(0)));
    for (auto _ : state) compile_or_die(path);
    FILE *f = fopen(path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    // Seeking to the end makes ftell give the file's size, so the rate reported is in bytes of
    // source text.
    state.SetBytesProcessed(state.iterations() * ftell(f));
    fclose(f);
    state.counters["actions"] = world.actions.count;
    state.counters["pool"] = pool_next;
}
BENCHMARK(BM_Compile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->ArgName("typical");

static void BM_WriteCompiled(benchmark::State &state)
{
    const std::string &path = source(static_cast<int>(state.range(0)));
    // One untimed compile fills the world, and the loop then writes that same world again and
    // again.
    compile_or_die(path);
    std::string out = path + ".kqm";
    for (auto _ : state)
        if (write_compiled_file(out.c_str()) != 0) abort();
}
BENCHMARK(BM_WriteCompiled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->ArgName("typical");

static void BM_ReadCompiled(benchmark::State &state)
{
    const std::string &path = source(static_cast<int>(state.range(0)));
    compile_or_die(path);
    std::string out = path + ".kqm";
    // The file is written here, so this benchmark does not depend on BM_WriteCompiled having run
    // under a command-line filter.
    if (write_compiled_file(out.c_str()) != 0) abort();
    for (auto _ : state) {
        init_world();
        if (read_compiled_file(out.c_str()) != 0) abort();
    }
}
BENCHMARK(BM_ReadCompiled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->ArgName("typical");
