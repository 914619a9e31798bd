/*
** The browser page's sink of the text stream: the text of the panes goes to the
** page as Unicode, every line for its log, which shows what the pane log holds and
** which screen readers skip, and the reader's view of them (textstream/readout.h:
** prose, a place's name and description once and what changed after a command, a
** question as soon as it is asked) for its live region, which screen readers
** speak.  The page's side is kqmPage.text and kqmPage.speak.
*/
#include "base/cp437.h"
#include "textstream/readout.h"
#include "textstream/sink.h"

#include <emscripten.h>

EM_JS(void, web_text, (int what, int pane, const char *text),
      { kqmPage.text(what, pane, text ? UTF8ToString(text) : null); });
EM_JS(void, web_speak, (const char *text, int len), { kqmPage.speak(UTF8ToString(text, len)); });

enum { TEXT_LINE, TEXT_CLEARED, TEXT_PENDING, TEXT_PICTURE, TEXT_EDITING };
enum { UTF8_LINE = 1024 };

static Readout reader;
static int reader_ready = 0;

/* The reader's view, which here tells questions when they are asked. */
static Readout *view(void)
{
    if (!reader_ready) readout_reset(&reader, 1);
    reader_ready = 1;
    return &reader;
}

/* Code page 437 bytes as a terminated UTF-8 text, cut to what fits out. */
static void to_utf8(const char *text, int len, char *out, int size)
{
    out[cp437_to_utf8(text, len, out, size - 1)] = '\0';
}

/* What the reader's view has decided goes to the page to be spoken. */
static void speak(void)
{
    Readout *r = view();
    if (r->out_length == 0) return;
    web_speak(r->out, r->out_length);
    r->out_length = 0;
}

/* Every line goes to the log as drawn; the reader's view decides what is spoken. */
void sink_line(int pane, const char *text, int len, int flags)
{
    if (flags & LINE_CURSOR) { /* the cursor is left out, and the blanks before it */
        len--;
        while (len > 0 && text[len - 1] == ' ') len--;
    }
    readout_line(view(), pane, text, len, (flags & LINE_WRAPPED) != 0);
    speak();
    char line[UTF8_LINE];
    to_utf8(text, len, line, sizeof line);
    web_text(TEXT_LINE, pane, line);
}

void sink_cleared(int pane)
{
    readout_cleared(view(), pane);
    speak();
    web_text(TEXT_CLEARED, pane, nullptr);
}

void sink_pending(const char *text, int len, int editing)
{
    readout_pending(view(), text, len, editing);
    speak();
    char line[UTF8_LINE];
    to_utf8(text, len, line, sizeof line);
    web_text(editing ? TEXT_EDITING : TEXT_PENDING, 3, line);
}

void sink_picture(const char *path)
{
    readout_picture(view(), path);
    speak();
    web_text(TEXT_PICTURE, 0, path);
}

void sink_mark(int mark)
{
    readout_mark(view(), mark);
    speak();
}

void sink_settle(void)
{
    readout_settle(view(), 0);
    speak();
}
