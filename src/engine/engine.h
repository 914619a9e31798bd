/*
** The script engine: condition lines, action lines, the walk of the event and
** action lists with their blocks and loops, and the built-in commands.
*/
#ifndef KQM_ENGINE_H
#define KQM_ENGINE_H

#include "world/world.h"

#include <cstdio>

enum { LINE_QUIT = -1, LINE_HALT = 1, LINE_CONTINUE = 2, LINE_BREAK = 3 };
enum { MAX_BLOCK_DEPTH = 15 };

/* The work one walk may do, in steps of about one line taken, before it is cut
   off: some hours on a fast machine, so that only walks that would run for hours
   or for ever reach it.  Tests and fuzz targets lower walk_step_limit to see the
   cut without waiting.  A table entry looked at costs 1 / TABLE_ENTRIES_PER_STEP
   of a step, a unit drawn STEPS_PER_DRAWN_UNIT steps, which is what each costs
   against a line taken. */
#define MAX_WALK_STEPS 1000000000000LL
enum { TABLE_ENTRIES_PER_STEP = 6, STEPS_PER_DRAWN_UNIT = 1000 };
extern long long walk_step_limit;

/* Loops known to be endless: loop_repeats is 1 when a walk comes back to a loop in
   the state (its own, given, and the world's) it had at an earlier return, with no
   random draw or question (loop_drawn) in between.  Every walk's start calls
   loop_forget. */
void loop_forget(void);
void loop_drawn(void);
int loop_repeats(const int16_t *walk_state, int walk_len);

/* What a command came to, as run_actions and do_builtin tell the game loop.  The
   last three ask the game loop for what only it does; it then turns them into
   CMD_SKIP_EVENTS, or CMD_QUIT for a confirmed quit. */
enum {
    CMD_QUIT = -1,       /* a quit was performed: the game is over */
    CMD_DONE = 0,        /* the scripts handled the command, or nothing did */
    CMD_HANDLED = 1,     /* a built-in command handled it */
    CMD_SKIP_EVENTS = 2, /* the next turn runs no event pass */
    CMD_SAVE = 3,
    CMD_LOAD = 4,
    CMD_CONFIRM_QUIT = 5
};

/* For tools that steer or watch a walk, such as the explorer; both are null in the
   game.  random_decider settles each random test in place of the pseudo-random
   generator: it gets the line and the slot of the test and returns 1 when the
   test holds.  line_ran hears of every action line that runs: the list (0 the events,
   1 the actions) and the line's index in it. */
extern int (*random_decider)(const ScriptLine *line, int slot);
extern void (*line_ran)(int actions, int index);

/* The walk trace: what the walks of the event and action lists did, step by step,
   for an author's tool asking why a command did what it did.  Nothing is kept
   while `on` is 0, and the walk then pays one test per line.  The owner empties
   it (count 0) when it has looked; steps past WALK_TRACE_STEPS are only counted. */
enum { WALK_TRACE_STEPS = 4096 };
enum {
    STEP_WALK = 'w',       /* a walk starts: list 'e' or 'a'; a, b, c, d: verb and nouns */
    STEP_CONDITION = 'c',  /* a condition line: result the evaluator's 1, 0 or -1 */
    STEP_ACTION = 'x',     /* an action line ran: result its line result */
    STEP_BUILTIN = 'b',    /* the built-in commands: a the verb, b the noun, result */
    STEP_UNDERSTOOD = 'u', /* no one claimed it: a the system message shown */
};
enum { WALK_STEP_DID = 96 };
struct WalkStep {
    char kind;
    char list; /* 'e' or 'a' */
    int index; /* the line's index in its list */
    int result;
    int a, b;
    char did[WALK_STEP_DID]; /* an action line: what it left behind, in words */
};
struct WalkTrace {
    int on;
    int count;
    long dropped;
    WalkStep steps[WALK_TRACE_STEPS];
};
extern WalkTrace walk_trace;
void walk_trace_step(char kind, char list, int index, int result, int a, int b);
/* Where script line `index` of `list` came from, for the wording below: the source
   file, its line number and the line as written.  The strings must outlive the
   trace.  Lines never placed are named by their list and index. */
int walk_trace_place(char list, int index, const char *file, int line, const char *text);
/* The place given for a line: 0, or -1 when it has none. */
int walk_trace_where(char list, int index, const char **file, int *line, const char **text);
/* Writes step s in words, one line ending in a line feed, to out. */
void walk_trace_write_step(FILE *out, const WalkStep *s);
/* Where the walk writes each step as it is taken (null: nowhere). */
extern FILE *walk_trace_out;
void walk_trace_reset(void);   /* empties the steps, the places stay */
void walk_trace_release(void); /* forgets the places */

int eval_conditions(const ScriptLine *line, int verb, int noun, int noun2, int noun3, int mode);
int exec_actions(const ScriptLine *line);
int redirect_exits(int from, int to);
void move_objects(int from, int to);
int run_events(int start);
int run_actions(int verb, int noun, int noun2, int noun3);
int do_builtin(int verb, int noun);

#endif
