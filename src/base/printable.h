/*
** Text for a person at a terminal or in standard error, where a control byte
** would be acted on (a title changed, the screen cleared, the clipboard
** written) rather than shown.  Both functions write UTF-8 into out, which holds
** `size` bytes (at least 1), end it with a NUL, leave off a character that does
** not fit whole together with the rest, and return the bytes written before the
** NUL.  A buffer of 4 * len + 1 bytes always holds the whole text.
*/
#ifndef KQM_PRINTABLE_H
#define KQM_PRINTABLE_H

/* Text of the world (code page 437): every byte as the glyph the screen font
   draws for it, control bytes included (27 a left arrow, 127 a house). */
int printable_world_text(const char *text, int len, char *out, int size);

/* Bytes of a source file or a command line: well-formed UTF-8 as it is, except
   control characters (below 32, 127, U+0080 to U+009F); those and every byte
   that is not part of a well-formed character as \xHH, one escape per byte. */
int printable_source_text(const char *text, int len, char *out, int size);

#endif
