/*
** What a backend gives the program: a place to show the screen surface, keys,
** a clock, and the few system messages of start-up.  Each program links exactly
** one backend (the window, or the headless screen with its key stream).
*/
#ifndef KQM_PLATFORM_H
#define KQM_PLATFORM_H

/* Key codes: the one table of them.  Characters come as their code page 437 byte;
   keys without text have the codes a PC keyboard gives them (256 + scan code),
   and the program's own keys (undo, transcript) come after those.  The browser
   page's codes are read from these lines when it is built, so each stays in the
   form KEY_NAME = number, one to a line. */
enum {
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_DEL = 127,
    KEY_F1 = 315,
    KEY_F2 = 316,
    KEY_F3 = 317,
    KEY_F4 = 318,
    KEY_F5 = 319,
    KEY_F6 = 320,
    KEY_F7 = 321,
    KEY_F8 = 322,
    KEY_F9 = 323,
    KEY_F10 = 324,
    KEY_HOME = 327,
    KEY_UP = 328,
    KEY_PAGE_UP = 329,
    KEY_LEFT = 331,
    KEY_RIGHT = 333,
    KEY_END = 335,
    KEY_DOWN = 336,
    KEY_PAGE_DOWN = 337,
    KEY_INSERT = 338,
    KEY_DELETE = 339,
    KEY_SCREENSHOT = 370,
    KEY_F11 = 389,
    KEY_F12 = 390,
    KEY_UNDO = 400,
    KEY_TRANSCRIPT = 401
};

int plat_open(const char *title);       /* shows the screen; a null or empty title keeps the default */
void plat_close(void);
void plat_present(void);                /* the screen surface has changed */
/* Waits for a key and returns its code.  When no key can ever come (the window was
   closed, the key stream ended) the program ends here with status 0. */
int plat_read_key(void);
int plat_key_waiting(void);             /* 1 when a key can be read without waiting */
long long plat_clock_ms(void);          /* milliseconds from an arbitrary start */
void plat_sleep_ms(int ms);
/* Sleeps until a key can be read or ms have passed, whichever comes first; 1 when a
   key is waiting (it is not read), 0 when the time ran out. */
int plat_wait_key_ms(int ms);
/* A note after the window's title where there is one.  ms > 0: a brief note for ms
   milliseconds, after which the standing note shows again; ms 0: the standing note,
   until replaced.  A null note ends the brief note (ms > 0) or the standing one. */
void plat_title_note(const char *note, int ms);
/* Shows a start-up message in a box where the platform has one; 1 when shown. */
int plat_message_box(const char *text, const char *caption);
/* The single character read after compiler warnings, before play begins. */
int plat_wait_char(void);
int plat_wants_transcript(void);        /* 1 for the backend that prints what was drawn */
/* A saved game has just been written completely to path.  Where files need a further
   step to survive (the browser's storage), it is taken here: 0 when the file is kept,
   -1 when it could not be, and the file then holds its earlier contents again. */
int plat_file_written(const char *path);

/* Called often while scripts run without waiting for a key: looks at the window's
   pending events without waiting, so that a close or a termination request ends
   the program here (status 0) however long the scripts go on.  Cheap to call: it
   looks at the events only when some milliseconds have passed since the last look. */
void plat_poll(void);
/* The status the program ends with, given the one it chose: the headless backend
   makes it 1, with a message on standard error, when its transcript could not be
   written whole. */
int plat_exit_status(int status);

/* The text stream: the text drawn in the name box (pane 1), the description (2) and
   the dialogue pane (3), in the order of the headless transcript, for a backend that
   shows or speaks it as text.  Texts are code page 437 bytes, not terminated.
   Finished lines have their trailing blanks removed; a line of the dialogue pane is
   finished when it scrolls away or anything else is reported after it.  Backends
   that have no use for it define these as empty. */
void plat_text_line(int pane, const char *text, int len);
void plat_text_cleared(int pane);       /* the pane's text was wiped; 0: the whole screen */
/* The dialogue pane's bottom line as it stands after each change, blanks kept.
   `editing` is 1 while it is the command line being typed: the prompt and the
   characters so far, without the cursor drawn after them.  The line is finished by
   the next plat_text_line for pane 3. */
void plat_text_pending(const char *text, int len, int editing);
void plat_text_picture(const char *path);       /* the picture shown; null: pane cleared */

#endif
