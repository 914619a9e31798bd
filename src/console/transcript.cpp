/*
** The text stream: every line drawn in the name box, the description and the
** dialogue pane, in the order it happened.  It goes to the backend (which may
** show or speak it, or ignore it) and, when the headless program prints the
** transcript, to standard output, one line per event.
**
** It also feeds the transcript file while that is being written (record.cpp).
**
** Lines of the name box and the description pane are passed on as they are
** drawn.  The dialogue pane's bottom line is held back while it can still change
** in place (a prompt, the line being typed, an echoed answer): the backend sees
** it as it stands after every change, and it becomes a finished line once it
** scrolls away or anything else is reported, so the order is kept.
*/
#include "console.h"
#include "internal.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstring>

int transcript_on = 0;

/* The bottom line spans 99 columns; a start offset far to the right is still kept
   whole up to this size and cut beyond it. */
enum { PENDING_SIZE = 512 };

static char pending[PENDING_SIZE];
static int pending_length = 0;
static int pending_active = 0;
static int pending_cursor = 0;          /* its last byte is the line editor's cursor */
static int editing = EDIT_NONE;

static int trimmed(const char *text, int len)
{
    while (len > 0 && text[len - 1] == ' ') len--;
    return len;
}

static void print_line(const char *tag, const char *text, int len)
{
    if (!transcript_on) return;
    fputs(tag, stdout);
    fwrite(text, 1, static_cast<size_t>(len), stdout);
    fputc('\n', stdout);
}

static void emit_pending(void)
{
    if (!pending_active) return;
    int len = trimmed(pending, pending_length);
    print_line("3|", pending, len);
    int shown = pending_cursor ? trimmed(pending, pending_length - 1) : len;
    pending_active = 0;
    pending_length = 0;
    pending_cursor = 0;
    plat_text_line(PANE_DIALOGUE, pending, shown);
    /* Only the end of the run finds the line editor still open: a command never
       entered is no part of the session. */
    if (editing == EDIT_NONE) record_line(PANE_DIALOGUE, pending, shown);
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
    pending_cursor = editing == EDIT_CURSOR && pending_length > 0;
    plat_text_pending(pending, pending_length - pending_cursor, editing != EDIT_NONE);
    record_pending(editing != EDIT_NONE);
}

void transcript_editing(int state)
{
    editing = state;
}

void transcript_line(int pane, const char *text, int len, int start, int bottom, int scrolled)
{
    if (pane == PANE_PICTURE) return;
    if (pane == PANE_DIALOGUE && bottom) {
        if (scrolled) emit_pending();
        pending_put(start / FONT_WIDTH, text, len);
        return;
    }
    emit_pending();
    len = trimmed(text, len);
    print_line(pane == PANE_NAME ? "1|" : pane == PANE_DESCRIPTION ? "2|" : "3|", text, len);
    plat_text_line(pane, text, len);
    record_line(pane, text, len);
}

void transcript_cleared(int pane)
{
    if (pane == PANE_PICTURE) return;
    emit_pending();
    print_line(pane == PANE_NAME ? "1#" : pane == PANE_DESCRIPTION ? "2#" : "3#", "", 0);
    plat_text_cleared(pane);
    record_cleared(pane);
}

void transcript_screen_cleared(void)
{
    emit_pending();
    plat_text_cleared(PANE_PICTURE);
    record_cleared(PANE_PICTURE);
}

void transcript_picture(const char *path)
{
    drawn_units += PICTURE_UNITS;
    emit_pending();
    print_line("0|", path ? path : "", path ? trimmed(path, static_cast<int>(strlen(path))) : 0);
    plat_text_picture(path ? path : "");
    record_picture(path ? path : "");
}

void transcript_picture_cleared(void)
{
    drawn_units += PICTURE_UNITS;
    emit_pending();
    print_line("0#", "", 0);
    plat_text_picture(nullptr);
    record_picture(nullptr);
}

void transcript_flush(void)
{
    emit_pending();
    record_flush();
    fflush(stdout);
}
