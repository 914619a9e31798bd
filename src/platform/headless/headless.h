/*
** The headless backend's own controls, for tests that play without standard input.
*/
#ifndef KQM_HEADLESS_H
#define KQM_HEADLESS_H

/* Takes keys from this text (key stream notation) instead of standard input. */
void headless_set_keys(const char *stream);
/* Ends the run when keys run out (the default), or makes plat_read_key return -1. */
void headless_exit_at_end(int on);

#endif
