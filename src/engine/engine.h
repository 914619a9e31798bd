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

/* What timed pauses may still last in the current walk, in milliseconds; the
   runner sets it at the start of every walk and ends a walk that has used it up.
   Pauses beyond it are cut short. */
enum { MAX_WALK_PAUSE_MS = 60000 };
extern long pause_allowance;

/* What a command came to, as run_actions and do_builtin tell the game loop.  The
   last three ask the game loop for what only it does; it then turns them into
   CMD_SKIP_EVENTS, or CMD_QUIT for a confirmed quit. */
enum {
    CMD_QUIT = -1,              /* a quit was performed: the game is over */
    CMD_DONE = 0,               /* the scripts handled the command, or nothing did */
    CMD_HANDLED = 1,            /* a built-in command handled it */
    CMD_SKIP_EVENTS = 2,        /* the next turn runs no event pass */
    CMD_SAVE = 3,
    CMD_LOAD = 4,
    CMD_CONFIRM_QUIT = 5
};

/* The walk trace: what the walks of the event and action lists did, step by step,
   for an author's tool asking why a command did what it did.  Nothing is kept
   while `on` is 0, and the walk then pays one test per line.  The owner empties
   it (count 0) when it has looked; steps past WALK_TRACE_STEPS are only counted. */
enum { WALK_TRACE_STEPS = 4096 };
enum {
    STEP_WALK = 'w',            /* a walk starts: list 'e' or 'a'; a, b, c, d: verb and nouns */
    STEP_CONDITION = 'c',       /* a condition line: result the evaluator's 1, 0 or -1 */
    STEP_ACTION = 'x',          /* an action line ran: result its line result */
    STEP_BUILTIN = 'b',         /* the built-in commands: a the verb, b the noun, result */
    STEP_UNDERSTOOD = 'u',      /* no one claimed it: a the system message shown */
};
struct WalkStep {
    char kind;
    char list;                  /* 'e' or 'a' */
    int index;                  /* the line's index in its list */
    int result;
    int a, b;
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
/* Writes step s in words, one line ending in a line feed, to out. */
void walk_trace_write_step(FILE *out, const WalkStep *s);
/* Where the walk writes each step as it is taken (null: nowhere). */
extern FILE *walk_trace_out;
void walk_trace_reset(void);            /* empties the steps, the places stay */
void walk_trace_release(void);          /* forgets the places */

int eval_conditions(const ScriptLine *line, int verb, int noun, int noun2, int noun3, int mode);
int exec_actions(const ScriptLine *line);
int redirect_exits(int from, int to);
void move_objects(int from, int to);
int run_events(int start);
int run_actions(int verb, int noun, int noun2, int noun3);
int do_builtin(int verb, int noun);

#endif
