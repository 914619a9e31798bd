/*
** The pane log (panelog.h), the sink kqm-run and the tests link.  Every finished
** line with its pane's number, every cleared pane, every picture, in the order of
** the stream; the screen clear at the start of a game has no line of its own.
** The program ends with status 1, and says so on standard error, when standard
** output could not take the log whole.
**
** The log's bytes are the texts as drawn, code page 437.  When standard output is
** a terminal, which would act on a control byte in a world's text (retitle the
** window, clear the screen, write the clipboard), each byte is written instead as
** the UTF-8 of the glyph the screen font draws for it; to a pipe or a file the
** bytes go as they are.  A Windows console shows code page 437 itself, so there
** only the control bytes change, into \xHH.
*/
#include "panelog.h"

#include "base/printable.h"
#include "platform/platform.h"
#include "textstream/sink.h"
#include "textstream/textstream.h"

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

int pane_log_on = 1;

enum { PIECE = 256 };

static int on_terminal = -1; /* -1: not looked at yet */

static void write_text(const char *text, int len)
{
    if (on_terminal < 0) on_terminal = isatty(fileno(stdout)) != 0;
    if (!on_terminal) {
        fwrite(text, 1, static_cast<size_t>(len), stdout);
        return;
    }
#ifdef _WIN32
    for (int i = 0; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == 127)
            fprintf(stdout, "\\x%02X", c);
        else
            fputc(c, stdout);
    }
#else
    char shown[4 * PIECE + 1];
    for (int at = 0; at < len; at += PIECE) {
        int n = len - at < PIECE ? len - at : PIECE;
        int shown_length = printable_world_text(text + at, n, shown, sizeof shown);
        fwrite(shown, 1, static_cast<size_t>(shown_length), stdout);
    }
#endif
}

static void print_line(const char *tag, const char *text, int len)
{
    if (!pane_log_on) return;
    fputs(tag, stdout);
    write_text(text, len);
    fputc('\n', stdout);
}

void sink_line(int pane, const char *text, int len, int)
{
    print_line(pane == 1 ? "1|" : pane == 2 ? "2|" : "3|", text, len);
}

void sink_cleared(int pane)
{
    if (pane == 0) return;
    print_line(pane == 1 ? "1#" : pane == 2 ? "2#" : "3#", "", 0);
}

void sink_pending(const char *, int, int) {}

void sink_mark(int) {}

void sink_picture(const char *path)
{
    if (!path) {
        print_line("0#", "", 0);
        return;
    }
    int len = static_cast<int>(strlen(path));
    while (len > 0 && path[len - 1] == ' ') len--;
    print_line("0|", path, len);
}

void sink_settle(void) { fflush(stdout); }

int plat_exit_status(int status)
{
    stream_flush();
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kqm-run: the transcript could not be written to standard output\n");
        return 1;
    }
    return status;
}
