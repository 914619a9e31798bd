/*
** kqm-map: a map of the adventure's locations and exits.
**
**   kqm-map NAME             writes NAME.dot (Graphviz DOT)
**   kqm-map NAME OUT.dot     the DOT text to OUT.dot ("-": standard output)
**   kqm-map NAME OUT.svg     a picture, made by Graphviz's dot; OUT.png likewise
**
** Run it in the adventure's folder, as kqm.  The source is read by the compiler as
** kqm reads it; its messages are not shown (kqm-check shows them).  Exit status 0,
** or 1 when the source cannot be read or the output not written.
*/
#include "base/output.h"
#include "base/files.h"
#include "check/check.h"
#include "check/map.h"
#include "compiler/compiler.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char **environ;
#endif

enum { PATH_SIZE = 256 };

static int ends_with(const char *s, const char *tail)
{
    size_t n = strlen(s), m = strlen(tail);
    return n >= m && strcmp(s + n - m, tail) == 0;
}

/* Runs Graphviz's dot with the DOT text on its standard input and its standard
   output on `out`, both descriptors of files we made: dot is given no name to
   open, so a link planted under any name cannot take its output.  No command
   interpreter reads the arguments.  The exit status of dot, or -1 when it could
   not be started. */
static int run_dot(const char *format, int in, int out)
{
    std::string type = std::string("-T") + format;
#ifdef _WIN32
    int saved_in = _dup(0), saved_out = _dup(1);
    if (saved_in < 0 || saved_out < 0 || _dup2(in, 0) != 0 || _dup2(out, 1) != 0) return -1;
    intptr_t status = _spawnlp(_P_WAIT, "dot", "dot", type.c_str(), static_cast<char *>(nullptr));
    _dup2(saved_in, 0);
    _dup2(saved_out, 1);
    _close(saved_in);
    _close(saved_out);
    return status < 0 ? -1 : static_cast<int>(status);
#else
    char *args[] = {const_cast<char *>("dot"), const_cast<char *>(type.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    pid_t child;
    int started = posix_spawn_file_actions_adddup2(&actions, in, 0) == 0
                  && posix_spawn_file_actions_adddup2(&actions, out, 1) == 0
                  && posix_spawnp(&child, "dot", &actions, nullptr, args, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

static int write_dot(const char *path)
{
    if (strcmp(path, "-") == 0) {
        write_map(stdout);
        return fflush(stdout) == 0 ? 0 : -1;
    }
    Replacement r;
    if (replace_open(&r, path) != REPLACE_DONE) return -1;
    write_map(r.file);
    return replace_commit(&r) == REPLACE_DONE ? 0 : -1;
}

/* Draws the map with Graphviz into `out` in the given format: the DOT text goes
   through a temporary without a name, and the picture into the temporary that
   replaces `out` only once dot has drawn it whole. */
static int draw(const char *out, const char *format)
{
    FILE *text = tmpfile();
    if (!text) {
        fprintf(stderr, "kqm-map: no temporary file for the DOT text\n");
        return -1;
    }
    write_map(text);
    if (fflush(text) != 0 || ferror(text) || fseek(text, 0, SEEK_SET) != 0) {
        fclose(text);
        fprintf(stderr, "kqm-map: the DOT text cannot be written to a temporary file\n");
        return -1;
    }
    Replacement r;
    if (replace_open(&r, out) != REPLACE_DONE) {
        fclose(text);
        fprintf(stderr, "kqm-map: cannot write %s: %s\n", shown_bytes(out, -1), replace_failure());
        return -1;
    }
    int status = run_dot(format, fileno(text), fileno(r.file));
    fclose(text);
    if (status != 0) {
        replace_abandon(&r);
        fprintf(stderr,
                "kqm-map: Graphviz's dot could not draw %s (is the graphviz package "
                "installed?); kqm-map NAME NAME.dot writes the DOT text alone\n",
                shown_bytes(out, -1));
        return -1;
    }
    if (replace_commit(&r) != REPLACE_DONE) {
        fprintf(stderr, "kqm-map: cannot write %s: %s\n", shown_bytes(out, -1), replace_failure());
        return -1;
    }
    return 0;
}

static int run(int argc, char **argv)
{
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        fprintf(stderr, "usage: kqm-map NAME [OUT.dot|OUT.svg|OUT.png|-]\n");
        return 1;
    }
    char path[PATH_SIZE];
    if (check_load(argv[1], path, sizeof path) < 0) {
        fprintf(stderr, "kqm-map: cannot open %s\n", shown_bytes(path, -1));
        return 1;
    }
    /* A map of part of an adventure would look like the whole: none is drawn. */
    if (source_trouble()) {
        fprintf(stderr, "kqm-map: the source is not read to its end; no map is drawn\n");
        check_unload();
        return 1;
    }
    std::string out = argc == 3 ? argv[2] : std::string(path, strlen(path) - 4) + ".dot";
    int result;
    if (ends_with(out.c_str(), ".svg"))
        result = draw(out.c_str(), "svg");
    else if (ends_with(out.c_str(), ".png"))
        result = draw(out.c_str(), "png");
    else
        result = write_dot(out.c_str());
    if (result < 0 && strcmp(out.c_str(), "-") != 0 && !ends_with(out.c_str(), ".svg")
        && !ends_with(out.c_str(), ".png"))
        fprintf(stderr, "kqm-map: cannot write %s: %s\n", shown_bytes(out.c_str(), -1),
                replace_failure());
    check_unload();
    return result < 0 ? 1 : 0;
}

int main(int argc, char **argv)
{
    int status = run(argc, argv);
    return output_kept("kqm-map") ? status : 1;
}
