/*
** The text console: the play screen with its four framed panes and colours, the
** pane writer with variable expansion and word wrap, the keyboard prompts and the
** line editor with its history, pauses and screenshots.  What it draws in the
** panes it also feeds to the text stream (textstream/textstream.h).
*/
#ifndef KQM_CONSOLE_H
#define KQM_CONSOLE_H

#include "gfx/gfx.h"

enum { PANE_PICTURE = 0, PANE_NAME = 1, PANE_DESCRIPTION = 2, PANE_DIALOGUE = 3 };
enum { OUT_FILL = 1, OUT_CLEAR = 2, OUT_BOTTOM = 4, OUT_SCROLL = 8 };
enum { LINE_HEIGHT = 16, EXPAND_BUFFER = 2048 };

struct PaneRect {
    int x1, y1, x2, y2;
};
extern const PaneRect pane_frames[4]; /* frame rectangles, corners inclusive */
extern const PaneRect pane_texts[4];  /* text rectangles: the frames inset by 4 */

extern int current_pane;
extern int output_mode;
extern int line_cursor;
extern GfxColor bg_value;
extern GfxColor fg_value;
extern GfxColor text_fg; /* the text colours, fixed when the screen opens */
extern GfxColor text_bg;

/* The work of drawing done so far: a unit for every line drawn and every pane
   cleared, SCROLL_UNITS for a line that scrolls its pane (the whole pane moves),
   PICTURE_UNITS for every picture loaded or cleared.  The script runner charges
   it to a walk's budget of work. */
enum { SCROLL_UNITS = 4, PICTURE_UNITS = 50 };
extern long long drawn_units;
/* Lets the window look at its events while scripts run without waiting for a key,
   so that closing it or ending the program takes effect at once. */
void keep_responsive(void);

/* Screen and colours. */
int open_screen(void);
int close_screen(void);
int draw_frames(void);
int set_text_colours(int rgb_mode);
int colour_rgb(int colour, int *red, int *green, int *blue);

/* Text panes. */
int pane_write(const char *text);
int pane_write_at(const char *text, int start);
int expand_vars(const char *source, char *dest); /* dest holds EXPAND_BUFFER bytes */
int clear_dialogue(void);
/* How many lines the text takes in the pane when its first line starts at pixel
   offset `start`: the writer's own wrap, with nothing drawn. */
int pane_text_lines(const char *text, int pane, int start);
/* 1: lines at the foot of a pane, scrolled in or written over it, may be put off
   until the screen is read or drawn there, so that a run of them moves the pane
   once; 0: each line is drawn at once (the same pixels, more slowly), for
   checking. */
extern int batch_scrolls;

/* Prompts and the line editor. */
int ask_yes_no(const char *question);
int ask_choice(const char *question, int count);
int read_command_line(char *buffer, int max_length);
/* The same, where the undo key may answer: undo_allowed 1 when a command can be
   taken back (the result is then ANSWER_UNDO), 0 when none can, -1 when the key
   means nothing here. */
enum { ANSWER_UNDO = 2 };
int ask_yes_no_or_undo(const char *question, int undo_allowed);
int read_command_line_or_undo(char *buffer, int max_length, int undo_allowed);
void pause_for(int thousandths);
/* What the key being read is for, set by every prompt before it reads one, so that
   a backend playing from a script can tell a command line from a question. */
enum { KEY_FOR_COMMAND = 1, KEY_FOR_YES_NO = 2, KEY_FOR_CHOICE = 3, KEY_FOR_PAUSE = 4 };
extern int key_wanted;
void history_reset(void);
void history_store(const char *line);
int history_older(char *buffer);
int history_newer(char *buffer);

int take_screenshot(void);

/* The player's pictures switch, turned by F12 in the line editor: while it is 0,
   the picture pane shows no pictures. */
extern int pictures_enabled;
/* Called when F12 turns the pictures back on, so that the pane shows its picture
   at once rather than at the next change; the game sets it, null draws nothing. */
extern void (*pictures_back_on)(void);

/* The picture pane's share of the text stream, its work counted in drawn_units:
   a picture was shown (its path), or the pane was cleared (null). */
void pane_picture(const char *path);

#endif
