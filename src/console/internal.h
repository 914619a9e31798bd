/*
** What the console's own files share and nobody else needs: the text stream's
** hooks for drawn lines and cleared panes, called where the drawing happens.
*/
#ifndef KQM_CONSOLE_INTERNAL_H
#define KQM_CONSOLE_INTERNAL_H

/* A line of `len` bytes drawn in `pane` at pixel offset `start` from the pane's left.
   `scrolled` tells that the dialogue pane moved up before this bottom line. */
void transcript_line(int pane, const char *text, int len, int start, int bottom, int scrolled);
void transcript_cleared(int pane);      /* the pane's text rectangle was filled */
void transcript_screen_cleared(void);   /* the whole screen was cleared: no line of its own */

/* What the dialogue pane's bottom line holds, told by the line editor: the command
   line being edited, with the cursor drawn as its last character or not. */
enum { EDIT_NONE = 0, EDIT_LINE = 1, EDIT_CURSOR = 2 };
void transcript_editing(int state);

#endif
