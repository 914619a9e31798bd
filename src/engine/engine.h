/*
** The script engine: condition lines, action lines, the walk of the event and
** action lists with their blocks and loops, and the built-in commands.
*/
#ifndef KQM_ENGINE_H
#define KQM_ENGINE_H

#include "world/world.h"

enum { LINE_QUIT = -1, LINE_HALT = 1, LINE_CONTINUE = 2, LINE_BREAK = 3 };
enum { MAX_BLOCK_DEPTH = 15 };

int eval_conditions(const ScriptLine *line, int verb, int noun, int noun2, int noun3, int mode);
int is_dark(int location);
int exec_actions(const ScriptLine *line);
int redirect_exits(int from, int to);
void move_objects(int from, int to);
int run_events(int start);
int run_actions(int verb, int noun, int noun2, int noun3);
int do_builtin(int verb, int noun);

#endif
