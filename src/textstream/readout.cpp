/*
** The reader's view of the text stream (see readout.h).  The game redraws the
** location-name box and the description before every command; a reader wants
** them once, and again only when they change or when a command such as look
** redraws them itself.  A redraw is collected until the next event shows which
** it was.
*/
#include "readout.h"

#include "base/cp437.h"

#include <cstring>

void readout_reset(Readout *r)
{
    memset(r, 0, sizeof *r);
}

static void put(Readout *r, const char *text, int len)
{
    int room = READOUT_OUT - r->out_length;
    if (len > room) len = room;
    memcpy(r->out + r->out_length, text, static_cast<size_t>(len));
    r->out_length += len;
}

/* A line of code page 437 bytes as a UTF-8 line. */
static void put_line(Readout *r, const char *text, int len)
{
    int room = READOUT_OUT - r->out_length - 1;
    if (room < 0) return;
    r->out_length += cp437_to_utf8(text, len, r->out + r->out_length, room);
    r->out[r->out_length++] = '\n';
}

/* Lines kept as code page 437 bytes each ending in '\n'. */
static void put_block(Readout *r, const char *block, int len)
{
    int at = 0;
    while (at < len) {
        const char *nl = static_cast<const char *>(memchr(block + at, '\n', static_cast<size_t>(len - at)));
        int end = nl ? static_cast<int>(nl - block) : len;
        put_line(r, block + at, end - at);
        at = end + 1;
    }
}

static void keep(char *block, int *length, const char *text, int len)
{
    if (*length + len + 1 > READOUT_BLOCK) len = READOUT_BLOCK - 1 - *length;
    if (len < 0) return;
    memcpy(block + *length, text, static_cast<size_t>(len));
    *length += len;
    block[(*length)++] = '\n';
}

static int same(const char *a, int a_len, const char *b, int b_len)
{
    return a_len == b_len && memcmp(a, b, static_cast<size_t>(a_len)) == 0;
}

/* The first line of a block: for the location-name box, the place's name, while the lines
   after it (the status line) change from turn to turn without the place changing. */
static int first_line(const char *block, int len)
{
    const char *nl = static_cast<const char *>(memchr(block, '\n', static_cast<size_t>(len)));
    return nl ? static_cast<int>(nl - block) : len;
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
    int name_changed = !same(r->name, first_line(r->name, r->name_length), r->seen_name,
                             first_line(r->seen_name, r->seen_name_length));
    int description_changed = !same(r->description, r->description_length,
                                    r->seen_description, r->seen_description_length);
    if (!routine || name_changed) put_block(r, r->name, r->name_length);
    if (!routine || name_changed || description_changed)
        put_block(r, r->description, r->description_length);
    put(r, r->picture, r->picture_length);
    memcpy(r->seen_name, r->name, static_cast<size_t>(r->name_length));
    r->seen_name_length = r->name_length;
    memcpy(r->seen_description, r->description, static_cast<size_t>(r->description_length));
    r->seen_description_length = r->description_length;
}

void readout_line(Readout *r, int pane, const char *text, int len)
{
    if (pane == 1 || pane == 2) {
        if (!r->collecting) begin_display(r);
        if (pane == 1)
            keep(r->name, &r->name_length, text, len);
        else
            keep(r->description, &r->description_length, text, len);
        return;
    }
    readout_settle(r, 0);
    put_line(r, text, len);
}

void readout_cleared(Readout *r, int pane)
{
    /* A display starts by clearing the location-name box, then the description; a clear
       that finds its pane already written starts the next display. */
    int starts_again = pane == 1 ? r->name_length || r->description_length || r->picture_length
                     : pane == 2 ? r->description_length || r->picture_length : 1;
    if (r->collecting && starts_again) readout_settle(r, 0);
    if (pane == 0) {
        r->seen_name_length = r->seen_description_length = 0;
        return;
    }
    if (pane == 1 || pane == 2) {
        if (!r->collecting) begin_display(r);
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
    if (!path) return;
    if (r->collecting) {
        r->picture_length = picture_line(path, r->picture, READOUT_LINE);
        return;
    }
    char line[READOUT_LINE];
    put(r, line, picture_line(path, line, READOUT_LINE));
}
