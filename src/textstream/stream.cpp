/*
** The text stream (textstream.h): hands every event to the program's sink and to
** the transcript file while that is written.
**
** Lines of the location-name box and the description pane are passed on as they
** are drawn.  The dialogue pane's bottom line is held back while it can still change
** in place (a prompt, the line being typed, an echoed answer): the sink sees it as
** it stands after every change, and it becomes a finished line once it scrolls
** away or anything else is reported, so the order is kept.
*/
#include "textstream.h"

#include "internal.h"
#include "sink.h"

#include <cstring>

enum { PANE_PICTURE = 0, PANE_DIALOGUE = 3, FONT_WIDTH = 8 };

/* The bottom line spans 99 columns; a start offset far to the right is still kept
   whole up to this size and cut beyond it. */
enum { PENDING_SIZE = 512 };

static char pending[PENDING_SIZE];
static int pending_length = 0;
static int pending_active = 0;
static int pending_cursor = 0;  /* its last byte is the line editor's cursor */
static int pending_wrapped = 0; /* its text goes on in the next line */
static int editing = EDIT_NONE;

static int trimmed(const char *text, int len)
{
    while (len > 0 && text[len - 1] == ' ') len--;
    return len;
}

static void emit_pending(void)
{
    if (!pending_active) return;
    int len = trimmed(pending, pending_length);
    int flags = (pending_cursor ? LINE_CURSOR : 0) | (pending_wrapped ? LINE_WRAPPED : 0);
    pending_active = 0;
    pending_length = 0;
    pending_cursor = 0;
    sink_line(PANE_DIALOGUE, pending, len, flags);
    /* Only the end of the run finds the line editor still open: a command never
       entered is no part of the session. */
    if (editing == EDIT_NONE) file_line(PANE_DIALOGUE, pending, len, pending_wrapped);
}

/* Places text at a column of the held bottom line, which ends where the text ends. */
static void pending_put(int column, const char *text, int len, int wrapped)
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
    pending_wrapped = wrapped;
    sink_pending(pending, pending_length - pending_cursor, editing != EDIT_NONE);
    file_pending(pending, pending_length - pending_cursor, editing != EDIT_NONE);
}

void stream_editing(int state) { editing = state; }

void stream_line(int pane, const char *text, int len, int start, int bottom, int scrolled, int wrapped)
{
    if (pane == PANE_PICTURE) return;
    if (pane == PANE_DIALOGUE && bottom) {
        if (scrolled) emit_pending();
        pending_put(start / FONT_WIDTH, text, len, wrapped);
        return;
    }
    emit_pending();
    len = trimmed(text, len);
    sink_line(pane, text, len, wrapped ? LINE_WRAPPED : 0);
    file_line(pane, text, len, wrapped);
}

void stream_cleared(int pane)
{
    if (pane == PANE_PICTURE) return;
    emit_pending();
    sink_cleared(pane);
    file_cleared(pane);
}

void stream_screen_cleared(void)
{
    emit_pending();
    sink_cleared(PANE_PICTURE);
    file_cleared(PANE_PICTURE);
}

void stream_picture(const char *path)
{
    emit_pending();
    sink_picture(path);
    file_picture(path);
}

void stream_mark(int mark)
{
    sink_mark(mark);
    file_mark(mark);
}

void stream_flush(void)
{
    emit_pending();
    file_flush();
    sink_settle();
}

void stream_closing(void) { sink_settle(); }
