/*
** What the console's own files share and nobody else needs: the transcript's and
** the scrollback's hooks for drawn lines and cleared panes, called where the
** drawing happens, and the key reading that lets the player scroll back.
*/
#ifndef KQM_CONSOLE_INTERNAL_H
#define KQM_CONSOLE_INTERNAL_H

/* A line of `len` bytes drawn in `pane` at pixel offset `start` from the pane's left.
   `scrolled` tells that the dialogue pane moved up before this bottom line. */
void transcript_line(int pane, const char *text, int len, int start, int bottom, int scrolled);
void transcript_cleared(int pane);      /* the pane's text rectangle was filled */
void transcript_screen_cleared(void);   /* the whole screen was cleared: no line of its own */

/* The scrollback's record of the dialogue pane, fed where its lines are drawn. */
void scrollback_line(const char *text, int len, int start, int bottom, int scrolled);
void scrollback_cleared(void);
void scrollback_reset(void);
/* A key for a prompt, after any Page Up and Page Down have been shown. */
int read_key_live(void);

#endif
