/*
** Reading the key stream (see keystream.h) from standard input or from bytes a
** test supplies.
*/
#include "keystream.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static const char *text_keys = nullptr; /* a test's key bytes, or null for stdin */
static const char *text_end = nullptr;
static int pushed[20]; /* bytes given back, read again first */
static int pushed_count = 0;

void key_stream_set(const char *bytes, size_t size)
{
    text_keys = bytes;
    text_end = bytes ? bytes + size : nullptr;
    pushed_count = 0;
}

static int next_byte(void)
{
    if (pushed_count > 0) return pushed[--pushed_count];
    if (text_keys) return text_keys < text_end ? static_cast<unsigned char>(*text_keys++) : -1;
#ifdef _WIN32
    /* A text stream would end the keys at a Ctrl+Z byte and fold CR LF early. */
    static int binary = 0;
    if (!binary) {
        _setmode(_fileno(stdin), _O_BINARY);
        binary = 1;
    }
#endif
    return getchar();
}

static void unread_byte(int c) { pushed[pushed_count++] = c; }

/* A brace form after its '{': the key it names, or -1 (nothing consumed beyond '{'). */
static int brace_key(void)
{
    static const struct {
        const char *name;
        int key;
    } names[] = {
        {"Enter", KEY_ENTER},      {"Esc", KEY_ESCAPE},
        {"BS", KEY_BACKSPACE},     {"Up", KEY_UP},
        {"Down", KEY_DOWN},        {"F12", KEY_F12},
        {"PrtSc", KEY_SCREENSHOT}, {"{", '{'},
        {"PgUp", KEY_PAGE_UP},     {"PgDn", KEY_PAGE_DOWN},
        {"Undo", KEY_UNDO},        {"Transcript", KEY_TRANSCRIPT},
    };
    char word[16];
    int n = 0, c;
    /* Read up to the closing brace; the forms are short, so a long run is no form. */
    while ((c = next_byte()) >= 0 && c != '}' && n < 15) word[n++] = static_cast<char>(c);
    word[n] = '\0';
    if (c == '}') {
        for (const auto &k : names)
            if (strcmp(word, k.name) == 0) return k.key;
        /* Key codes are 16-bit: a larger number names no key. */
        if (n > 0 && n <= 5 && strspn(word, "0123456789") == static_cast<size_t>(n)
            && atoi(word) <= 65535)
            return atoi(word);
    }
    /* Not a form: the brace is a key and what followed it is read again as keys. */
    if (c >= 0) unread_byte(c);
    while (n > 0) unread_byte(static_cast<unsigned char>(word[--n]));
    return '{';
}

int key_stream_next(void)
{
    int c = next_byte();
    if (c < 0) return -1;
    if (c == '\r') {
        int d = next_byte();
        if (d != '\n' && d >= 0) unread_byte(d);
        return KEY_ENTER;
    }
    if (c == '\n') return KEY_ENTER;
    if (c == '{') return brace_key();
    return c;
}
