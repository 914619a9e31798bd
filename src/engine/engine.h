/*
** The script engine: condition lines, action lines, the walk of the event and
** action lists with their blocks and loops, and the built-in commands.
*/
#ifndef KQM_ENGINE_H
#define KQM_ENGINE_H

#include "world/world.h"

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

int eval_conditions(const ScriptLine *line, int verb, int noun, int noun2, int noun3, int mode);
int exec_actions(const ScriptLine *line);
int redirect_exits(int from, int to);
void move_objects(int from, int to);
int run_events(int start);
int run_actions(int verb, int noun, int noun2, int noun3);
int do_builtin(int verb, int noun);

#endif
