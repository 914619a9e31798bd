/*
** kqm-rot: scrambles an adventure source so that it cannot be read at a glance,
** and turns it back. A scrambled source starts with the marker line (the bytes
** 0x15 "crypt" 0x15) and holds every later line with its letters rotated by 13
** places; the compiler reads either form.
**
**   kqm-rot scramble in.adv out.adv
**   kqm-rot unscramble in.adv out.adv
**
** Bytes other than ASCII letters, line ends included, are copied unchanged. The
** output replaces its file only once it is complete, so in and out may be the same.
*/
#include "base/files.h"
#include "base/printable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

/* A path as it may be shown on standard error: control bytes as escapes. */
static const char *shown(const char *path)
{
    static char text[4 * 1024 + 1];
    size_t length = strnlen(path, 1024);
    printable_source_text(path, static_cast<int>(length), text, sizeof text);
    return text;
}

enum { INPUT_LIMIT = 64 * 1024 * 1024 };

static const char marker[] = "\x15"
                             "crypt"
                             "\x15";

static void rot13(char *text, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        char c = text[i];
        if ((c >= 'a' && c <= 'm') || (c >= 'A' && c <= 'M'))
            text[i] = static_cast<char>(c + 13);
        else if ((c >= 'n' && c <= 'z') || (c >= 'N' && c <= 'Z'))
            text[i] = static_cast<char>(c - 13);
    }
}

/* Whether the line at text is a marker line: the marker's 7 bytes, case ignored. */
static int marker_line(const char *text, size_t size)
{
    if (size < 7) return 0;
    for (int i = 0; i < 7; i++) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != marker[i]) return 0;
    }
    return 1;
}

/* The length of the line at text, its line end included. */
static size_t line_length(const char *text, size_t size)
{
    const char *end = static_cast<const char *>(memchr(text, '\n', size));
    return end ? static_cast<size_t>(end - text) + 1 : size;
}

static char *read_input(const char *path, size_t *size)
{
    /* As the game opens its files: only a regular file, never waiting for a FIFO's
       writer or a terminal, and a read that would block fails after a bounded wait. */
    FILE *f = open_regular(path, "rb");
    if (!f) {
        fprintf(stderr, "kqm-rot: cannot open %s\n", shown(path));
        return nullptr;
    }
    /* The buffer grows with what is read, so a small source costs little. */
    size_t room = 65536, got = 0;
    char *text = static_cast<char *>(malloc(room));
    while (text) {
        got += fread(text + got, 1, room - got, f);
        if (got < room || room > INPUT_LIMIT) break;
        room = room * 2 > size_t(INPUT_LIMIT) ? size_t(INPUT_LIMIT) + 1 : room * 2;
        char *more = static_cast<char *>(realloc(text, room));
        if (!more) free(text);
        text = more;
    }
    int bad = !text || ferror(f) || got > INPUT_LIMIT;
    fclose(f);
    if (bad) {
        fprintf(stderr, "kqm-rot: cannot read %s (or it is larger than 64 MiB)\n", shown(path));
        free(text);
        return nullptr;
    }
    *size = got;
    return text;
}

static int write_output(const char *path, const char *head, size_t head_size, const char *text,
                        size_t size)
{
    int result = replace_with_bytes(path, head, head_size, text, size);
    if (result == REPLACE_TOO_LONG)
        fprintf(stderr, "kqm-rot: path too long: %s\n", shown(path));
    else if (result == REPLACE_NOT_MOVED)
        fprintf(stderr, "kqm-rot: cannot replace %s\n", shown(path));
    else if (result != REPLACE_DONE)
        fprintf(stderr, "kqm-rot: cannot write %s: %s\n", shown(path), replace_failure());
    return result == REPLACE_DONE ? 0 : -1;
}

int main(int argc, char **argv)
{
    int scramble = argc == 4 && strcmp(argv[1], "scramble") == 0;
    if (argc != 4 || (!scramble && strcmp(argv[1], "unscramble") != 0)) {
        fprintf(stderr, "usage: kqm-rot scramble|unscramble in.adv out.adv\n");
        return 2;
    }
    size_t size = 0;
    char *text = read_input(argv[2], &size);
    if (!text) return 1;
    int result;
    if (scramble) {
        /* A source that starts with a marker line is read as scrambled already. */
        if (marker_line(text, size)) {
            fprintf(stderr, "kqm-rot: %s is scrambled already\n", shown(argv[2]));
            free(text);
            return 1;
        }
        /* The marker line ends the way the source's first line does. */
        size_t first = line_length(text, size);
        int crlf = first >= 2 && text[first - 1] == '\n' && text[first - 2] == '\r';
        char head[10];
        memcpy(head, marker, 7);
        memcpy(head + 7, crlf ? "\r\n" : "\n", crlf ? 3 : 2);
        rot13(text, size);
        result = write_output(argv[3], head, crlf ? 9 : 8, text, size);
    } else {
        size_t start = 0;
        while (start < size && marker_line(text + start, size - start))
            start += line_length(text + start, size - start);
        if (start == 0) {
            fprintf(stderr, "kqm-rot: %s is not scrambled\n", shown(argv[2]));
            free(text);
            return 1;
        }
        rot13(text + start, size - start);
        result = write_output(argv[3], "", 0, text + start, size - start);
    }
    free(text);
    return result == 0 ? 0 : 1;
}
