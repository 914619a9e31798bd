/*
** UTF-8 sources (CharSet=u): every character becomes the code page 437 byte that
** the font draws for it, and a character the font does not have becomes '?'.  A
** byte that is not part of a well-formed UTF-8 sequence becomes '?' too.  A
** character whose byte would split or end the line (tab, line feed, carriage
** return) becomes '?', and so does a no-break space at the very end of a line,
** where its byte would read as the mark of a line cut in pieces.  The piece mark
** itself, the byte 0xFF closing a full read, is kept.
*/
#include "compiler/compiler.h"
#include "compiler/trace.h"
#include "base/cp437.h"
#include "base/utf8.h"

#include <string.h>

enum { PIECE_MARK = 0xFF, NOT_UTF8 = 0x80000000UL };

void utf8_to_cp437(char *line)
{
    unsigned char *in = reinterpret_cast<unsigned char *>(line);
    unsigned char *out = in;
    const unsigned char *end = in + strlen(line);
    int column = 1;
    while (*in) {
        unsigned char c = *in;
        if (c < 0x80 || (c == PIECE_MARK && in[1] == '\0')) {
            *out++ = c;
            in++;
            column++;
            continue;
        }
        unsigned long ch;
        int n = utf8_decode(in, static_cast<int>(end - in), &ch);
        if (n < 0) n = 0;
        int b = n ? cp437_glyph_byte(ch) : -1;
        if (b == '\t' || b == '\n' || b == '\r' || (b == PIECE_MARK && in[n] == '\0')) b = -1;
        if (b < 0) {
            trace_char(column, n ? ch : NOT_UTF8 | c);
            b = '?';
        }
        *out++ = static_cast<unsigned char>(b);
        in += n ? n : 1;
        column++;
    }
    *out = '\0';
}
