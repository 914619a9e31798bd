/*
** Turning the bytes a terminal sends into the program's key codes.
*/
#ifndef KQM_TERM_KEYS_H
#define KQM_TERM_KEYS_H

enum { TERM_NO_KEY = -1, TERM_NEED_MORE = -2 };

/* The key at the start of the n bytes b (n > 0), with *used set to the bytes it
   took.  TERM_NO_KEY for bytes that give no key (an unknown escape sequence, a
   character outside code page 437); TERM_NEED_MORE when the bytes may be the start
   of a longer sequence and `complete` is 0.  With `complete` 1 no more bytes are
   coming soon: a lone Escape is the Escape key, a cut sequence gives no key. */
int term_key_of(const unsigned char *b, int n, int complete, int *used);

#endif
