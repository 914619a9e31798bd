/*
** Playing a test: a fresh game on the test backend, the random numbers seeded, and
** at every moment the game waits for a key the test gives the next one: at the
** command line the step before is over (its checks are looked at) and the next
** command is typed; a question takes the step's next answer, and the restore
** question is answered no when the step gives none; a pause for a key gets Enter.
** When the test has no more commands, or the game asks what the test does not
** answer, play stops there.
*/
#include "playtest.h"

#include "console/console.h"
#include "platform/platform.h"
#include "platform/testplay/testplay.h"
#include "play/play.h"
#include "textstream/textstream.h"
#include "world/world.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

static const TestFile *test;
static TestResult *result;
static size_t step_at;   /* the step being played */
static size_t answer_at; /* its next answer */
static int step_open;    /* its checks are still to be looked at */

static void finish_step(int at_end)
{
    if (!step_open) return;
    step_open = 0;
    StepResult &r = result->steps[step_at];
    r.shown += testplay_take_shown();
    const std::string &open = testplay_open_line();
    if (at_end && !open.empty()) r.shown += "3|" + open + "\n";
    r.trace.assign(walk_trace.steps, walk_trace.steps + walk_trace.count);
    r.trace_dropped = walk_trace.dropped;
    walk_trace_reset();
    const TestStep &step = test->steps[step_at];
    checks_evaluate(&step, &r);
    for (size_t a = answer_at; a < step.answers.size(); a++) {
        r.failed.push_back(-1 - static_cast<int>(a));
        r.why.push_back("the game asked no question for this answer");
    }
    result->failures += static_cast<int>(r.failed.size());
}

/* The question on the dialogue pane's bottom line is the restore question. */
static int restore_question(void)
{
    const char *q = sysmsg_text(SYSMSG_RESTORE_AT_START);
    std::string open = testplay_open_line();
    while (!open.empty() && open.back() == ' ') open.pop_back();
    if (!q) return open.rfind("(", 0) == 0;
    char expanded[EXPAND_BUFFER];
    expand_vars(q, expanded);
    std::string whole = expanded;
    while (!whole.empty() && whole.back() == ' ') whole.pop_back();
    return !open.empty() && whole.size() >= open.size()
           && whole.compare(whole.size() - open.size(), open.size(), open) == 0;
}

static void stop(const std::string &why)
{
    result->stopped = why;
    result->stopped_step = static_cast<int>(step_at);
}

static void give_keys(void)
{
    const TestStep &step = test->steps[step_at];
    switch (key_wanted) {
    case KEY_FOR_COMMAND:
        finish_step(0);
        if (step_at + 1 >= test->steps.size()) return;
        step_at++;
        answer_at = 0;
        step_open = 1;
        for (int k : test->steps[step_at].keys) testplay_push_key(k);
        return;
    case KEY_FOR_YES_NO:
    case KEY_FOR_CHOICE:
        if (answer_at < step.answers.size()) {
            testplay_push_key(step.answers[answer_at++].key);
            return;
        }
        if (key_wanted == KEY_FOR_YES_NO && restore_question()) {
            testplay_push_key(static_cast<unsigned char>(world.settings.no_key));
            return;
        }
        if (step_at + 1 < test->steps.size()) {
            std::string q = shown_utf8(testplay_open_line());
            while (!q.empty() && q.back() == ' ') q.pop_back();
            stop("the game asked \"" + q + "\" and the test gives no answer (add a line '? ANSWER')");
        }
        return;
    default: testplay_push_key(KEY_ENTER); return;
    }
}

void test_run(const TestFile *t, const TestOptions *options, TestResult *r)
{
    test = t;
    result = r;
    r->steps.assign(t->steps.size(), StepResult{});
    r->failures = 0;
    r->stopped.clear();
    r->stopped_step = -1;
    step_at = 0;
    answer_at = 0;
    step_open = 1;
    key_wanted = 0;
    srand(options->seed);
    testplay_reset();
    walk_trace_reset();
    walk_trace.on = 1;
    static jmp_buf ended;
    testplay_end_jump(&ended);
    testplay_when_empty(give_keys);
    if (setjmp(ended) == 0) game_loop();
    finish_step(1);
    /* The line left open where play stopped is no part of the next test. */
    stream_flush();
    testplay_reset();
    if (r->stopped.empty() && step_at + 1 < t->steps.size()) {
        stop("the game ended before this command");
        r->stopped_step = static_cast<int>(step_at) + 1;
    }
    if (!r->stopped.empty()) r->failures++;
    testplay_when_empty(nullptr);
    testplay_end_jump(nullptr);
    walk_trace.on = 0;
}
