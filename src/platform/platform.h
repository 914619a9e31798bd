/*
** What a backend gives the program: the device (a place to show the screen
** surface, keys, a clock) and a few program services (notes, start-up message
** boxes, keeping a saved file, the exit status).  Each program links exactly one
** backend: the window, the terminal, the browser page, or the headless screen
** with its key stream.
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

/* The functions have C linkage, so that a backend built as a module (the window,
   src/platform/sdlload) can be looked up by their plain names. */
extern "C" {

/* ---- The device: every backend defines these. ---- */

int plat_open(const char *title); /* shows the screen; a null or empty title keeps the default */
void plat_close(void);
/* Waits for a key and returns its code.  When no key can ever come (the window was
   closed, the key stream ended) the program ends here, with plat_exit_status(0). */
int plat_read_key(void);
long long plat_clock_ms(void); /* milliseconds from an arbitrary start */
void plat_sleep_ms(int ms);
/* Sleeps until a key can be read or ms have passed, whichever comes first; 1 when a
   key is waiting (it is not read), 0 when the time ran out. */
int plat_wait_key_ms(int ms);
/* The single character read after compiler warnings, before play begins. */
int plat_wait_char(void);

/* ---- Program services: each has a shared default (src/platform/defaults), which
   the linker takes only when no backend or sink of the program defines it. ---- */

/* A note after the window's title where there is one.  ms > 0: a brief note for ms
   milliseconds, after which the standing note shows again; ms 0: the standing note,
   until replaced.  A null note ends the brief note (ms > 0) or the standing one.
   Default: no note. */
void plat_title_note(const char *note, int ms);
/* Shows a start-up message in a box where the platform has one; 1 when shown.
   Default: 0, no box. */
int plat_message_box(const char *text, const char *caption);
/* A file the player keeps has just been written completely to path: a saved game,
   the screenshot, or lines added to the transcript file.  Where files need a further
   step to survive or to reach the player (the browser's storage, a download), it is
   taken here: 0 when the file is kept, -1 when it could not be, and the file then
   holds its earlier contents again.  Only a saved game's result is looked at.
   Default: 0. */
int plat_file_written(const char *path);
/* 1 where the state of play is kept after every command so that the next run takes
   the game up again (the browser, whose page may be closed at any moment); it
   returns once the kept state and the slots can be read.  `layout` names what a
   saved game of this adventure holds (play/resume.cpp), so that a backend keeping
   slots for several adventures keys them by it.  Default: 0. */
int plat_keeps_play(const char *layout);
/* Called often while scripts run without waiting for a key: looks at the window's
   pending events without waiting, so that a close or a termination request ends
   the program here (status 0) however long the scripts go on.  Cheap to call: it
   looks at the events only when some milliseconds have passed since the last look.
   Default: nothing. */
void plat_poll(void);
/* The status the program ends with, given the one it chose.  The sinks that write
   standard output (kqm-run's pane log, kqm-text's terminal) make it 1, with a
   message on standard error, when their output could not be written whole.
   Default: the status unchanged. */
int plat_exit_status(int status);
}

#endif
