/*
** The transcript: what the headless program prints of the screen, one line per
** event.  Lines of the name box and the description pane are printed as they are
** drawn.  The dialogue pane's bottom line is held back while it can still change
** in place (a prompt, the line being typed, an echoed answer) and printed once it
** scrolls away or anything else is printed, so the output keeps the order in
** which things happened.  Everything here returns at once when it is switched off.
*/
#include "console.h"
#include "internal.h"

#include <cstdio>
#include <cstring>

int transcript_on = 0;

/* The bottom line spans 99 columns; a start offset far to the right is still kept
   whole up to this size and cut beyond it. */
enum { PENDING_SIZE = 512 };

static char pending[PENDING_SIZE];
static int pending_length = 0;
static int pending_active = 0;

static void print_line(const char *tag, const char *text, int len)
{
    while (len > 0 && text[len - 1] == ' ') len--;
    fputs(tag, stdout);
    fwrite(text, 1, static_cast<size_t>(len), stdout);
    fputc('\n', stdout);
}

static void emit_pending(void)
{
    if (!pending_active) return;
    print_line("3|", pending, pending_length);
    pending_active = 0;
    pending_length = 0;
}

/* Places text at a column of the held bottom line, which ends where the text ends. */
static void pending_put(int column, const char *text, int len)
{
    if (column < 0) column = 0;
    if (column > PENDING_SIZE) column = PENDING_SIZE;
    if (!pending_active) pending_length = 0;
    while (pending_length < column) pending[pending_length++] = ' ';
    pending_length = column;
    if (len > PENDING_SIZE - column) len = PENDING_SIZE - column;
    memcpy(pending + column, text, static_cast<size_t>(len));
    pending_length += len;
    pending_active = 1;
}

void transcript_line(int pane, const char *text, int len, int start, int bottom, int scrolled)
{
    if (!transcript_on || pane == PANE_PICTURE) return;
    if (pane == PANE_DIALOGUE && bottom) {
        if (scrolled) emit_pending();
        pending_put(start / FONT_WIDTH, text, len);
        return;
    }
    emit_pending();
    const char *tag = pane == PANE_NAME ? "1|" : pane == PANE_DESCRIPTION ? "2|" : "3|";
    print_line(tag, text, len);
}

void transcript_cleared(int pane)
{
    if (!transcript_on || pane == PANE_PICTURE) return;
    emit_pending();
    fputs(pane == PANE_NAME ? "1#\n" : pane == PANE_DESCRIPTION ? "2#\n" : "3#\n", stdout);
}

void transcript_screen_cleared(void)
{
    if (transcript_on) emit_pending();
}

void transcript_picture(const char *path)
{
    drawn_units += PICTURE_UNITS;
    if (!transcript_on) return;
    emit_pending();
    print_line("0|", path ? path : "", path ? static_cast<int>(strlen(path)) : 0);
}

void transcript_picture_cleared(void)
{
    drawn_units += PICTURE_UNITS;
    if (!transcript_on) return;
    emit_pending();
    fputs("0#\n", stdout);
}

void transcript_flush(void)
{
    if (transcript_on) emit_pending();
    fflush(stdout);
}
