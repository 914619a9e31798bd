/*
** --watch: the tests are run again whenever the adventure's source, one of its
** include files or a test file changes, and only what changed in the report is
** printed: new lines as they are, and the failures that went away as fixed.  Each
** run is the program itself without --watch, in a process of its own, so a run
** always starts from a fresh world.  The files are looked at by polling their
** size and modification time a few times a second (at most MAX_WATCHED files),
** and a change is taken once the files have stood still for a moment, so an
** editor's save in several writes makes one run.
*/
#include "playtest.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

extern char **environ;

enum { MAX_WATCHED = 4096, POLL_MS = 100, SETTLE_MS = 150 };

struct Seen {
    int exists;
    long long size, mtime_ns, inode;
};

static Seen look(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Seen{0, 0, 0, 0};
    return Seen{1, static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                static_cast<long long>(st.st_ino)};
}

static int same(const std::vector<Seen> &a, const std::vector<Seen> &b)
{
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].exists != b[i].exists || a[i].size != b[i].size || a[i].mtime_ns != b[i].mtime_ns
            || a[i].inode != b[i].inode)
            return 0;
    return 1;
}

static std::vector<Seen> look_all(const std::vector<std::string> &files)
{
    std::vector<Seen> out;
    for (const std::string &f : files) out.push_back(look(f));
    return out;
}

/* Runs the program without --watch; its standard output, its status in *status. */
static std::string run_once(int argc, char **argv, int *status)
{
    std::vector<char *> args;
    char self[] = "/proc/self/exe";
    args.push_back(argv[0]);
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "--watch", 7) != 0) args.push_back(argv[i]);
    args.push_back(nullptr);
    int pipe_fd[2];
    *status = 2;
    if (pipe(pipe_fd) != 0) return "kqm-test: no pipe for the run\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
    pid_t pid;
    int failed = posix_spawn(&pid, self, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fd[1]);
    std::string out;
    if (failed == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipe_fd[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        int st;
        if (waitpid(pid, &st, 0) == pid && WIFEXITED(st)) *status = WEXITSTATUS(st);
    } else {
        out = "kqm-test: the run cannot be started\n";
    }
    close(pipe_fd[0]);
    return out;
}

static std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

/* A failure's first line: FILE.test:LINE: ... */
static int failure_head(const std::string &line)
{
    size_t t = line.find(".test:");
    return t != std::string::npos && line[0] != ' ';
}

int watch_loop(int argc, char **argv, const char *name, const std::vector<std::string> &tests,
               int max_runs)
{
    std::vector<std::string> before;
    int status = 2;
    for (int run = 1;; run++) {
        std::string out = run_once(argc, argv, &status);
        std::vector<std::string> now = lines_of(out);
        if (run == 1) {
            fputs(out.c_str(), stdout);
        } else {
            std::set<std::string> old(before.begin(), before.end()), fresh(now.begin(), now.end());
            int told = 0;
            for (const std::string &l : now)
                if (!old.count(l)) {
                    puts(l.c_str());
                    told = 1;
                }
            for (const std::string &l : before)
                if (failure_head(l) && !fresh.count(l)) {
                    printf("fixed: %s\n", l.c_str());
                    told = 1;
                }
            if (!told) puts("kqm-test: no change in the results");
        }
        before = now;
        fflush(stdout);
        if (max_runs > 0 && run >= max_runs) return status;

        std::vector<std::string> files;
        adventure_inputs(name, &files);
        for (const std::string &t : tests) test_inputs(t.c_str(), &files);
        if (files.size() > MAX_WATCHED) files.resize(MAX_WATCHED);
        std::vector<Seen> seen = look_all(files);
        for (;;) {
            usleep(POLL_MS * 1000);
            std::vector<Seen> again = look_all(files);
            if (same(seen, again)) continue;
            /* Wait until the files stand still. */
            for (;;) {
                usleep(SETTLE_MS * 1000);
                std::vector<Seen> settled = look_all(files);
                if (same(again, settled)) break;
                again = settled;
            }
            break;
        }
        printf("kqm-test: a file changed; run %d\n", run + 1);
    }
}
