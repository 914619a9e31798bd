/*
** The text stream: every line drawn in the location-name box (pane 1), the
** description (2) and the dialogue pane (3), every pane cleared and every
** picture shown, in the order it happened.  The console feeds it where it draws.  It goes on to the one
** sink the program links (sink.h: kqm-run's pane log, kqm-text's terminal, the
** browser page's live region, or nothing for the window) and, while the player
** has it on, to the transcript file NAME-transcript.txt.
**
** Texts are code page 437 bytes, not terminated.
*/
#ifndef KQM_TEXTSTREAM_H
#define KQM_TEXTSTREAM_H

/* A line of `len` bytes drawn in `pane` at pixel offset `start` from the pane's left;
   `bottom` tells it was drawn on the pane's bottom line, `scrolled` that the pane
   moved up one line first, `wrapped` that the pane wrapped the text there, so that
   it goes on in the next line.  Lines of the picture pane are no part of the stream. */
void stream_line(int pane, const char *text, int len, int start, int bottom, int scrolled, int wrapped);
void stream_cleared(int pane);         /* the pane's text rectangle was filled */
void stream_screen_cleared(void);      /* the whole screen was cleared: no line of its own */
void stream_picture(const char *path); /* a picture was shown; null: the pane was cleared */

/* What the dialogue pane's bottom line holds, told by the line editor: the command
   line being edited, with the cursor drawn as its last character or not. */
enum { EDIT_NONE = 0, EDIT_LINE = 1, EDIT_CURSOR = 2 };
void stream_editing(int state);

/* Moments of play that a reader is told of besides the lines: the program waits
   for the player's key (a question is then announced where questions are), a
   command was taken back (the place is then told in full), a game has ended. */
enum { MARK_WAITING = 1, MARK_UNDONE = 2, MARK_GAME_OVER = 3 };
void stream_mark(int mark);

/* Finishes the dialogue pane's pending line and writes out what is held back: at
   the end of the run, and whenever a test wants the stream complete. */
void stream_flush(void);
/* The screen is about to close: a sink that decides late (the reader's view) says
   what it still holds. */
void stream_closing(void);

/* The transcript file, NAME-transcript.txt, started and stopped by the transcript
   key: transcript_toggle returns 1 when it started, 0 when it stopped, -1 when the
   file cannot be written. */
int transcript_toggle(void);
int transcript_path(char *path, int size); /* 0, or -1 when it does not fit */

#endif
