/*
** The window title with its notes, shared by the window backends.  A standing note
** (the transcript being written) stays until it is replaced; a brief note (a
** screenshot written, undo, a page of scrollback) stands over it for its time and
** then gives the standing note back.  The backend shows title_text() whenever a
** call says the title changed, and wakes its wait when a brief note runs out.
** Backends only: nothing outside src/platform uses it.
*/
#ifndef KQM_TITLENOTE_H
#define KQM_TITLENOTE_H

void title_set_name(const char *name); /* the adventure's title; clears the notes */
/* The note as plat_title_note takes it: ms > 0 brief, 0 standing; a null note ends
   the brief note (ms > 0) or the standing one (ms 0). */
void title_set_note(const char *note, int ms, long long now);
const char *title_text(void);             /* the name and the note in force */
const char *title_brief_note(void);       /* the brief note in force, or "" */
long long title_note_left(long long now); /* ms the brief note has left; -1: none */
int title_expire(long long now);          /* 1 when a brief note has just ended */

#endif
