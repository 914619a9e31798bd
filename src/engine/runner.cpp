/*
** The walk of the event and action lists: condition lines combined into one
** running condition, action lines run while it holds, blocks entered or skipped,
** while loops repeated, and the halt, continue, break and quit results obeyed.
** For the action list the walk also decides whether the command was claimed, so
** that the built-in commands get their turn, and which not-understood message the
** player sees.
**
** Loops always end.  A while line stays recorded for its level until an if line
** clears it, so a later action line or block at that level would otherwise go
** back to a loop that has already finished, again and again.  The walk therefore
** forgets a level's while line once its loop is over: when the condition turns
** out false where it governs (the action line or block after it does not run),
** when a break leaves the block it repeats, and whenever that level is opened or
** closed.
**
** A loop whose condition never fails is cut off as soon as it is known to be
** endless: when it comes back to a while line in a state it was in before (see
** repeat.cpp).  The walk then simply ends and no built-in command runs.  What
** remains are loops that draw random numbers or keep changing the world without
** ever repeating it; those are cut off by a budget of work per walk, counted in
** steps of about the cost of one line taken: a line taken counts one, an action
** line performed its sixteen slots more, a test or action that looks through a
** whole table a share per entry looked at, and drawing what it costs.  The budget
** is some hours of work, so it cuts only walks that would otherwise run for hours
** or for ever; pauses cost no steps, and no walk is cut because it paused.
**
** A walk can take a while within the budget, so it lets the window look at its
** events every POLL_STEPS steps and after every action line: closing the window
** or ending the program takes effect at once.
*/
#include "engine/engine.h"

#include "console/console.h"
#include "display/display.h"

enum { NO_LOOP = -1, POLL_STEPS = 256 };

long long walk_step_limit = MAX_WALK_STEPS;

void (*line_ran)(int actions, int index) = nullptr;

struct Walk {
    const ScriptLine *lines;
    int count;
    int actions; /* 1: the action list, 0: the event list */
    int verb, noun, noun2, noun3;
    int cond;
    int depth;
    bool skip[MAX_BLOCK_DEPTH + 1];
    int loop_start[MAX_BLOCK_DEPTH + 1];
    char block_kind[MAX_BLOCK_DEPTH + 1];
    bool running;
    bool acted;
    bool words_matched;
    int mode;
    long long steps;
    long long next_poll; /* the step count at which the window is looked at */
};

static void start_walk(Walk *w, const ScriptList *list, int actions, int mode)
{
    w->lines = list->rows;
    w->count = list->count;
    w->actions = actions;
    w->verb = w->noun = w->noun2 = w->noun3 = 0;
    w->cond = 1;
    w->depth = 0;
    for (int d = 0; d <= MAX_BLOCK_DEPTH; d++) {
        w->skip[d] = false;
        w->loop_start[d] = NO_LOOP;
        w->block_kind[d] = 0;
    }
    w->running = true;
    w->acted = false;
    w->words_matched = false;
    w->mode = mode;
    w->steps = 0;
    w->next_poll = POLL_STEPS;
    loop_forget();
}

/* What a line costs beyond its step for the tables it looks through (the dark
   test goes through the objects; the actions that move all objects, rewire
   every exit or redescribe the location go through their tables), in steps of
   TABLE_ENTRIES_PER_STEP entries.  A line that draws a random number or asks the
   player also makes the walk's next return to a loop no repeat of an earlier one. */
static void charge_line(Walk *w, const ScriptLine *line, int action_line)
{
    long long objects = world.last_object + 1LL, exits = EXIT_COUNT * (world.last_location + 1LL);
    long long entries = 0;
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        int code = line->op[i];
        if (!action_line) {
            if (code == COND_DARK || code == -COND_DARK)
                entries += objects;
            else if (code == COND_RANDOM || code == -COND_RANDOM)
                loop_drawn();
            continue;
        }
        if (code == ACT_MOVEALL || code == ACT_REDESC)
            entries += objects;
        else if (code == ACT_SUBST)
            entries += exits;
        else if (code == ACT_MCHOICHE || code == ACT_BCHOICHE)
            loop_drawn();
    }
    w->steps += entries / TABLE_ENTRIES_PER_STEP;
}

/* The walk's own state at a return to a loop, for telling a repeat. */
static int walk_state(const Walk *w, int start, int16_t *out)
{
    int n = 0;
    out[n++] = static_cast<int16_t>(start);
    out[n++] = static_cast<int16_t>(w->depth);
    out[n++] = static_cast<int16_t>(w->mode);
    out[n++] = static_cast<int16_t>(w->acted * 4 + w->words_matched * 2 + w->running);
    for (int d = 0; d <= w->depth; d++) {
        out[n++] = static_cast<int16_t>(w->skip[d] * 256 + static_cast<unsigned char>(w->block_kind[d]));
        out[n++] = static_cast<int16_t>(w->loop_start[d]);
    }
    return n;
}

/* The line the walk takes next: the recorded while line of the level, if any. */
static int back_to_loop(Walk *w, int next, bool set_running)
{
    int start = w->loop_start[w->depth];
    if (start == NO_LOOP) return next;
    if (set_running) w->running = true;
    int16_t state[4 + 2 * (MAX_BLOCK_DEPTH + 1)];
    if (loop_repeats(state, walk_state(w, start, state))) {
        w->running = false;
        return next;
    }
    return start;
}

static void condition_line(Walk *w, int i)
{
    const ScriptLine *line = &w->lines[i];
    if (w->skip[w->depth]) return;
    charge_line(w, line, 0);
    int r = eval_conditions(line, w->verb, w->noun, w->noun2, w->noun3, w->mode);
    if (r > 0 && line->kind != KIND_AND) w->cond = 1;
    if (r <= 0 && line->kind != KIND_OR) w->cond = 0;
    if (line->kind == KIND_WHILE) w->loop_start[w->depth] = i;
    if (line->kind == KIND_IF) w->loop_start[w->depth] = NO_LOOP;
    if (w->actions && r == -1) w->words_matched = true;
    if (walk_trace.on) walk_trace_step(STEP_CONDITION, w->actions ? 'a' : 'e', i, r, 0, 0);
}

static int event_result(Walk *w, int r, int next)
{
    if (r < 0) {
        w->cond = -1;
        w->running = false;
    } else if (r == LINE_HALT) {
        w->running = false;
    } else if (r == LINE_BREAK && w->depth > 0) {
        w->skip[w->depth] = true;
    } else {
        next = back_to_loop(w, next, false);
        w->cond = 1;
    }
    return next;
}

static int action_result(Walk *w, int r, int next)
{
    w->acted = true;
    if (r < 0) {
        w->cond = -1;
        w->running = false;
        return next;
    }
    if (r == LINE_HALT) {
        w->running = false;
        return next;
    }
    if (r == LINE_CONTINUE) {
        w->mode = 2;
        w->running = true;
    } else if (r == LINE_BREAK) {
        if (w->depth > 0) w->skip[w->depth] = true;
    } else if (w->depth == 0 || w->block_kind[w->depth] == KIND_SBEGIN) {
        w->running = false;
    }
    next = back_to_loop(w, next, true);
    w->cond = 1;
    return next;
}

static int action_line(Walk *w, int i)
{
    int next = i + 1;
    if (w->skip[w->depth]) {
        w->cond = 1;
        return next;
    }
    if (w->cond == 0) {
        w->loop_start[w->depth] = NO_LOOP; /* the loop over this line has ended */
        w->cond = 1;
        return next;
    }
    w->steps += SCRIPT_SLOTS;
    charge_line(w, &w->lines[i], 1);
    if (line_ran) line_ran(w->actions, i);
    long long drawn_before = drawn_units;
    int r = exec_actions(&w->lines[i]);
    w->steps += (drawn_units - drawn_before) * STEPS_PER_DRAWN_UNIT;
    if (walk_trace.on) walk_trace_step(STEP_ACTION, w->actions ? 'a' : 'e', i, r, 0, 0);
    keep_responsive();
    return w->actions ? action_result(w, r, next) : event_result(w, r, next);
}

static void block_open(Walk *w, char kind)
{
    if (w->depth == MAX_BLOCK_DEPTH) return;
    bool outer_skip = w->skip[w->depth];
    if (w->cond == 0 && !outer_skip)
        w->loop_start[w->depth] = NO_LOOP; /* the loop over this block has ended */
    w->depth++;
    w->block_kind[w->depth] = kind;
    w->skip[w->depth] = w->cond == 0 || outer_skip;
    w->loop_start[w->depth] = NO_LOOP;
}

static int block_end(Walk *w, int next)
{
    if (w->depth == 0) return next;
    if (w->actions) {
        if (w->depth == 1 && w->mode == 0 && !w->skip[1]
            && (w->block_kind[1] == KIND_FBEGIN || w->acted))
            w->running = false;
        w->mode = 0;
    }
    w->loop_start[w->depth] = NO_LOOP;
    w->depth--;
    w->cond = 1;
    if (w->skip[w->depth + 1])
        w->loop_start[w->depth] = NO_LOOP; /* skipped or broken out of: the loop is over */
    else
        next = back_to_loop(w, next, w->actions != 0);
    return next;
}

static void walk(Walk *w)
{
    int i = 0;
    while (i < w->count && w->running) {
        const ScriptLine *line = &w->lines[i];
        int next = i + 1;
        switch (line->kind) {
        case KIND_IF:
        case KIND_OR:
        case KIND_AND:
        case KIND_WHILE: condition_line(w, i); break;
        case KIND_DO: next = action_line(w, i); break;
        case KIND_BEGIN:
        case KIND_FBEGIN:
        case KIND_SBEGIN: block_open(w, line->kind); break;
        case KIND_END: next = block_end(w, next); break;
        default: break;
        }
        i = next;
        if (++w->steps > walk_step_limit) w->running = false;
        /* Lines that look through tables count many steps at once, so the count may
           pass over any given multiple: the next look is due a distance away. */
        if (w->steps >= w->next_poll) {
            keep_responsive();
            w->next_poll = w->steps + POLL_STEPS;
        }
    }
}

int run_events(int start)
{
    Walk w;
    start_walk(&w, &world.events, 0, start);
    if (walk_trace.on) walk_trace_step(STEP_WALK, 'e', 0, start, 0, 0);
    walk(&w);
    return w.cond;
}

int run_actions(int verb, int noun, int noun2, int noun3)
{
    if (walk_trace.on) walk_trace_step(STEP_WALK, 'a', 0, 0, verb, noun);
    if (verb == 0 && noun == 0) {
        if (walk_trace.on) walk_trace_step(STEP_UNDERSTOOD, 'a', 0, 0, SYSMSG_NOT_UNDERSTOOD, 0);
        show_sysmsg(SYSMSG_NOT_UNDERSTOOD);
        return CMD_DONE;
    }
    Walk w;
    start_walk(&w, &world.actions, 1, 0);
    w.verb = verb;
    w.noun = noun;
    w.noun2 = noun2;
    w.noun3 = noun3;
    walk(&w);
    int result;
    if (w.running) {
        result = do_builtin(verb, noun);
        if (walk_trace.on) walk_trace_step(STEP_BUILTIN, 'a', 0, result, verb, noun);
    } else {
        result = w.cond < 0 ? CMD_QUIT : CMD_DONE;
    }
    if (result == CMD_DONE && !w.acted) {
        int shown = w.words_matched ? SYSMSG_NOT_ALLOWED : SYSMSG_NOT_UNDERSTOOD;
        if (walk_trace.on) walk_trace_step(STEP_UNDERSTOOD, 'a', 0, 0, shown, 0);
        show_sysmsg(shown);
    }
    return result;
}
