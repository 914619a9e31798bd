/*
** The reader's view of the text stream (see readout.h).  The game redraws the
** location-name box and the description before every command; a reader wants
** them once, and again only what changed, or all when a command such as look
** redraws them itself.  A redraw is collected until the next event shows which it was.  The
** panes wrap a text into lines; the view joins them back, since a reader's own
** screen or voice wraps it again.
*/
#include "readout.h"

#include "base/cp437.h"

#include <cstring>

static const char game_over[] = "[The game is over]\n";

void readout_reset(Readout *r, int announce)
{
    memset(r, 0, sizeof *r);
    r->announce = announce;
}

static void put(Readout *r, const char *text, int len)
{
    int room = READOUT_OUT - r->out_length;
    if (len > room) len = room;
    memcpy(r->out + r->out_length, text, static_cast<size_t>(len));
    r->out_length += len;
}

/* A paragraph of code page 437 bytes as a UTF-8 line; blanks at its ends and an
   empty paragraph are left out. */
static void put_paragraph(Readout *r, const char *text, int len)
{
    while (len > 0 && text[len - 1] == ' ') len--;
    while (len > 0 && text[0] == ' ') {
        text++;
        len--;
    }
    int room = READOUT_OUT - r->out_length - 1;
    if (len == 0 || room < 0) return;
    r->out_length += cp437_to_utf8(text, len, r->out + r->out_length, room);
    r->out[r->out_length++] = '\n';
}

/* The length of the paragraph starting at `at` of a block, without its '\n'. */
static int paragraph_at(const char *block, int len, int at)
{
    const char *nl = static_cast<const char *>(memchr(block + at, '\n', static_cast<size_t>(len - at)));
    return nl ? static_cast<int>(nl - block) - at : len - at;
}

static void put_block(Readout *r, const char *block, int len)
{
    for (int at = 0; at < len;) {
        int n = paragraph_at(block, len, at);
        put_paragraph(r, block + at, n);
        at += n + 1;
    }
}

/* 1 when the block holds the paragraph as one of its own. */
static int has_paragraph(const char *block, int len, const char *text, int text_len)
{
    for (int at = 0; at < len;) {
        int n = paragraph_at(block, len, at);
        if (n == text_len && memcmp(block + at, text, static_cast<size_t>(n)) == 0) return 1;
        at += n + 1;
    }
    return 0;
}

/* The paragraphs of a block that the other block does not hold. */
static void put_new_paragraphs(Readout *r, const char *block, int len, const char *seen, int seen_len)
{
    for (int at = 0; at < len;) {
        int n = paragraph_at(block, len, at);
        if (!has_paragraph(seen, seen_len, block + at, n)) put_paragraph(r, block + at, n);
        at += n + 1;
    }
}

/* Adds a line to a block: it ends its paragraph, or the paragraph goes on after a
   blank when the pane wrapped the text there. */
static void keep(char *block, int *length, const char *text, int len, int wrapped)
{
    if (*length + len + 1 > READOUT_BLOCK) len = READOUT_BLOCK - 1 - *length;
    if (len < 0) return;
    memcpy(block + *length, text, static_cast<size_t>(len));
    *length += len;
    block[(*length)++] = wrapped ? ' ' : '\n';
}

/* A block whose last line was wrapped but whose text went no further (the rest fell
   below the pane) ends its paragraph there. */
static void close_block(char *block, int length)
{
    if (length > 0 && block[length - 1] == ' ') block[length - 1] = '\n';
}

static int same(const char *a, int a_len, const char *b, int b_len)
{
    return a_len == b_len && memcmp(a, b, static_cast<size_t>(a_len)) == 0;
}

/* The end of a game is told once the line it ended on is finished, before the
   next thing the reader hears (the play-again question). */
static void tell_game_over(Readout *r)
{
    if (!r->game_over) return;
    r->game_over = 0;
    put(r, game_over, static_cast<int>(sizeof game_over) - 1);
}

static void begin_display(Readout *r)
{
    r->collecting = 1;
    r->name_length = r->description_length = r->picture_length = 0;
}

void readout_settle(Readout *r, int routine)
{
    if (!r->collecting) return;
    r->collecting = 0;
    close_block(r->name, r->name_length);
    close_block(r->description, r->description_length);
    /* The location-name box's first paragraph is the place's name; the status line
       after it changes from turn to turn without the place changing. */
    int name_changed = !same(r->name, paragraph_at(r->name, r->name_length, 0), r->seen_name,
                             paragraph_at(r->seen_name, r->seen_name_length, 0));
    if (!routine || name_changed) {
        put_block(r, r->name, r->name_length);
        put_block(r, r->description, r->description_length);
    } else {
        put_new_paragraphs(r, r->description, r->description_length, r->seen_description,
                           r->seen_description_length);
    }
    put(r, r->picture, r->picture_length);
    memcpy(r->seen_name, r->name, static_cast<size_t>(r->name_length));
    r->seen_name_length = r->name_length;
    memcpy(r->seen_description, r->description, static_cast<size_t>(r->description_length));
    r->seen_description_length = r->description_length;
}

/* The dialogue paragraph is written out: a question told already is left out when
   the paragraph still begins with it, so the answer stands alone. */
static void end_dialogue(Readout *r)
{
    int told = r->asked_length;
    if (told > r->dialogue_length || memcmp(r->dialogue, r->asked, static_cast<size_t>(told)) != 0)
        told = 0;
    put_paragraph(r, r->dialogue + told, r->dialogue_length - told);
    r->dialogue_length = 0;
    r->asked_length = 0;
}

void readout_line(Readout *r, int pane, const char *text, int len, int wrapped)
{
    if (pane == 1 || pane == 2) {
        if (r->dialogue_length) end_dialogue(r);
        tell_game_over(r);
        if (!r->collecting) begin_display(r);
        if (pane == 1)
            keep(r->name, &r->name_length, text, len, wrapped);
        else
            keep(r->description, &r->description_length, text, len, wrapped);
        return;
    }
    readout_settle(r, 0);
    r->pending_length = 0;
    keep(r->dialogue, &r->dialogue_length, text, len, wrapped);
    if (wrapped) return;
    r->dialogue_length--; /* its line end: the paragraph is whole */
    end_dialogue(r);
    tell_game_over(r);
}

void readout_pending(Readout *r, const char *text, int len, int editing)
{
    readout_settle(r, editing);
    tell_game_over(r);
    if (len > static_cast<int>(sizeof r->pending)) len = static_cast<int>(sizeof r->pending);
    memcpy(r->pending, text, static_cast<size_t>(len));
    r->pending_length = len;
    r->pending_editing = editing;
}

void readout_cleared(Readout *r, int pane)
{
    if (r->dialogue_length) end_dialogue(r);
    tell_game_over(r);
    /* A display starts by clearing the location-name box, then the description; a
       clear that finds its pane already written starts the next display. */
    int starts_again = pane == 1   ? r->name_length || r->description_length || r->picture_length
                       : pane == 2 ? r->description_length || r->picture_length
                                   : 1;
    if (r->collecting && starts_again) readout_settle(r, 0);
    if (pane == 0) {
        r->seen_name_length = r->seen_description_length = 0;
        return;
    }
    if (pane == 1 || pane == 2) {
        if (!r->collecting) begin_display(r);
    }
}

/* A question is told once the program waits for its answer: the dialogue paragraph
   so far with the bottom line as it stands. */
static void announce_question(Readout *r)
{
    if (!r->announce || r->pending_editing || r->pending_length == 0 || r->asked_length) return;
    memcpy(r->asked, r->dialogue, static_cast<size_t>(r->dialogue_length));
    int len = r->dialogue_length;
    keep(r->asked, &len, r->pending, r->pending_length, 0);
    len--;
    while (len > 0 && r->asked[len - 1] == ' ') len--;
    put_paragraph(r, r->asked, len);
    r->asked_length = len;
}

void readout_mark(Readout *r, int mark)
{
    if (mark == MARK_WAITING) {
        readout_settle(r, 0);
        tell_game_over(r);
        announce_question(r);
    } else if (mark == MARK_UNDONE) {
        r->seen_name_length = r->seen_description_length = 0;
    } else if (mark == MARK_GAME_OVER) {
        readout_settle(r, 0);
        r->game_over = 1;
    }
}

/* "[picture: jetty]" for pics/jetty.png. */
static int picture_line(const char *path, char *out, int size)
{
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    const char *dot = strrchr(base, '.');
    int len = dot && dot != base ? static_cast<int>(dot - base) : static_cast<int>(strlen(base));
    static const char head[] = "[picture: ";
    int n = static_cast<int>(sizeof head) - 1;
    memcpy(out, head, static_cast<size_t>(n));
    n += cp437_to_utf8(base, len, out + n, size - n - 2);
    out[n++] = ']';
    out[n++] = '\n';
    return n;
}

void readout_picture(Readout *r, const char *path)
{
    if (r->dialogue_length) end_dialogue(r);
    tell_game_over(r);
    if (!path) return;
    if (r->collecting) {
        r->picture_length = picture_line(path, r->picture, READOUT_LINE);
        return;
    }
    char line[READOUT_LINE];
    put(r, line, picture_line(path, line, READOUT_LINE));
}
