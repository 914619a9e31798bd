/*
** The headless backend: the screen stays in memory, keys come from a stream of
** bytes (standard input unless a test supplies text), and time is virtual, so a
** timed pause ends at once while the clock still shows it as having lasted.
**
** The stream: every byte is the key of that code, a line feed (alone or after a
** carriage return) is Enter, and braces name other keys: {Enter} {Esc} {BS} {Up}
** {Down} {F12} {PrtSc}, {N} for decimal code N up to 65535, {{} for a brace.  A
** brace that starts none of these is the brace key itself.
*/
#include "headless.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static const char *text_keys = nullptr;     /* a test's key bytes, or null for stdin */
static const char *text_end = nullptr;
static jmp_buf *end_jump = nullptr;
static int exit_at_end = 1;
static int pushed[20];                       /* bytes given back, read again first */
static int pushed_count = 0;
static long long virtual_ms = 0;

void headless_set_keys(const char *stream)
{
    headless_set_key_bytes(stream, strlen(stream));
}

void headless_end_jump(jmp_buf *target) { end_jump = target; }

void headless_set_key_bytes(const char *bytes, size_t size)
{
    text_keys = bytes;
    text_end = bytes + size;
    pushed_count = 0;
}

void headless_exit_at_end(int on) { exit_at_end = on; }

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
    static const struct { const char *name; int key; } names[] = {
        {"Enter", KEY_ENTER}, {"Esc", KEY_ESCAPE}, {"BS", KEY_BACKSPACE}, {"Up", KEY_UP},
        {"Down", KEY_DOWN}, {"F12", KEY_F12}, {"PrtSc", KEY_SCREENSHOT}, {"{", '{'},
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
        if (n > 0 && n <= 5 && strspn(word, "0123456789") == static_cast<size_t>(n) &&
            atoi(word) <= 65535)
            return atoi(word);
    }
    /* Not a form: the brace is a key and what followed it is read again as keys. */
    if (c >= 0) unread_byte(c);
    while (n > 0) unread_byte(static_cast<unsigned char>(word[--n]));
    return '{';
}

static int stream_key(void)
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

int plat_open(const char *) { return 0; }

void plat_close(void) {}

void plat_present(void) {}

int plat_read_key(void)
{
    int k = stream_key();
    if (k < 0 && end_jump) longjmp(*end_jump, 1);
    if (k < 0 && exit_at_end) exit(plat_exit_status(0));
    return k;
}

int plat_key_waiting(void) { return 0; }

long long plat_clock_ms(void) { return virtual_ms; }

void plat_sleep_ms(int ms)
{
    if (ms > 0) virtual_ms += ms;
}

int plat_message_box(const char *, const char *) { return 0; }

int plat_wait_char(void) { return stream_key(); }

int plat_wants_transcript(void) { return 1; }

void plat_poll(void) {}

int plat_exit_status(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kqm-run: the transcript could not be written to standard output\n");
        return 1;
    }
    return status;
}
