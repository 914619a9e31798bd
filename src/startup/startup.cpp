/*
** The program's entry: the options, the adventure's name and its two file paths,
** loading from the source or the compiled file as the run mode decides, then
** writing the compiled file or playing.  Start-up messages go to standard output,
** one line each, or into a message box where the platform shows one.
**
** Names and paths live in 256-byte buffers.  A name whose source or compiled path
** does not fit (a name of more than 251 characters) is treated as not found:
** nothing is opened, and the not-found message shows the paths cut to what the
** buffers hold.
*/
#include "startup.h"

#include "advfile/advfile.h"
#include "compiler/compiler.h"
#include "compiler/trace.h"
#include "engine/engine.h"
#include "base/files.h"
#include "base/printable.h"
#include "platform/platform.h"
#include "play/play.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

enum { PATH_SIZE = 256 };

static const char *const help_lines[] = {
    "K.Q.M., Korvath Quest Maker, v. 2.4",
    "Graphic version",
    "Written by the K.Q.M. developers",
    "Options       -h, --help      : Display this page",
    "              -v, --version   : Display version info",
    "              -d, --debug     : Operate in debug mode",
    "              -c, --compile   : Convert text to binary",
    "              -t, --text      : Force text file",
    "              -b, --binary    : Force binary file",
    "",
    "See documentation for more info.",
};

static const char version_line[] = "K.Q.M. 2.4.0";

enum { MESSAGE_SIZE = 2 * PATH_SIZE + 64 };

/* A message on standard output.  It may name the adventure as the command line
   gave it, whose control bytes a terminal would act on: there they show as \xHH. */
static void say(const char *text)
{
    if (isatty(fileno(stdout))) {
        char shown[4 * MESSAGE_SIZE + 1];
        int len = static_cast<int>(strnlen(text, MESSAGE_SIZE));
        printable_source_text(text, len, shown, sizeof shown);
        puts(shown);
    } else {
        puts(text);
    }
    fflush(stdout);
}

/* A message of the given caption: boxed where the platform can, printed otherwise. */
static void tell(const char *text, const char *caption)
{
    if (!plat_message_box(text, caption)) say(text);
}

static void print_help(void)
{
    for (const char *line : help_lines) say(line);
}

static void print_version(void)
{
    say(version_line);
    plat_message_box(version_line, "K.Q.M.");
}

enum { ARGS_GO_ON = 0, ARGS_DONE = 1 };

int startup_tool_options = 0;

/* The authors' options of the tool programs. */
static int seed_given = 0;
static unsigned seed_value = 0;
static int trace_wanted = 0;
static const char *trace_path = nullptr;

/* 1 when the argument is one of the tool programs' own options (and is taken). */
static int tool_option(const char *a)
{
    if (!startup_tool_options) return 0;
    if (strncmp(a, "--seed=", 7) == 0) {
        char *end;
        unsigned long v = strtoul(a + 7, &end, 10);
        if (end == a + 7 || *end) return 0;
        seed_given = 1;
        seed_value = static_cast<unsigned>(v);
        return 1;
    }
    if (strcmp(a, "--trace") == 0 || (strncmp(a, "--trace=", 8) == 0 && a[8])) {
        trace_wanted = 1;
        trace_path = a[7] == '=' ? a + 8 : nullptr;
        return 1;
    }
    return 0;
}

/* Switches the walk trace on, every script line placed by the compiler's trace;
   -1 when its file cannot be written. */
static int start_walk_trace(void)
{
    FILE *out = stderr;
    if (trace_path && !(out = open_fresh(trace_path))) {
        fprintf(stderr, "kqm: the trace cannot be written to %s\n", trace_path);
        return -1;
    }
    setvbuf(out, nullptr, _IOLBF, 0);
    for (int i = 0; i < compile_trace.line_count; i++) {
        const TraceLine &l = compile_trace.lines[i];
        if (l.list == 'e' || l.list == 'a')
            walk_trace_place(l.list, l.script_index, trace_text(compile_trace.files[l.file].name),
                             l.number, trace_text(l.raw));
    }
    walk_trace_out = out;
    walk_trace.on = 1;
    return 0;
}

/* Examines every argument; ARGS_DONE when help or version ended the run. */
static int examine_arguments(int argc, char **argv, const char **name)
{
    static const struct {
        const char *option;
        char letter;
    } longs[] = {
        {"--debug", 'd'},
        {"--compile", 'c'},
        {"--text", 't'},
        {"--binary", 'b'},
    };
    *name = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        char letters[2] = {0, 0};
        const char *group = letters;
        if (compare_nocase(a, "--help") == 0) {
            letters[0] = 'h';
        } else if (compare_nocase(a, "--version") == 0) {
            letters[0] = 'v';
        } else if (a[0] == '-' && a[1] == '-') {
            if (tool_option(a)) continue;
            for (const auto &l : longs)
                if (compare_nocase(a, l.option) == 0) letters[0] = l.letter;
        } else if (a[0] == '-') {
            group = a + 1;
        } else {
            if (!*name) *name = a;
            continue;
        }
        for (const char *p = group; *p; p++) {
            switch (*p) {
            case 'h': print_help(); return ARGS_DONE;
            case 'v': print_version(); return ARGS_DONE;
            case 'd': world.debug_mode = 1; break;
            case 'c': world.run_mode = RUN_COMPILE; break;
            case 't': world.run_mode = RUN_SOURCE_ONLY; break;
            case 'b': world.run_mode = RUN_COMPILED_ONLY; break;
            default: break;
            }
        }
    }
    return ARGS_GO_ON;
}

/* The program's own file name: after the last '/', else after the last '\'. */
static const char *own_name(const char *path)
{
    if (!path) return "";
    const char *slash = strrchr(path, '/');
    if (slash) return slash + 1;
    const char *back = strrchr(path, '\\');
    return back ? back + 1 : path;
}

/* Forms the adventure name and both paths; 0, or -1 when they do not fit. */
static int form_paths(const char *given, const char *program, char *source, char *compiled)
{
    const char *name = given ? given : own_name(program);
    size_t len = strcspn(name, ".");
    int fits = len < PATH_SIZE;
    if (!fits) len = PATH_SIZE - 1;
    memcpy(world.adventure_name, name, len);
    world.adventure_name[len] = '\0';
    int a = snprintf(source, PATH_SIZE, "%s.adv", world.adventure_name);
    int b = snprintf(compiled, PATH_SIZE, "%s.kqm", world.adventure_name);
    if (a < 0 || a >= PATH_SIZE || b < 0 || b >= PATH_SIZE) fits = 0;
    return fits ? 0 : -1;
}

int kqm_main(int argc, char **argv)
{
    keep_standard_descriptors();
    srand(static_cast<unsigned>(time(nullptr)));
    world.debug_mode = 0;
    world.run_mode = RUN_NORMAL;
    const char *given;
    if (examine_arguments(argc, argv, &given) == ARGS_DONE) return 0;
    if (seed_given) srand(seed_value);

    char source[PATH_SIZE], compiled[PATH_SIZE];
    int fits = form_paths(given, argc > 0 ? argv[0] : nullptr, source, compiled) == 0;
    int mode = world.run_mode;

    if (pool_alloc() < 0) {
        tell("Memory Allocation Error, Cannot Continue!", "Error");
        return -1;
    }
    init_world();

    int load_status = 1;
    int found = 0;
    /* Bytes, like include files, so that a source reads the same on every platform.
       Only a regular file counts as a source: a FIFO or device is not there. */
    FILE *f = (fits && mode != RUN_COMPILED_ONLY) ? open_regular(source, "rb") : nullptr;
    if (f) {
        if (trace_wanted) trace_begin(0);
        load_status = read_source(f, source);
        fclose(f);
        found = 1;
        if (load_status > 0 && mode != RUN_COMPILE) {
            fflush(stdout);
            plat_wait_char();
            load_status = 0;
        }
    } else if (fits && (mode == RUN_NORMAL || mode == RUN_COMPILED_ONLY)
               && read_compiled_file(compiled) == 0) {
        load_status = 0;
        world.debug_mode = 0;
        found = 1;
    }

    if (!found) {
        char text[MESSAGE_SIZE];
        if (mode == RUN_NORMAL)
            snprintf(text, sizeof text, "Cannot find file %s nor file %s!", source, compiled);
        else
            snprintf(text, sizeof text, "File %s not found!",
                     mode == RUN_COMPILED_ONLY ? compiled : source);
        tell(text, "Error");
    }

    /* A source the compiler could not read whole, and a compiled file that could
       not be written, fail the run; an ordinary source with errors does not. */
    int status = found && source_trouble() ? 1 : 0;
    if (load_status == 0) {
        if (mode == RUN_COMPILE) {
            if (write_compiled_file(compiled) == 0) {
                tell("Conversion complete", "K.Q.M.");
            } else {
                char shown[4 * PATH_SIZE + 1];
                printable_source_text(compiled, static_cast<int>(strlen(compiled)), shown, sizeof shown);
                fprintf(stderr, "kqm: %s cannot be written: %s\n", shown, replace_failure());
                status = 1;
            }
        } else if (!trace_wanted || start_walk_trace() == 0) {
            game_loop();
        } else {
            status = 1;
        }
    }
    fflush(stdout);
    if (walk_trace_out && walk_trace_out != stderr) fclose(walk_trace_out);
    walk_trace_out = nullptr;
    walk_trace_release();
    if (trace_wanted) trace_end();
    free_world();
    pool_free();
    return status;
}
