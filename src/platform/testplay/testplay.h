/*
** The backend a test driver plays through: keys come from a queue the driver
** fills whenever the game waits for one, and the text stream is kept as lines the
** driver reads, in the form of kqm-run's pane log ("2|text", "3#", "0|path").
** Time is virtual, as in the headless backend.
*/
#ifndef KQM_TESTPLAY_H
#define KQM_TESTPLAY_H

#include <csetjmp>
#include <string>

/* Appends a key to the queue. */
void testplay_push_key(int key);
/* Called when the game waits for a key and the queue is empty; when the queue is
   still empty afterwards the game jumps to the end target. */
void testplay_when_empty(void (*fill)(void));
void testplay_end_jump(jmp_buf *target);
/* What the game showed since the last take: finished lines, each ending in '\n'.
   The dialogue pane's bottom line still open (a prompt, a question) is not among
   them; testplay_open_line gives it. */
std::string testplay_take_shown(void);
const std::string &testplay_open_line(void);
/* The character read after compiler warnings. */
void testplay_reset(void); /* empties the queue and what was shown */

#endif
