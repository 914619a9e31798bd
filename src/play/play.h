/*
** Game play: the game loop, the location display and the dialogue texts, the
** debug inspector, the command parser and saved games.
*/
#ifndef KQM_PLAY_H
#define KQM_PLAY_H

enum { COMMAND_MAX = 127 };

int game_loop(void);
int reset_game(void);
int debug_inspect(const char *line);
int parse_command(char *line, int *verb, int *noun, int *noun2, int *noun3);
int save_game(void);
int load_game(void);
int confirm_quit(void);

#endif
