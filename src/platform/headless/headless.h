/*
** The headless backend's own controls, for tests that play without standard input.
*/
#ifndef KQM_HEADLESS_H
#define KQM_HEADLESS_H

#include <csetjmp>
#include <cstddef>

/* Takes keys from this text (key stream notation) instead of standard input. */
void headless_set_keys(const char *stream);
/* The same for keys given as bytes, which may include NUL (the key of code 0). */
void headless_set_key_bytes(const char *bytes, size_t size);
/* Ends the run when keys run out (the default), or makes plat_read_key return -1. */
void headless_exit_at_end(int on);
/* When set, running out of keys jumps here instead: a harness that plays whole games
   in one process gets control back.  Null clears it. */
void headless_end_jump(jmp_buf *target);
/* Calls `look` before every key handed out (null: nothing), so that a test can
   look at the world at each point where the game waits for the player. */
void headless_before_key(void (*look)(void));

#endif
