/*
** UTF-8, read and written in one place: source files, typed text from the
** window and the terminal, and everything the program shows a person in UTF-8.
*/
#ifndef KQM_UTF8_H
#define KQM_UTF8_H

/* The character that the n bytes at p begin (n >= 1), in *ch.  Returns its
   length (1 to 4) when it is whole and well formed; 0 when the n bytes are the
   start of a well-formed character that needs more; minus the bytes to pass over
   when they are not (an over-long form, a surrogate, past U+10FFFF, a stray or
   missing continuation byte): the lead byte and the continuation bytes that
   still fitted. */
int utf8_decode(const unsigned char *p, int n, unsigned long *ch);

/* The UTF-8 bytes of a Unicode character (up to U+10FFFF) in out; their count, 1 to 4. */
int utf8_encode(unsigned long character, char out[4]);

#endif
