/*
** Texts put into findings and messages as a person reads them: UTF-8, with
** nothing a terminal would act on.  World texts and words of the vocabulary are
** code page 437 and show as the screen font's glyphs; source bytes (paths, and
** the words of lines no conversion read) show as the UTF-8 they are, with
** control and stray bytes as \xHH.  The results live in a small ring of
** buffers, enough for the texts of one finding.
*/
#include "check/check.h"

#include "base/printable.h"

#include <cstring>

enum { RING = 8, SHOWN_SIZE = 4 * 512 + 1 };

static char *next_buffer(void)
{
    static char ring[RING][SHOWN_SIZE];
    static int next;
    next = (next + 1) % RING;
    return ring[next];
}

const char *shown_world(const char *text, int length)
{
    char *out = next_buffer();
    if (!text) text = "";
    int n = length >= 0 ? length : static_cast<int>(strlen(text));
    printable_world_text(text, n < 512 ? n : 512, out, SHOWN_SIZE);
    return out;
}

const char *shown_bytes(const char *text, int length)
{
    char *out = next_buffer();
    if (!text) text = "";
    int n = length >= 0 ? length : static_cast<int>(strlen(text));
    printable_source_text(text, n < 512 ? n : 512, out, SHOWN_SIZE);
    return out;
}

const char *shown_source(int line, const char *text, int length)
{
    const CompileTrace *t = &compile_trace;
    char charset = line >= 0 && line < t->line_count ? t->lines[line].charset : ' ';
    return charset == 'u' || charset == 'w' ? shown_world(text, length) : shown_bytes(text, length);
}
