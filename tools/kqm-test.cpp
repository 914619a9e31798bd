/*
** kqm-test: plays an adventure's walkthrough tests and says what failed and why.
**
**   kqm-test [options] [NAME] FILE.test...
**
** Run in the adventure's folder, like kqm.  NAME is the adventure (NAME.adv, or
** NAME.kqm without a source); without it, the one .adv file in the folder.
** Options: --seed=N (the random numbers, 1 unless given), --trace (every
** command's walk, not only a failing one's), --update (the dialogue each command
** showed becomes the test's expectation), --junit=FILE (a report for CI),
** --watch (run again whenever a file changes; --watch=N stops after N runs).
** Exit status: 0 all passed, 1 a test failed, 2 a test could not be run.
*/
#include "base/output.h"
#include "playtest/playtest.h"

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static int usage(void)
{
    fprintf(stderr, "usage: kqm-test [--seed=N] [--trace] [--update] [--junit=FILE] [--watch[=RUNS]]\n"
                    "                [NAME] FILE.test...\n"
                    "plays the tests against NAME.adv in the current folder (without NAME: the one\n"
                    ".adv there); exit status 0 all passed, 1 a test failed, 2 a test could not run\n");
    return 2;
}

static int ends_with(const char *s, const char *tail)
{
    size_t a = strlen(s), b = strlen(tail);
    return a >= b && strcmp(s + a - b, tail) == 0;
}

/* The one adventure source in the current folder, or empty. */
static std::string only_adventure(void)
{
    DIR *d = opendir(".");
    if (!d) return "";
    std::string found;
    int count = 0;
    while (struct dirent *e = readdir(d)) {
        if (!ends_with(e->d_name, ".adv")) continue;
        found = std::string(e->d_name).substr(0, strlen(e->d_name) - 4);
        count++;
    }
    closedir(d);
    return count == 1 ? found : "";
}

static int run(int argc, char **argv)
{
    TestOptions options{1, 0};
    int update = 0, watch = 0, watch_runs = 0;
    const char *junit = nullptr;
    std::string name;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strncmp(a, "--seed=", 7) == 0) {
            char *end;
            unsigned long v = strtoul(a + 7, &end, 10);
            if (*end || end == a + 7) return usage();
            options.seed = static_cast<unsigned>(v);
        } else if (strcmp(a, "--trace") == 0) {
            options.trace = 1;
        } else if (strcmp(a, "--update") == 0) {
            update = 1;
        } else if (strncmp(a, "--junit=", 8) == 0 && a[8]) {
            junit = a + 8;
        } else if (strcmp(a, "--watch") == 0) {
            watch = 1;
        } else if (strncmp(a, "--watch=", 8) == 0) {
            watch = 1;
            watch_runs = atoi(a + 8);
            if (watch_runs < 1) return usage();
        } else if (a[0] == '-') {
            return usage();
        } else if (ends_with(a, ".test")) {
            paths.push_back(a);
        } else if (name.empty()) {
            name = a;
        } else {
            return usage();
        }
    }
    if (paths.empty()) return usage();
    if (name.empty()) name = only_adventure();
    if (name.empty()) {
        fprintf(stderr, "kqm-test: name the adventure: the folder holds no single .adv file\n");
        return 2;
    }
    if (watch && update) {
        fprintf(stderr, "kqm-test: --watch and --update do not go together\n");
        return 2;
    }
    if (watch) return watch_loop(argc, argv, name.c_str(), paths, watch_runs);

    if (adventure_load(name.c_str()) < 0) return 2;
    std::vector<TestFile> tests;
    std::vector<TestResult> results;
    std::vector<double> seconds;
    int failed = 0, cannot = 0;
    for (const std::string &p : paths) {
        TestFile t;
        std::string error;
        if (test_read(p.c_str(), &t, &error) < 0) {
            printf("%s\n", printable_utf8(error).c_str());
            cannot++;
            continue;
        }
        TestResult r;
        auto start = std::chrono::steady_clock::now();
        test_run(&t, &options, &r);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        report_test(stdout, &t, &r, options.trace);
        if (update && !r.stopped.empty()) {
            /* The commands after the stop showed nothing: their texts would be lost. */
            printf("%s: not updated, since play stopped before its end\n", printable_utf8(p).c_str());
            cannot++;
        } else if (update) {
            if (test_update(&t, &r, &error) < 0) {
                printf("%s\n", printable_utf8(error).c_str());
                cannot++;
            } else {
                printf("%s: updated with what the game showed\n", printable_utf8(p).c_str());
            }
        }
        failed += r.failures > 0;
        tests.push_back(t);
        results.push_back(r);
        seconds.push_back(took.count());
    }
    size_t total = paths.size();
    printf("kqm-test: %zu test%s, %zu passed, %d failed", total, total == 1 ? "" : "s",
           total - static_cast<size_t>(failed) - static_cast<size_t>(cannot), failed);
    if (cannot) printf(", %d could not run", cannot);
    printf(" (seed %u)\n", options.seed);
    if (junit && junit_write(junit, tests, results, seconds) < 0) {
        fprintf(stderr, "kqm-test: %s cannot be written\n", junit);
        cannot++;
    }
    fflush(stdout);
    adventure_unload();
    if (cannot) return 2;
    if (update) return 0;
    return failed ? 1 : 0;
}

int main(int argc, char **argv)
{
    int status = run(argc, argv);
    return output_kept("kqm-test") ? status : 2;
}
