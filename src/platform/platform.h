/*
** What a backend gives the program: a place to show the screen surface, keys,
** a clock, and the few system messages of start-up.  Each program links exactly
** one backend (the window, or the headless screen with its key stream).
*/
#ifndef KQM_PLATFORM_H
#define KQM_PLATFORM_H

/* Key codes delivered besides ordinary characters. */
enum {
    KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_ESCAPE = 27,
    KEY_UP = 328, KEY_DOWN = 336, KEY_SCREENSHOT = 370, KEY_F12 = 390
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
/* Shows a start-up message in a box where the platform has one; 1 when shown. */
int plat_message_box(const char *text, const char *caption);
/* The single character read after compiler warnings, before play begins. */
int plat_wait_char(void);
int plat_wants_transcript(void);        /* 1 for the backend that prints what was drawn */
/* Called often while scripts run without waiting for a key: looks at the window's
   pending events without waiting, so that a close or a termination request ends
   the program here (status 0) however long the scripts go on.  Cheap to call: it
   looks at the events only when some milliseconds have passed since the last look. */
void plat_poll(void);
/* The status the program ends with, given the one it chose: the headless backend
   makes it 1, with a message on standard error, when its transcript could not be
   written whole. */
int plat_exit_status(int status);

#endif
