/*
** Game play: the game loop, the location display and the dialogue texts, the
** debug inspector, the command parser and saved games.
*/
#ifndef KQM_PLAY_H
#define KQM_PLAY_H

#include <cstddef>

enum { COMMAND_MAX = 127 };

int game_loop(void);
int reset_game(void);
void reset_world(void); /* the start state, before the start-of-game events */
int debug_inspect(const char *line);
int parse_command(char *line, int *verb, int *noun, int *noun2, int *noun3);
int save_game(void);
int load_game(void);
int confirm_quit(void);

/* The saved-game record in memory: the state of play as a slot file holds it. */
size_t state_size(void); /* the bytes save_state fills */
void save_state(unsigned char *out);
int load_state(const unsigned char *data, size_t size); /* 0, or -1 for a bad record */
/* The longest record the largest tables give: what a slot file holds beyond it is
   trailing garbage and is not read. */
size_t state_size_limit(void);

/* A file of the adventure's beside its slots: the slot files' folder and first 8
   characters of its name, then `ending` (".sv3"). */
void play_file_path(const char *ending, char *out, size_t size);

/* Undo: the state before each of the last UNDO_LEVELS commands. */
enum { UNDO_LEVELS = 100 };
void undo_clear(void);
void undo_push(void);    /* keeps the state before a command */
int undo_pop(void);      /* back to the state before the last command; -1: none */
int undo_levels(void);   /* commands that can be taken back */
size_t undo_bytes(void); /* memory the store holds */
/* The records undo keeps, newest first, state_size() bytes each, at most count of
   them into out; the number written.  undo_import takes such records back, the
   world being left in the oldest one's state: 0, or -1 for a bad record (nothing
   is then kept); the world is left in the newest record's state. */
int undo_export(unsigned char *out, int count);
int undo_import(const unsigned char *records, int count, size_t size);

/* The game kept going where the backend keeps it (the browser): after every
   command the state of play and what undo holds are written to the resume file,
   from which the next run continues. */
void resume_keep(void);
int resume_load(void);    /* 0 when the game was taken up again */
void resume_forget(void); /* a new game: the resume file is removed */

#endif
