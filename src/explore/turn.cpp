/*
** One command from one state, as the game loop plays it: the action list and the
** built-in commands, then the event pass that comes before the next prompt, so a
** state is always a prompt.  Save, load and quit are played as a player who
** changes their mind does it: Escape at the slot prompt, no to the quit question;
** no slot is ever read or written.  A state is expanded by every command worth
** trying, each run again for every way its choices go.
*/
#include "explore/internal.h"

#include "engine/engine.h"
#include "display/display.h"
#include "play/play.h"
#include "world/bytes.h"

#include <cstdlib>
#include <cstring>

// Plays commands from a saved state record and reports the distinct states they reach.
// expand_state and start_states hand one record to run_command over and over, and tape_next picks
// the choices to force each time until no way is left. The world, the tape and the scratch records
// are shared globals, so a run has a fixed order: tape_start, run_command, take_record, then
// hashing and the message. seed_for_steps and replay_steps put the same run_command to another
// use, following a known list of steps with rand().
ScriptLine goal_line;
int goal_set = 0;
int score_var = 0;
uint64_t commands_tried = 0;
uint64_t runs_cut = 0;
extern int first_states_given;

// goal_set is tested first, so goal_line is not evaluated until a goal has been given.
int goal_holds(void) { return goal_set && eval_conditions(&goal_line, 0, 0, 0, 0, 0) > 0; }

// A score_var of 0 or one past the variable table gives a score of 0 instead of a read outside the
// rows.
int goal_score(void)
{
    return score_var > 0 && score_var < world.vars.count ? world.vars.rows[score_var].value : 0;
}

static void line_watch(int actions, int index)
{
    note_fact(fact_index(actions ? FACT_ACTION_LINE : FACT_EVENT_LINE, index));
}

// The caller must have called tape_start, since tape.cut is read at the end and the tape's
// settings steer the choices. The record is only read: the result stays in the world until
// take_record fetches it. The return value is always 0, and the outcome is in flags.
int run_command(const unsigned char *record, const Command *c, int *flags)
{
    put_record(record);
    screen_reset();
    line_ran = line_watch;
    random_decider = decide_random;
    *flags = 0;
    if (c->verb == START_COMMAND) {
        run_events(1);
        note_fact(fact_index(FACT_SYSMSG, SYSMSG_RESTORE_AT_START));
        tape_note('N');
    } else {
        walk_command = *c;
        int r = run_actions(c->verb, c->noun, c->noun2, c->noun3);
        if (r == CMD_SAVE || r == CMD_LOAD) {
            note_fact(fact_index(FACT_SYSMSG, r == CMD_SAVE ? SYSMSG_SAVE_SLOT : SYSMSG_LOAD_SLOT));
            tape_note('E');
            if (r == CMD_LOAD) describe_location(world.current_location, 1);
            r = CMD_SKIP_EVENTS;
        } else if (r == CMD_CONFIRM_QUIT) {
            note_fact(fact_index(FACT_SYSMSG, SYSMSG_REALLY_QUIT));
            tape_note('Q');
            r = CMD_SKIP_EVENTS;
        }
        // The event pass sits behind the short circuit: it is not run after a quit or after
        // CMD_SKIP_EVENTS, and a quit from the events ends the game just as one from the actions
        // does.
        if (r == CMD_QUIT || (r != CMD_SKIP_EVENTS && run_events(0) == CMD_QUIT)) {
            *flags |= OUT_ENDED;
            note_fact(fact_index(FACT_SYSMSG, SYSMSG_PLAY_AGAIN));
        }
    }
    if (tape.cut) *flags |= OUT_CUT;
    if (goal_holds()) *flags |= OUT_GOAL;
    return 0;
}

/* The places the state itself brings: where the player stands, what is carried. */
static void note_state_facts(void)
{
    note_fact(fact_index(FACT_ENTERED, world.current_location));
    for (int o = 1; o <= world.last_object; o++) {
        int p = effective_place(o);
        if (p == CARRIED || p == WORN) note_fact(fact_index(FACT_TAKEN, o));
    }
}

/* The scratch space of an expansion. */
static unsigned char *parent_record = nullptr, *child_record = nullptr, *diff_space = nullptr;
// Hash pairs of the states met during the current expansion. Setting seen_count to 0 empties the
// list but keeps its memory for the next one.
static uint64_t (*seen)[2] = nullptr;
static int seen_count = 0, seen_cap = 0;

static int scratch(void)
{
    // The buffers are allocated on the first call and kept, so later calls return at once.
    if (parent_record) return 0;
    parent_record = static_cast<unsigned char *>(malloc(record_size));
    child_record = static_cast<unsigned char *>(malloc(record_size));
    diff_space = static_cast<unsigned char *>(malloc(diff_bound()));
    return parent_record && child_record && diff_space ? 0 : -1;
}

// A linear search that adds the hash when it is missing. If the list cannot grow, the hash is not
// kept and the answer is still "new", so a state may be sent twice but is not lost.
static int seen_before(const uint64_t h[2])
{
    for (int i = 0; i < seen_count; i++)
        if (seen[i][0] == h[0] && seen[i][1] == h[1]) return 1;
    if (seen_count == seen_cap) {
        int cap = seen_cap ? seen_cap * 2 : 256;
        void *p = realloc(seen, sizeof(seen[0]) * static_cast<size_t>(cap));
        if (!p) return 0;
        seen = static_cast<uint64_t(*)[2]>(p);
        seen_cap = cap;
    }
    seen[seen_count][0] = h[0];
    seen[seen_count][1] = h[1];
    seen_count++;
    return 0;
}

// Keeps the low 16 bits, so -1 is written as 0xFFFF.
static void put16(Bytes *out, int v)
{
    unsigned char b[2];
    put_u16(b, static_cast<uint16_t>(v));
    bytes_add(out, b, 2);
}

static void put32(Bytes *out, uint32_t v)
{
    unsigned char b[4];
    put_u32(b, v);
    bytes_add(out, b, 4);
}

// The low half goes first: 0x0000000100000002 is written as 2, then 1.
static void put64(Bytes *out, uint64_t v)
{
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

/* A state reached: the message the search reads (see search.cpp). */
static void emit_child(Bytes *out, uint32_t parent, const Command *c, int flags, const uint64_t h[2])
{
    unsigned char type = MSG_CHILD;
    bytes_add(out, &type, 1);
    put32(out, parent);
    put16(out, c->verb);
    put16(out, c->noun);
    put16(out, c->noun2);
    put16(out, c->noun3);
    unsigned char n = static_cast<unsigned char>(tape.count);
    bytes_add(out, &n, 1);
    bytes_add(out, tape.taken, n);
    unsigned char f = static_cast<unsigned char>(flags);
    bytes_add(out, &f, 1);
    put16(out, world.current_location);
    put16(out, goal_score());
    put64(out, h[0]);
    put64(out, h[1]);
    // Reads child_record, so take_record must have filled it for this run. The size goes ahead of
    // the diff because the diff's length varies.
    size_t d = diff_from_root(child_record, diff_space);
    put32(out, static_cast<uint32_t>(d));
    bytes_add(out, diff_space, d);
}

// The casts through uint16_t stop a negative word from spreading its sign over the other fields.
// The final | 1 keeps the seed from being zero.
static uint32_t sample_seed(const uint64_t h[2], const Command *c)
{
    uint64_t x = h[0] ^ (static_cast<uint64_t>(options.seed) << 32)
                 ^ (static_cast<uint64_t>(static_cast<uint16_t>(c->verb)) << 48)
                 ^ (static_cast<uint64_t>(static_cast<uint16_t>(c->noun)) << 16)
                 ^ static_cast<uint16_t>(c->noun2)
                 ^ (static_cast<uint64_t>(static_cast<uint16_t>(c->noun3)) << 40);
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 29;
    return static_cast<uint32_t>(x) | 1u;
}

/* Every way the command's choices go from the parent record; `parent` names the
   state in the messages. */
static void every_way(uint32_t parent, uint32_t depth, const Command *c, const uint64_t parent_hash[2],
                      Bytes *out)
{
    enum { RUNS_MAX = 1024 };
    unsigned char forced[TAPE_MAX];
    int forced_count = 0;
    uint32_t sample = sample_seed(parent_hash, c);
    // With two points of 2 and 3 options the runs take 0,0 then 0,1 and 0,2. There the second
    // point is used up, so tape_next forces just 1 and the run takes 1,0; after 1,2 it returns 0,
    // six runs in all. Each run restarts from the same sample, so sampled outcomes before the
    // turned point repeat. The limit is tested on entry, so it counts as a cut only when another
    // way was still waiting.
    for (int runs = 0;; runs++) {
        if (runs == RUNS_MAX) {
            runs_cut++;
            return;
        }
        tape_start(forced, forced_count, sample);
        current_hit.depth = depth;
        current_hit.state = parent;
        current_hit.command = *c;
        note_pending_reset();
        int flags;
        run_command(parent_record, c, &flags);
        commands_tried++;
        take_record(child_record);
        // A run that leaves the record as it was leads nowhere new and sends no message, unless it
        // ended the game.
        int same = !(flags & OUT_ENDED) && memcmp(child_record, parent_record, record_size) == 0;
        if (!same) note_state_facts();
        note_pending_commit(tape.taken);
        if (!same) {
            uint64_t h[2];
            record_hash(child_record, h);
            if (flags & OUT_ENDED) {
                // Both halves are altered so that an ended game does not match a state with the
                // same record where play goes on.
                h[0] ^= 0x5bd1e9955bd1e995ULL;
                h[1] = ~h[1];
            }
            if (!seen_before(h)) emit_child(out, parent, c, flags, h);
        }
        if (tape.cut) runs_cut++;
        if (!tape_next(forced, &forced_count)) return;
    }
}

void expand_state(uint32_t id, uint32_t depth, const unsigned char *diff, size_t diff_size, Bytes *out)
{
    if (scratch() < 0) return;
    apply_diff(diff, diff_size, parent_record);
    // The world must hold this state before the location is described and the commands are listed;
    // each run afterwards puts the parent record back for itself.
    put_record(parent_record);
    uint64_t h[2];
    record_hash(parent_record, h);
    // Duplicates are dropped within one expansion only, across all of its commands.
    seen_count = 0;

    /* The prompt of the state: the location is shown. */
    current_hit.depth = depth;
    current_hit.state = id;
    current_hit.command = Command{0, 0, 0, 0};
    note_pending_reset();
    screen_reset();
    describe_location(world.current_location, 1);
    note_pending_commit("");

    const Command *commands;
    int n = commands_for_state(&commands);
    for (int i = 0; i < n; i++) {
        Command c = commands[i];
        every_way(id, depth + 1, &c, h, out);
    }
}

void start_states(Bytes *out)
{
    if (scratch() < 0) return;
    memcpy(parent_record, root_record, record_size);
    uint64_t h[2];
    record_hash(parent_record, h);
    seen_count = 0;
    Command start = {START_COMMAND, 0, 0, 0};
    /* Each first state counts as new, even one equal to the record before the
       start-of-game pass. */
    unsigned char forced[TAPE_MAX];
    int forced_count = 0;
    for (int runs = 0; runs < 1024; runs++) {
        tape_start(forced, forced_count, sample_seed(h, &start));
        current_hit.depth = 0;
        current_hit.state = NO_STATE;
        current_hit.command = start;
        note_pending_reset();
        int flags;
        run_command(parent_record, &start, &flags);
        take_record(child_record);
        note_state_facts();
        note_pending_commit(tape.taken);
        uint64_t c[2];
        record_hash(child_record, c);
        // The root's own hash is not in the list, and there is no comparison with the parent
        // record as every_way has.
        if (!seen_before(c)) emit_child(out, NO_STATE, &start, flags, c);
        if (!tape_next(forced, &forced_count)) return;
    }
}

/* The steps played from the start with the game's random numbers, drawn as its
   tests draw them after srand(seed), as kqm-test and kqm-run --seed do. */
uint32_t seed_for_steps(const Step *steps, int n, uint32_t tries)
{
    if (scratch() < 0 || first_states_given) return 0;
    Command start = {START_COMMAND, 0, 0, 0};
    facts_quiet = 1;
    uint32_t found = 0;
    // Seeds begin at 1 because 0 is the answer when none fits. srand is called once per seed and
    // not per step, so the draws run on from one step to the next, and child_record carries the
    // state along.
    for (uint32_t seed = 1; seed <= tries && !found; seed++) {
        srand(seed);
        memcpy(child_record, root_record, record_size);
        int ok = 1;
        for (int i = 0; i < n && ok; i++) {
            const Command *c = steps[i].command.verb == START_COMMAND ? &start : &steps[i].command;
            tape_start(nullptr, 0, 0);
            // Set after tape_start, which clears both. With checking on, a drawn outcome that
            // differs from the step's letter sets tape.mismatch: a step noted "T" whose test draws
            // false rejects the seed, and its remaining steps are skipped.
            tape.letters = steps[i].choices;
            tape.checking = 1;
            note_pending_reset();
            int flags;
            run_command(child_record, c, &flags);
            note_pending_reset();
            ok = !tape.mismatch;
            take_record(child_record);
        }
        if (ok) found = seed;
    }
    facts_quiet = 0;
    return found;
}

// Returns 1 if the game is still going after the steps, 0 if one of them ended it, and -1 without
// memory. The record is left at the last state played.
int replay_steps(const Step *steps, int n, uint32_t seed, unsigned char *record)
{
    if (scratch() < 0) return -1;
    Command start = {START_COMMAND, 0, 0, 0};
    facts_quiet = 1;
    srand(seed);
    memcpy(record, root_record, record_size);
    int on = 1;
    for (int i = 0; i < n && on; i++) {
        const Command *c = steps[i].command.verb == START_COMMAND ? &start : &steps[i].command;
        tape_start(nullptr, 0, 0);
        tape.checking = 1;
        // Given as answers and not as letters, the choices are used up by questions alone, while
        // random tests follow rand() and take no letter from them.
        tape.answers = steps[i].choices;
        int flags;
        run_command(record, c, &flags);
        take_record(record);
        // Steps after the end of the game are not played.
        if (flags & OUT_ENDED) on = 0;
    }
    facts_quiet = 0;
    return on;
}
