/*
** The protocol's framing: header lines ending in CRLF, of which only
** Content-Length matters, a blank line, then exactly that many bytes.  Header
** lines are bounded, and a body above LSP_MESSAGE_MAX is skipped rather than held.
*/
#include "lsp/lsp.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

enum { HEADER_LINE_MAX = 1024, HEADER_LINES_MAX = 32 };

/* One header line without its line end: 0, 1 when cut (too long), -1 at the end. */
static int header_line(FILE *in, char *line, size_t size)
{
    size_t n = 0;
    int cut = 0, c;
    while ((c = getc(in)) != EOF && c != '\n') {
        if (n + 1 < size)
            line[n++] = static_cast<char>(c);
        else
            cut = 1;
    }
    if (c == EOF && n == 0) return -1;
    if (n > 0 && line[n - 1] == '\r') n--;
    line[n] = '\0';
    return cut;
}

long lsp_read_message(FILE *in, char **body, size_t *cap)
{
    char line[HEADER_LINE_MAX];
    long long length = -1;
    int broken = 0, lines = 0;
    for (;;) {
        int got = header_line(in, line, sizeof line);
        if (got < 0) return -1;
        if (got > 0) broken = 1;
        if (line[0] == '\0') {
            if (lines == 0) continue; /* blank lines between messages */
            break;
        }
        if (++lines > HEADER_LINES_MAX) broken = 1;
        static const char key[] = "content-length:";
        if (strncasecmp(line, key, sizeof key - 1) == 0) {
            const char *v = line + sizeof key - 1;
            while (*v == ' ' || *v == '\t') v++;
            char *end;
            long long n = strtoll(v, &end, 10);
            while (*end == ' ' || *end == '\t') end++;
            if (end == v || *end || n < 0)
                broken = 1;
            else
                length = n;
        }
    }
    if (length < 0) return -2;
    if (broken || length > LSP_MESSAGE_MAX) {
        for (long long i = 0; i < length; i++)
            if (getc(in) == EOF) return -1;
        return -2;
    }
    size_t need = static_cast<size_t>(length) + 1;
    if (need > *cap) {
        char *p = static_cast<char *>(realloc(*body, need));
        if (!p) {
            for (long long i = 0; i < length; i++)
                if (getc(in) == EOF) return -1;
            return -2;
        }
        *body = p;
        *cap = need;
    }
    if (fread(*body, 1, static_cast<size_t>(length), in) != static_cast<size_t>(length)) return -1;
    (*body)[length] = '\0';
    return static_cast<long>(length);
}

int lsp_write_messages(FILE *out, const char *outbox, size_t length)
{
    size_t i = 0;
    while (i < length) {
        const char *end = static_cast<const char *>(memchr(outbox + i, '\n', length - i));
        size_t n = end ? static_cast<size_t>(end - (outbox + i)) : length - i;
        if (fprintf(out, "Content-Length: %zu\r\n\r\n", n) < 0) return -1;
        if (fwrite(outbox + i, 1, n, out) != n) return -1;
        i += n + 1;
    }
    return fflush(out) == 0 ? 0 : -1;
}
