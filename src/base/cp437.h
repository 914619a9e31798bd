/*
** Code page 437, the character set of the screen font and of every text the
** program draws: which character each byte shows, which byte shows a typed
** character, and those characters as UTF-8.  The backends need it for keys,
** titles and the text stream, the source reader for UTF-8 sources, the transcript
** file and the authors' tools for what they write.
*/
#ifndef KQM_CP437_H
#define KQM_CP437_H

/* The byte for a Unicode character: 32..126 as themselves, others as the byte of
   code page 437 that shows them, -1 when there is none (control characters too). */
int cp437_byte_of(unsigned long character);
/* The byte whose glyph is the Unicode character: like cp437_byte_of, and also the
   pictures of the control bytes 1..31 and 127 (a smiley, a note, an arrow ...).
   -1 when the font has no such character. */
int cp437_glyph_byte(unsigned long character);
/* The Unicode character that byte b shows (bytes below 128 as themselves). */
unsigned cp437_char_of(unsigned char b);
/* The same, but control bytes as the pictures the font draws for them (1 a smiling
   face, 27 a left arrow, 127 a house, 0 a blank), so no text turns into a control. */
unsigned cp437_glyph_of(unsigned char b);
/* `len` bytes of code page 437 as UTF-8 in out, which holds `size` bytes; a
   character that does not fit whole is left off with the rest.  The bytes written. */
int cp437_to_utf8(const char *text, int len, char *out, int size);

#endif
