/*
** The terminal's sink of the text stream (kqm-text): the play screen as lines of
** plain UTF-8 text that a screen reader can follow.
**
** What is written is the reader's view of the stream (textstream/readout.h): the
** place's name and description when they change, pictures as one line, then the
** dialogue as it scrolls, a text that the pane wrapped over several lines as one
** line of its own.  The dialogue pane's bottom line is written as it grows, and a change to it (a typed character, Backspace, a line from the
** history) writes only what differs: characters added at the end, or Backspace,
** blank, Backspace for each one taken away.  No cursor addressing and no redrawn
** screen, so the terminal's own scrollback holds the whole session and a screen
** reader reads each change once.  Title notes (a screenshot written, the
** transcript file started) are written as their own line in brackets.
*/
#include "termsink.h"

#include "base/cp437.h"
#include "base/printable.h"
#include "platform/platform.h"
#include "textstream/readout.h"
#include "textstream/sink.h"
#include "textstream/textstream.h"

#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

enum { LINE_SIZE = 512, NOTE_SIZE = 300 };

static Readout reader;        /* all zero: what readout_reset leaves */
static char shown[LINE_SIZE]; /* the open line as written, code page 437 */
static int shown_length = 0;
static int shown_after = 0; /* columns of the paragraph before the open line */
static volatile int line_open = 0;

void termsink_break(void)
{
    if (line_open && write(STDOUT_FILENO, "\n", 1) < 0) {
    }
}

static void write_cp437(const char *text, int len)
{
    char utf8[3 * LINE_SIZE];
    int n = cp437_to_utf8(text, len, utf8, static_cast<int>(sizeof utf8));
    fwrite(utf8, 1, static_cast<size_t>(n), stdout);
}

static void close_line(void)
{
    if (!line_open) return;
    fputc('\n', stdout);
    line_open = 0;
    shown_length = 0;
    shown_after = 0;
}

static void write_readout(void)
{
    if (reader.out_length == 0) return;
    close_line();
    fwrite(reader.out, 1, static_cast<size_t>(reader.out_length), stdout);
    reader.out_length = 0;
}

static int columns(void)
{
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

/* Makes the open line read `text`, writing only the difference. */
static void update_line(const char *text, int len)
{
    if (len > LINE_SIZE) len = LINE_SIZE;
    int same = 0;
    while (same < shown_length && same < len && shown[same] == text[same]) same++;
    int erase = shown_length - same;
    int width = erase > 0 ? columns() : 0;
    int written = shown_after + shown_length;
    int column = width > 0 ? written % width : 0; /* where the line's last row ends */
    if (erase > 0 && written >= width && (column == 0 || erase > column)) {
        /* Backspace does not climb back to the row above: the line starts afresh. */
        fputc('\n', stdout);
        same = 0;
        shown_after = 0;
    } else {
        for (int i = 0; i < erase; i++) fputs("\b \b", stdout);
    }
    write_cp437(text + same, len - same);
    memcpy(shown, text, static_cast<size_t>(len));
    shown_length = len;
    line_open = 1;
}

/* The open line is finished as `text`.  When the pane wrapped the text there, the
   terminal's line goes on after a blank with the pane's next line. */
static void finish_line(const char *text, int len, int wrapped)
{
    int rest_blank = len <= shown_length && memcmp(shown, text, static_cast<size_t>(len)) == 0;
    for (int i = len; rest_blank && i < shown_length; i++) rest_blank = shown[i] == ' ';
    if (!line_open || !rest_blank || wrapped) update_line(text, len);
    line_open = 1;
    if (!wrapped) {
        close_line();
        return;
    }
    fputc(' ', stdout);
    shown_after += shown_length + 1;
    shown_length = 0;
}

void sink_line(int pane, const char *text, int len, int flags)
{
    int wrapped = (flags & LINE_WRAPPED) != 0;
    if (pane != 3) {
        readout_line(&reader, pane, text, len, wrapped);
        write_readout();
        return;
    }
    if (flags & LINE_CURSOR) { /* the cursor is left out, and the blanks before it */
        len--;
        while (len > 0 && text[len - 1] == ' ') len--;
    }
    readout_settle(&reader, 0);
    write_readout();
    finish_line(text, len, wrapped);
}

void sink_cleared(int pane)
{
    readout_cleared(&reader, pane);
    write_readout();
}

void sink_pending(const char *text, int len, int editing)
{
    readout_pending(&reader, text, len, editing);
    write_readout();
    update_line(text, len);
}

void sink_picture(const char *path)
{
    readout_picture(&reader, path);
    write_readout();
}

void sink_mark(int mark)
{
    readout_mark(&reader, mark);
    write_readout();
}

void sink_settle(void) {}

void plat_title_note(const char *note, int)
{
    if (!note || !*note) return;
    int was_open = line_open;
    char line[LINE_SIZE];
    int len = shown_length;
    memcpy(line, shown, static_cast<size_t>(len));
    close_line();
    /* A note may name a file after the adventure, whose name came from the
       command line: its control bytes are shown, never sent. */
    int note_length = static_cast<int>(strnlen(note, NOTE_SIZE));
    char shown_note[4 * NOTE_SIZE + 1];
    printable_source_text(note, note_length, shown_note, sizeof shown_note);
    fprintf(stdout, "[%s]\n", shown_note);
    if (was_open) update_line(line, len);
    fflush(stdout);
}

int plat_exit_status(int status)
{
    stream_flush();
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kqm-text: the text could not be written to standard output\n");
        return 1;
    }
    return status;
}
