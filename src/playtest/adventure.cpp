/*
** The adventure under test: compiled from its source with the compiler's trace,
** so that every script line is known by its file and line, or read from its
** compiled file when there is no source (script lines are then known by number).
*/
#include "playtest.h"

#include "advfile/advfile.h"
#include "base/files.h"
#include "compiler/compiler.h"
#include "compiler/trace.h"
#include "world/world.h"

#include <cstring>

// 1 while the trace begun by adventure_load is open. It stays open after loading, and
// adventure_unload ends it once the walk trace is released. It stays 0 for an adventure read from
// its compiled file, so trace_end is then skipped.
static int traced = 0;

int adventure_load(const char *name)
{
    if (pool_alloc() < 0) {
        fprintf(stderr, "kqm-test: no memory for the adventure\n");
        return -1;
    }
    init_world();
    // The name counts up to its first dot, so "cave" and "cave.adv" both give cave.adv and
    // cave.kqm.
    size_t len = strcspn(name, ".");
    if (len >= sizeof world.adventure_name) len = sizeof world.adventure_name - 1;
    memcpy(world.adventure_name, name, len);
    world.adventure_name[len] = '\0';
    std::string source = std::string(world.adventure_name) + ".adv";
    std::string compiled = std::string(world.adventure_name) + ".kqm";
    FILE *f = open_regular(source.c_str(), "rb");
    if (!f) {
        // The compiled file is tried when the source cannot be opened; a source that opens but has
        // errors fails the load instead.
        if (read_compiled_file(compiled.c_str()) == 0) return 0;
        fprintf(stderr, "kqm-test: neither %s nor %s can be read\n", source.c_str(), compiled.c_str());
        return -1;
    }
    trace_begin(0);
    traced = 1;
    int status = read_source(f, source.c_str());
    fclose(f);
    fflush(stdout);
    if (status < 0) {
        fprintf(stderr, "kqm-test: %s has errors\n", source.c_str());
        return -1;
    }
    for (int i = 0; i < compile_trace.line_count; i++) {
        const TraceLine &l = compile_trace.lines[i];
        if (l.list != 'e' && l.list != 'a') continue;
        walk_trace_place(l.list, l.script_index, trace_text(compile_trace.files[l.file].name), l.number,
                         trace_text(l.raw));
    }
    return 0;
}

void adventure_unload(void)
{
    walk_trace_release();
    if (traced) trace_end();
    traced = 0;
    free_world();
    pool_free();
}

// Sets up and frees the same global world that adventure_load fills, so it must not be called
// while an adventure is loaded.
void adventure_inputs(const char *name, std::vector<std::string> *files)
{
    std::string source = std::string(name).substr(0, strcspn(name, ".")) + ".adv";
    files->push_back(source);
    FILE *f = open_regular(source.c_str(), "rb");
    if (!f || pool_alloc() < 0) {
        if (f) fclose(f);
        files->push_back(std::string(name).substr(0, strcspn(name, ".")) + ".kqm");
        return;
    }
    init_world();
    trace_begin(1);
    read_source(f, source.c_str());
    fclose(f);
    // Entry 0 is passed over, as the source already heads the list. The names are copied into
    // strings before trace_end.
    for (int i = 1; i < compile_trace.file_count; i++)
        files->push_back(trace_text(compile_trace.files[i].name));
    trace_end();
    free_world();
    pool_free();
}
