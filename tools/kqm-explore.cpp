/*
** kqm-explore: searches every state the adventure can reach, from the start or
** from a saved game, and reports the goal and the shortest way to it, the dead
** ends, what no player can ever reach, how the game can end and how often each
** script line ran.  Run it in the adventure's folder, as kqm.  It writes nothing
** there unless asked to write key files into a folder.
**
** Exit status: 0 when the search ran, 2 when it could not (a bad option, no
** adventure, no memory).
*/
#include "base/output.h"
#include "explore/explore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// run calls this after explore_load and before the goal, the start state and the search are set
// up. The signature must agree with the function's definition, or the program will not link.
void explore_keep_all_vars(int all);

// Prints to standard error and returns, even for --help; the caller chooses the exit status.
static void usage(void)
{
    fprintf(stderr, "usage: kqm-explore [options] NAME\n"
                    "searches every state of NAME.adv (or NAME.kqm) in the current folder\n"
                    "  -j N, --jobs N      worker processes (default: one per core)\n"
                    "  --states N          keep at most N states\n"
                    "  --depth N           follow at most N commands from the start\n"
                    "  --time SECONDS      stop after this long\n"
                    "  --memory MB         stop when the search's tables take this much\n"
                    "  --goal CONDITION    what winning is, as a condition line (eq score 100);\n"
                    "                      default: the highest score any state reaches\n"
                    "  --beam N            carry on only the N states of each layer with the\n"
                    "                      highest score: a win in a game too big to search whole,\n"
                    "                      maybe not the shortest\n"
                    "  --seed N            sample each random test with this seed instead of\n"
                    "                      following both of its outcomes\n"
                    "  --all-vars          tell states apart by every variable, also those no\n"
                    "                      condition reads\n"
                    "  --from-save FILE    start from a saved game (read only)\n"
                    "  --from-test FILE    start where a kqm-test file leaves the game\n"
                    "  --json              the report as JSON\n"
                    "  --coverage          list how often every script line ran\n"
                    "  --keys FOLDER       write the shortest win and each dead end as kqm-run key\n"
                    "                      files into FOLDER\n"
                    "  --tests FOLDER      the same as kqm-test files\n"
                    "  --quiet             no progress line\n");
}

// Reads s as one non-negative number, fractions and exponents included, so "1e6" gives 1000000.
// Returns -1 and leaves *out untouched when s is empty, negative or has anything after the number,
// as in "12x".
static int number(const char *s, double *out)
{
    char *end;
    double v = strtod(s, &end);
    // strtod leaves end at the terminator for an empty string, which *end alone would accept as 0;
    // hence the test of *s.
    if (!*s || *end || v < 0) return -1;
    *out = v;
    return 0;
}

// Turns the arguments into options, loads the adventure, fixes the goal and the start, searches
// and then reports. Returns the exit status. Once explore_load has succeeded, every way out must
// go through explore_unload.
static int run(int argc, char **argv)
{
    ExploreOptions o;
    explore_default_options(&o);
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell the number of cores; one worker is used then.
    o.jobs = cores > 0 ? static_cast<int>(cores) : 1;
    // The progress line is on by default only when standard error is a terminal, so redirected
    // logs stay free of it.
    o.progress = isatty(2);
    const char *name = nullptr, *save = nullptr, *from_test = nullptr, *keys = nullptr, *tests = nullptr;
    int json = 0, coverage = 0, all_vars = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        // Null when the option is the last argument; the branches that need a value test for that.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        double v = 0;
        auto takes = [&](const char *n1, const char *n2) {
            return strcmp(a, n1) == 0 || (n2 && strcmp(a, n2) == 0);
        };
        // Takes the joined form, such as -j8. A bare -j has no third character and falls through
        // to the next branch, which reads its value from the following argument.
        if (strncmp(a, "-j", 2) == 0 && a[2]) {
            if (number(a + 2, &v) < 0) {
                usage();
                return 2;
            }
            // At least one worker is needed, so -j0 becomes 1; a fraction is cut off, so -j2.9
            // becomes 2.
            o.jobs = v < 1 ? 1 : static_cast<int>(v);
        } else if (takes("-j", "--jobs") || takes("--states", nullptr) || takes("--depth", nullptr)
                   || takes("--time", nullptr) || takes("--memory", nullptr) || takes("--seed", nullptr)
                   || takes("--beam", nullptr)) {
            if (!value || number(value, &v) < 0) {
                usage();
                return 2;
            }
            // Steps over the value, or the next round of the loop would take it for the
            // adventure's name.
            i++;
            // Only --time keeps a fraction. --memory is scaled from megabytes to bytes before it
            // is cut to a whole number, so 0.5 becomes 524288.
            if (takes("-j", "--jobs"))
                o.jobs = v < 1 ? 1 : static_cast<int>(v);
            else if (takes("--states", nullptr))
                o.max_states = static_cast<long long>(v);
            else if (takes("--depth", nullptr))
                o.max_depth = static_cast<int>(v);
            else if (takes("--time", nullptr))
                o.max_seconds = v;
            else if (takes("--memory", nullptr))
                o.max_memory = static_cast<long long>(v * 1048576.0);
            else if (takes("--beam", nullptr))
                o.beam = static_cast<long long>(v);
            else {
                // Only --seed is left here. Giving a seed, even 0, also switches the search from
                // following both outcomes of a random test to sampling one.
                o.random_mode = RANDOM_SAMPLED;
                o.seed = static_cast<uint32_t>(v);
            }
        } else if (takes("--goal", nullptr) || takes("--from-save", nullptr) || takes("--keys", nullptr)
                   || takes("--tests", nullptr) || takes("--from-test", nullptr)) {
            // Only the presence of a value is checked here; a goal can be judged only once the
            // adventure is loaded.
            if (!value) {
                usage();
                return 2;
            }
            i++;
            if (takes("--goal", nullptr))
                o.goal = value;
            else if (takes("--from-save", nullptr))
                save = value;
            else if (takes("--keys", nullptr))
                keys = value;
            else if (takes("--from-test", nullptr))
                from_test = value;
            else
                tests = value;
        } else if (takes("--json", nullptr)) {
            json = 1;
        } else if (takes("--coverage", nullptr)) {
            coverage = 1;
        } else if (takes("--all-vars", nullptr)) {
            all_vars = 1;
        } else if (takes("--quiet", "-q")) {
            o.progress = 0;
        } else if (takes("--help", "-h")) {
            // Help ends the run at once with status 0, but a bad option standing before it has
            // already ended it with 2.
            usage();
            return 0;
        } else if (a[0] == '-' || name) {
            // Reached by an unknown option and also by a second name: just one adventure is
            // searched per run.
            usage();
            return 2;
        } else {
            name = a;
        }
    }
    if (!name) {
        usage();
        return 2;
    }
    // Nothing was loaded on failure, so this return needs no explore_unload.
    if (explore_load(name) < 0) return 2;
    if (all_vars) explore_keep_all_vars(1);
    if (o.goal && explore_set_goal(o.goal) < 0) {
        fprintf(stderr,
                "kqm-explore: the goal is no condition about a state (tests such as eq, at, carried)\n");
        explore_unload();
        return 2;
    }
    // With both options given, the saved game is applied first and the test file after it; if the
    // first fails, the second is not tried.
    if ((save && explore_start_at_save(save) < 0)
        || (from_test && explore_start_after_test(from_test) < 0)) {
        explore_unload();
        return 2;
    }
    if (explore_run(&o) < 0) {
        fprintf(stderr, "kqm-explore: no memory for the search\n");
        explore_unload();
        return 2;
    }
    // The coverage flag reaches only the text report; with --json it has no effect.
    if (json)
        explore_report_json(stdout);
    else
        explore_report(stdout, coverage);
    // The report is already out at this point, so a failure below changes the exit status but not
    // the report. The two folders are independent: when the key files fail, the test files are
    // still written.
    int status = 0;
    if (keys && explore_write_keys(keys) < 0) {
        fprintf(stderr, "kqm-explore: the key files cannot be written into that folder\n");
        status = 2;
    }
    if (tests && explore_write_tests(tests) < 0) {
        fprintf(stderr, "kqm-explore: the test files cannot be written into that folder\n");
        status = 2;
    }
    // Output may still sit in stdio's buffer, so an error such as a full disk can first show up in
    // this flush.
    if (fflush(stdout) != 0) status = 2;
    explore_unload();
    return status;
}

int main(int argc, char **argv)
{
    // output_kept is asked only after run has finished its output, and a false answer turns any
    // status, even the 0 of --help, into 2.
    int status = run(argc, argv);
    return output_kept("kqm-explore") ? status : 2;
}
