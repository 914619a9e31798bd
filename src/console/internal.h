/*
** What the console's own files share and nobody else needs: the text stream's and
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

/* What the dialogue pane's bottom line holds, told by the line editor: the command
   line being edited, with the cursor drawn as its last character or not. */
enum { EDIT_NONE = 0, EDIT_LINE = 1, EDIT_CURSOR = 2 };
void transcript_editing(int state);

/* The transcript file's share of the text stream; nothing while it is not written. */
void record_line(int pane, const char *text, int len);
void record_cleared(int pane);
void record_pending(int editing);
void record_picture(const char *path);
void record_flush(void);

#endif
