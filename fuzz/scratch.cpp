/*
** The scratch folder of the fuzz targets.  Inputs only ever name files inside it.
*/
#include "scratch.h"

#include "compiler/compiler.h"
#include "engine/engine.h"
#include "play/play.h"
#include "platform/headless/headless.h"
#include "world/world.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef KQM_LIBFUZZER
/* What the program prints (compiler messages, the transcript) would only slow the
   fuzzer down and flood its log. */
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!freopen("/dev/null", "w", stdout)) perror("/dev/null");
    return 0;
}
#endif

/* A walk's budget of work, lowered from hours to a fraction of a second, so that a
   loop of random draws ends as quickly as one the runner knows to be endless. */
enum { FUZZ_WALK_STEPS = 100000 };

// mkdtemp overwrites the six X's in place, so this must be a writable array; afterwards it holds
// the real path that remove_scratch deletes.
static char scratch_dir[] = "/tmp/kqm-fuzz-XXXXXX";

/* A run that ends normally leaves nothing behind; one that crashes keeps its
   folder, whose files show what the input wrote. */
static void remove_scratch(void)
{
    std::error_code ec;
    // Steps out of the folder before deleting it. The error code overload keeps a failed removal
    // from throwing during exit.
    if (chdir("/") == 0) std::filesystem::remove_all(scratch_dir, ec);
}

void fuzz_setup(void)
{
    static int done = 0;
    if (done) return;
    done = 1;
    // The limit and the folder are set once per process, so later inputs reuse the same folder and
    // pool.
    walk_step_limit = FUZZ_WALK_STEPS;
    if (!mkdtemp(scratch_dir) || chdir(scratch_dir) != 0) abort();
    atexit(remove_scratch);
    if (pool_alloc() != 0) abort();
    init_world();
}

int fuzz_write_file(const char *name, const uint8_t *data, size_t size)
{
    FILE *f = fopen(name, "wb");
    if (!f) return -1;
    size_t n = fwrite(data, 1, size, f);
    // fclose comes first in the test so the file is closed even after a short write; a failed
    // final flush also counts as failure.
    return (fclose(f) == 0 && n == size) ? 0 : -1;
}

// Only lines with '@' in their first column are changed, byte for byte, so lengths stay the same:
// "@../a.adv" becomes "@.._a.adv".
static void confine_includes(std::string *text)
{
    size_t at = 0;
    while (at < text->size()) {
        size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        if ((*text)[at] == '@')
            for (size_t i = at; i < end; i++)
                if ((*text)[i] == '/' || (*text)[i] == '\\' || (*text)[i] == ':') (*text)[i] = '_';
        at = end + 1;
    }
}

void fuzz_write_sources(const uint8_t *data, size_t size)
{
    static const char *names[] = {"main.adv", "inc1.adv", "inc2.adv", "inc3.adv"};
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; i++) {
        // Once four parts exist, a further 0x1E is ordinary content of the last one. Input "A",
        // 0x1E, "B" gives main.adv "A" and inc1.adv "B".
        if (data[i] == 0x1E && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    for (size_t i = 0; i < 4; i++) {
        if (i < parts.size()) {
            confine_includes(&parts[i]);
            fuzz_write_file(names[i], reinterpret_cast<const uint8_t *>(parts[i].data()),
                            parts[i].size());
        } else {
            // Without this, an include could pick up a file left by an earlier input, and a result
            // would depend on the order of inputs.
            remove(names[i]);
        }
    }
}

// One pair of saved descriptors, so quiet sections cannot nest: a second begin would overwrite the
// real outputs.
static int saved_out = -1, saved_err = -1;

void fuzz_quiet_begin(void)
{
    // Text already buffered must leave before the switch, or it would be lost to /dev/null.
    fflush(stdout);
    fflush(stderr);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0) abort();
    saved_out = dup(1);
    saved_err = dup(2);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
}

void fuzz_quiet_end(void)
{
    // Flushed while still redirected, so leftover tool output does not reach the restored streams.
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
}

void fuzz_compile_clean(const char *name)
{
    init_world();
    reset_compiler_state();
    FILE *f = fopen(name, "rb");
    if (!f || read_source(f, name) != 0) abort();
    fclose(f);
}

static size_t touch(TextRef ref)
{
    const char *t = text_of(ref);
    // strlen walks to the terminating NUL, so the whole text is read and not just its first byte.
    return t ? strlen(t) : 0;
}

size_t fuzz_touch_world(void)
{
    size_t n = 0;
    // Last indexes are inclusive, and -1 marks an empty table, for which the loop does not run.
    for (int i = 0; i <= world.last_location; i++) {
        const LocationRec *l = &world.locations[i];
        n += touch(l->name) + touch(l->picture) + touch(l->description);
    }
    for (int i = 0; i <= world.last_object; i++)
        n += touch(world.objects[i].name) + touch(world.objects[i].examine);
    for (int i = 0; i <= world.last_show; i++)
        n += touch(world.shows[i].text) + touch(world.shows[i].picture);
    for (int i = 0; i <= world.last_message; i++) n += touch(world.messages[i]);
    for (TextRef r : world.sysmsgs) n += touch(r);
    for (TextRef r : world.directions) n += touch(r);
    for (int i = 0; i < world.verbs.count; i++) n += world.verbs.rows[i].value;
    for (int i = 0; i < world.nouns.count; i++) n += world.nouns.rows[i].value;
    for (int i = 0; i < world.vars.count; i++) n += world.vars.rows[i].value;
    for (int i = 0; i < world.events.count; i++) n += world.events.rows[i].kind;
    for (int i = 0; i < world.actions.count; i++) n += world.actions.rows[i].kind;
    return n;
}

void fuzz_play_keys(const char *keys, size_t size)
{
    static jmp_buf keys_ended;
    headless_exit_at_end(0);
    headless_set_key_bytes(keys, size);
    headless_end_jump(&keys_ended);
    // setjmp gives 0 on the direct call, which starts the games; the jump at the end of the keys
    // returns here with a nonzero value and skips game_loop.
    if (setjmp(keys_ended) == 0) game_loop();
    // The saved context is invalid once this function returns, so the backend must not keep it.
    headless_end_jump(nullptr);
}
