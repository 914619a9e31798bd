/*
** Key codes of the terminal.  Printable characters arrive as UTF-8 and become
** their code page 437 bytes, as in the window.  Keys without text arrive as
** escape sequences (ESC [ ... or ESC O ...), given the codes a PC keyboard gives
** them; Backspace arrives as DEL or Ctrl+H, Enter as CR or LF.  Ctrl+T and Ctrl+Z
** are the transcript and undo keys, since the terminal driver passes them on as
** bytes.  An Escape key is told from the start of a sequence by what follows it.
*/
#include "term_keys.h"

#include "base/cp437.h"
#include "base/utf8.h"
#include "platform/platform.h"

enum { CTRL_T = 20, CTRL_Z = 26, ESC = 27, DEL = 127, LONGEST_SEQUENCE = 32 };

/* The cursor keys, Home and End by the final byte they share in ESC [ and ESC O. */
static int cursor_key(unsigned char final)
{
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    default: return TERM_NO_KEY;
    }
}

/* The key of ESC [ params final: cursor keys by their final byte, the others by
   their number before '~'.  Modifier parameters (after ';') are ignored. */
static int csi_key(int number, unsigned char final)
{
    if (final != '~') return cursor_key(final);
    switch (number) {
    case 1:
    case 7: return KEY_HOME;
    case 4:
    case 8: return KEY_END;
    case 2: return KEY_INSERT;
    case 3: return KEY_DELETE;
    case 5: return KEY_PAGE_UP;
    case 6: return KEY_PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return KEY_F1 + number - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return KEY_F6 + number - 17;
    case 23: return KEY_F11;
    case 24: return KEY_F12;
    default: return TERM_NO_KEY;
    }
}

static int ss3_key(unsigned char c)
{
    switch (c) {
    case 'M': return KEY_ENTER; /* Enter on the keypad in application mode */
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return KEY_F1 + (c - 'P');
    default: return cursor_key(c);
    }
}

static int escape_key(const unsigned char *b, int n, int complete, int *used)
{
    *used = 1;
    if (n == 1) return complete ? static_cast<int>(KEY_ESCAPE) : TERM_NEED_MORE;
    if (b[1] == 'O') {
        if (n == 2) {
            *used = 2;
            return complete ? TERM_NO_KEY : TERM_NEED_MORE;
        }
        *used = 3;
        return ss3_key(b[2]);
    }
    if (b[1] != '[') return KEY_ESCAPE; /* Escape, then an ordinary key */
    int number = 0, first = 1;
    for (int i = 2; i < n; i++) {
        unsigned char c = b[i];
        if (c >= 0x40 && c <= 0x7E) {
            *used = i + 1;
            return csi_key(number, c);
        }
        if (c == ';')
            first = 0;
        else if (first && c >= '0' && c <= '9' && number < 1000)
            number = number * 10 + (c - '0');
        if (i + 1 >= LONGEST_SEQUENCE) {
            *used = i + 1;
            return TERM_NO_KEY;
        }
    }
    *used = n;
    return complete ? TERM_NO_KEY : TERM_NEED_MORE;
}

static int utf8_key(const unsigned char *b, int n, int complete, int *used)
{
    unsigned long ch;
    int length = utf8_decode(b, n, &ch);
    if (length == 0) {
        *used = n;
        return complete ? TERM_NO_KEY : TERM_NEED_MORE;
    }
    if (length < 0) {
        *used = -length;
        return TERM_NO_KEY;
    }
    *used = length;
    int key = cp437_byte_of(ch);
    return key >= 0 ? key : TERM_NO_KEY;
}

int term_key_of(const unsigned char *b, int n, int complete, int *used)
{
    unsigned char c = b[0];
    *used = 1;
    if (c == ESC) return escape_key(b, n, complete, used);
    if (c >= 0x80) return utf8_key(b, n, complete, used);
    if (c == '\r' || c == '\n') return KEY_ENTER;
    if (c == DEL || c == 8) return KEY_BACKSPACE;
    if (c == CTRL_T) return KEY_TRANSCRIPT;
    if (c == CTRL_Z) return KEY_UNDO;
    return c;
}
