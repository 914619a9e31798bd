/*
** World text and source bytes made safe to show on a terminal.
*/
#include "base/printable.h"

#include "base/cp437.h"
#include "base/utf8.h"

int printable_world_text(const char *text, int len, char *out, int size)
{
    // One byte of size is held back here for the NUL written below.
    int n = cp437_to_utf8(text, len, out, size - 1);
    out[n] = '\0';
    return n;
}

static int is_control(unsigned long ch) { return ch < 32 || (ch >= 127 && ch <= 0x9F); }

int printable_source_text(const char *text, int len, char *out, int size)
{
    static const char hex[] = "0123456789abcdef";
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    int n = 0;
    for (int i = 0; i < len;) {
        unsigned long ch;
        int k = utf8_decode(p + i, len - i, &ch);
        if (k > 0 && !is_control(ch)) {
            // Stopping, not skipping, keeps the output an unbroken prefix of the text.
            if (n + k > size - 1) break;
            for (int j = 0; j < k; j++) out[n++] = text[i + j];
            i += k;
            continue;
        }
        // Truncated, malformed and control sequences all land here. Only one byte is consumed
        // whatever k says, so U+0085 (C2 85) gives \xc2, then its leftover 85 fails to decode and
        // gives \x85.
        if (n + 4 > size - 1) break;
        out[n++] = '\\';
        out[n++] = 'x';
        out[n++] = hex[p[i] >> 4];
        out[n++] = hex[p[i] & 15];
        i++;
    }
    out[n] = '\0';
    return n;
}
