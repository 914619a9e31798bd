/*
** The UTF-8 decoder and encoder.  The decoder accepts exactly the well-formed
** sequences, so that every reader of UTF-8 agrees on what is a character.
*/
#include "base/utf8.h"

/* The range the second byte of a sequence may take, which depends on the lead:
   it is what excludes over-long forms, surrogates and values past U+10FFFF. */
static int second_byte_fits(unsigned char lead, unsigned char b)
{
    switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return (b & 0xC0) == 0x80;
    }
}

int utf8_decode(const unsigned char *p, int n, unsigned long *ch)
{
    unsigned char c = p[0];
    int length;
    unsigned long v;
    if (c < 0x80) {
        *ch = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        v = c & 0x07;
    } else
        return -1;
    for (int i = 1; i < length; i++) {
        if (i >= n) return 0;
        int fits = i == 1 ? second_byte_fits(c, p[i]) : (p[i] & 0xC0) == 0x80;
        if (!fits) return -i;
        v = (v << 6) | (p[i] & 0x3F);
    }
    *ch = v;
    return length;
}

int utf8_encode(unsigned long character, char out[4])
{
    unsigned long c = character;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}
