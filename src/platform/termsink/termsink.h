/*
** The terminal's sink of the text stream, kqm-text's (termsink.cpp).  The terminal
** backend's own part of it: a signal that ends the program finishes the open line
** first, so the shell's prompt starts on a line of its own.
*/
#ifndef KQM_TERMSINK_H
#define KQM_TERMSINK_H

/* Safe in a signal handler: writes a line end when a line is open. */
void termsink_break(void);

#endif
