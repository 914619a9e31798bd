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
** closed.  A loop whose condition never fails is cut off after MAX_LOOP_RETURNS
** returns to a while line in one walk, or sooner by a budget of work per walk (a
** line taken counts one, an action line performed its sixteen slots more, and a
** test or action that looks through a whole table one more per entry looked at)
** when its body is long; the walk then simply ends and no built-in command runs.
** Both limits leave room for a loop through all 16-bit values over a block of
** sixteen entries, and a walk without loops stays far below the budget even on
** the longest list.
**
** Drawing costs far more than counting, so a walk that keeps drawing is bounded
** by what it draws: once one walk has drawn MAX_WALK_DRAWN units (a line written
** or a pane cleared is one, a line that scrolls its pane SCROLL_UNITS, a picture
** PICTURE_UNITS), it ends after the action line that crossed the bound, as a
** cut-off loop does.  That is some hundred and fifty screens of messages, well
** past anything a game shows in one turn, and a fraction of a second of work.
**
** Timed pauses in one walk may last MAX_WALK_PAUSE_MS in all, a minute, which
** leaves room for a long scene of pictures and texts: pauses beyond it are cut
** short, and the walk ends after the action line that went past it.
**
** A walk can still take a while within these bounds, so it lets the window look
** at its events every POLL_STEPS steps and after every action line: closing the
** window or ending the program takes effect at once.
*/
#include "engine/engine.h"

#include "console/console.h"
#include "play/display.h"

enum { NO_LOOP = -1, MAX_LOOP_RETURNS = 100000, MAX_WALK_STEPS = 20000000 };
enum { MAX_WALK_DRAWN = 10000, POLL_STEPS = 256 };

struct Walk {
    const ScriptLine *lines;
    int count;
    int actions;                        /* 1: the action list, 0: the event list */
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
    long steps;
    long next_poll;                     /* the step count at which the window is looked at */
    int returns;
    long long drawn_at_start;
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
    w->returns = 0;
    w->drawn_at_start = drawn_units;
    pause_allowance = MAX_WALK_PAUSE_MS;
}

/* What a line costs beyond its step for the tables it looks through: the dark
   test goes through the objects twice, and the actions that move all objects,
   rewire every exit or redescribe the location go through their tables. */
static long table_cost(const ScriptLine *line, int action_line)
{
    long objects = world.last_object + 1L, exits = EXIT_COUNT * (world.last_location + 1L);
    long cost = 0;
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        int code = line->op[i];
        if (!action_line) {
            if (code == COND_DARK || code == -COND_DARK) cost += 2 * objects;
            continue;
        }
        if (code == ACT_MOVEALL || code == ACT_REDESC) cost += objects;
        else if (code == ACT_SUBST) cost += exits;
    }
    return cost;
}

/* The line the walk takes next: the recorded while line of the level, if any. */
static int back_to_loop(Walk *w, int next, bool set_running)
{
    int start = w->loop_start[w->depth];
    if (start == NO_LOOP) return next;
    if (++w->returns > MAX_LOOP_RETURNS) {
        w->running = false;
        return next;
    }
    if (set_running) w->running = true;
    return start;
}

static void condition_line(Walk *w, int i)
{
    const ScriptLine *line = &w->lines[i];
    if (w->skip[w->depth]) return;
    w->steps += table_cost(line, 0);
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
        w->loop_start[w->depth] = NO_LOOP;      /* the loop over this line has ended */
        w->cond = 1;
        return next;
    }
    w->steps += SCRIPT_SLOTS + table_cost(&w->lines[i], 1);
    int r = exec_actions(&w->lines[i]);
    if (walk_trace.on) walk_trace_step(STEP_ACTION, w->actions ? 'a' : 'e', i, r, 0, 0);
    keep_responsive();
    next = w->actions ? action_result(w, r, next) : event_result(w, r, next);
    if (drawn_units - w->drawn_at_start > MAX_WALK_DRAWN || pause_allowance < 0) w->running = false;
    return next;
}

static void block_open(Walk *w, char kind)
{
    if (w->depth == MAX_BLOCK_DEPTH) return;
    bool outer_skip = w->skip[w->depth];
    if (w->cond == 0 && !outer_skip)
        w->loop_start[w->depth] = NO_LOOP;      /* the loop over this block has ended */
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
        w->loop_start[w->depth] = NO_LOOP;      /* skipped or broken out of: the loop is over */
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
        case KIND_WHILE:
            condition_line(w, i);
            break;
        case KIND_DO:
            next = action_line(w, i);
            break;
        case KIND_BEGIN:
        case KIND_FBEGIN:
        case KIND_SBEGIN:
            block_open(w, line->kind);
            break;
        case KIND_END:
            next = block_end(w, next);
            break;
        default:
            break;
        }
        i = next;
        if (++w->steps > MAX_WALK_STEPS) w->running = false;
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
