/*
** What the console's own files share and nobody else needs: the scrollback's
** hooks for drawn lines and cleared panes, called where the drawing happens, and
** the key reading that lets the player scroll back.
*/
#ifndef KQM_CONSOLE_INTERNAL_H
#define KQM_CONSOLE_INTERNAL_H

/* The scrollback's record of the dialogue pane, fed where its lines are drawn. */
void scrollback_line(const char *text, int len, int start, int bottom, int scrolled);
void scrollback_cleared(void);
void scrollback_reset(void);
/* A key for a prompt, after any Page Up and Page Down have been shown. */
int read_key_live(void);

#endif
