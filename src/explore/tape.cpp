/*
** The tape of one command's choices.  A command is run again from the same state
** once for every way its questions, choices and random tests can go: each run
** takes the choices the tape forces and the first option beyond them, and notes
** how many options every point had, so the next way is the last point that has
** an option left, turned one further.  Points past BRANCH_MAX take their first
** option only, and the search says so.
*/
#include "explore/internal.h"

#include "engine/engine.h"

#include <cstdlib>
#include <cstring>

Tape tape;
int random_mode = RANDOM_EVERY;

void tape_start(const unsigned char *forced, int forced_count, uint32_t sample)
{
    if (forced_count > 0) memcpy(tape.forced, forced, static_cast<size_t>(forced_count));
    tape.forced_count = forced_count;
    tape.count = 0;
    tape.taken[0] = '\0';
    tape.cut = 0;
    tape.sample = sample;
    tape.letters = nullptr;
    tape.checking = 0;
    tape.mismatch = 0;
    tape.answers = nullptr;
    tape.answer_at = 0;
}

static void put_point(char letter, int index, int options)
{
    if (tape.count >= TAPE_MAX) {
        tape.cut = 1;
        return;
    }
    tape.taken[tape.count] = letter;
    tape.index[tape.count] = static_cast<unsigned char>(index);
    tape.options[tape.count] = static_cast<unsigned char>(options);
    tape.count++;
    tape.taken[tape.count] = '\0';
}

int tape_choose(const char *letters, int options)
{
    int at = tape.count;
    int i = at < tape.forced_count ? tape.forced[at] : 0;
    if (tape.answers) {
        char want = tape.answers[tape.answer_at];
        if (want)
            tape.answer_at++;
        else
            tape.mismatch = 1;
        const char *p = want ? strchr(letters, want) : nullptr;
        i = p && p - letters < options ? static_cast<int>(p - letters) : 0;
        if (!p) tape.mismatch = 1;
    } else if (tape.letters) {
        const char *p =
            at < static_cast<int>(strlen(tape.letters)) ? strchr(letters, tape.letters[at]) : nullptr;
        i = p && p - letters < options ? static_cast<int>(p - letters) : 0;
    }
    if (i >= options) i = 0;
    if (at >= BRANCH_MAX && options > 1) {
        tape.cut = 1;
        options = 1;
    }
    put_point(letters[i], i, options);
    return i;
}

void tape_note(char letter) { put_point(letter, 0, 1); }

int tape_next(unsigned char *forced, int *forced_count)
{
    int i = tape.count - 1;
    while (i >= 0 && tape.index[i] + 1 >= tape.options[i]) i--;
    if (i < 0) return 0;
    memcpy(forced, tape.index, static_cast<size_t>(i));
    forced[i] = static_cast<unsigned char>(tape.index[i] + 1);
    *forced_count = i + 1;
    return 1;
}

/* A small generator for sampled outcomes, seeded per command so that every
   worker draws the same. */
static uint32_t next_sample(void)
{
    uint32_t x = tape.sample;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    tape.sample = x ? x : 0x9e3779b9u;
    return tape.sample;
}

/* The command being run, which the action list's random tests are weighed with. */
Command walk_command = {0, 0, 0, 0};

/* Whether a random test's outcome can change the line's result: only when every
   other test of the line holds.  Lines that test the pass mode are taken to be
   open either way. */
static int outcome_matters(const ScriptLine *line)
{
    ScriptLine rest = *line;
    for (int s = 0; s < SCRIPT_SLOTS; s++) {
        int code = rest.op[s] < 0 ? -rest.op[s] : rest.op[s];
        if (code == COND_BEGIN || code == COND_CONTINUED) return 1;
        if (code == COND_RANDOM) rest.op[s] = ' ';
    }
    int event = world.events.count > 0 && line >= world.events.rows
                && line < world.events.rows + world.events.count;
    Command c = event ? Command{0, 0, 0, 0} : walk_command;
    return eval_conditions(&rest, c.verb, c.noun, c.noun2, c.noun3, 0) == 1;
}

/* A test that cannot go both ways, or whose outcome changes nothing, takes no
   point on the tape; the game's own test is false when it counts out of 0. */
int decide_random(const ScriptLine *line, int slot)
{
    int chances = line->arg1[slot], out_of = line->arg2[slot];
    int b = out_of < 0 ? -out_of : out_of;
    if (tape.checking) {
        /* As the game's own test: a number is drawn for every test. */
        int r = rand();
        int t = b != 0 && r % b < chances;
        if (b == 0 || chances <= 0 || chances >= b || !outcome_matters(line)) return t;
        int at = tape.count;
        char want = !tape.letters                                 ? (t ? 'T' : 'F')
                    : at < static_cast<int>(strlen(tape.letters)) ? tape.letters[at]
                                                                  : '?';
        if (want != (t ? 'T' : 'F')) tape.mismatch = 1;
        tape_note(t ? 'T' : 'F');
        return t;
    }
    if (b == 0 || chances <= 0) return 0;
    if (chances >= b) return 1;
    if (!outcome_matters(line)) return 0;
    if (random_mode == RANDOM_SAMPLED) {
        int t = static_cast<int>(next_sample() % static_cast<uint32_t>(b)) < chances;
        tape_note(t ? 'T' : 'F');
        return t;
    }
    return tape_choose("FT", 2);
}
