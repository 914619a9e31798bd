/*
** Field splitting and the case-blind comparisons used by every reader and by
** the vocabulary lookups.  Only the ASCII letters are folded.
*/
#include "world.h"

static int lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

char *next_field(char **cursor, const char *delimiter)
{
    if (!*cursor) return nullptr;
    char *field = *cursor;
    char *p = field;
    while (*p && *p != delimiter[0]) p++;
    if (*p) {
        *p = '\0';
        *cursor = p + 1;
    } else {
        *cursor = nullptr;
    }
    return field;
}

int compare_nocase_n(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++) {
        int ca = lower(static_cast<unsigned char>(a[i]));
        int cb = lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return static_cast<signed char>(ca - cb);
        if (ca == 0) return 0;
    }
    return 0;
}

int compare_nocase(const char *a, const char *b)
{
    for (int i = 0;; i++) {
        int ca = lower(static_cast<unsigned char>(a[i]));
        int cb = lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return static_cast<signed char>(ca - cb);
        if (ca == 0) return 0;
    }
}
