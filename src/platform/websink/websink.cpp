/*
** The browser page's sink of the text stream: the text of the panes goes to the
** page as Unicode, every line for its log, which shows what the pane log holds,
** and the reader's view of them (textstream/readout.h: a place's name and
** description once, and again when they change) for its live region, which
** screen readers speak.  The page's side is kqmPage.text and kqmPage.speak.
*/
#include "base/cp437.h"
#include "textstream/readout.h"
#include "textstream/sink.h"

#include <emscripten.h>

EM_JS(void, web_text, (int what, int pane, const char *text), {
    kqmPage.text(what, pane, text ? UTF8ToString(text) : null);
});
EM_JS(void, web_speak, (const char *text, int len), { kqmPage.speak(UTF8ToString(text, len)); });

enum { TEXT_LINE, TEXT_CLEARED, TEXT_PENDING, TEXT_PICTURE, TEXT_EDITING };
enum { UTF8_LINE = 1024 };

static Readout reader;                  /* all zero: what readout_reset leaves */

/* Code page 437 bytes as a terminated UTF-8 text, cut to what fits out. */
static void to_utf8(const char *text, int len, char *out, int size)
{
    out[cp437_to_utf8(text, len, out, size - 1)] = '\0';
}

/* What the reader's view has decided goes to the page to be spoken. */
static void speak(void)
{
    if (reader.out_length == 0) return;
    web_speak(reader.out, reader.out_length);
    reader.out_length = 0;
}

/* Dialogue lines are spoken as they are; the place's lines as the reader's view
   decides, once the next event shows whether they were a routine redraw. */
void sink_line(int pane, const char *text, int len, int cursor)
{
    if (cursor) {                       /* the cursor is left out, and the blanks before it */
        len--;
        while (len > 0 && text[len - 1] == ' ') len--;
    }
    if (pane == 3)
        readout_settle(&reader, 0);
    else
        readout_line(&reader, pane, text, len);
    speak();
    char line[UTF8_LINE];
    to_utf8(text, len, line, sizeof line);
    web_text(TEXT_LINE, pane, line);
}

void sink_cleared(int pane)
{
    readout_cleared(&reader, pane);
    speak();
    web_text(TEXT_CLEARED, pane, nullptr);
}

void sink_pending(const char *text, int len, int editing)
{
    readout_settle(&reader, editing);
    speak();
    char line[UTF8_LINE];
    to_utf8(text, len, line, sizeof line);
    web_text(editing ? TEXT_EDITING : TEXT_PENDING, 3, line);
}

void sink_picture(const char *path)
{
    readout_picture(&reader, path);
    speak();
    web_text(TEXT_PICTURE, 0, path);
}

void sink_settle(void)
{
    readout_settle(&reader, 0);
    speak();
}
