/*
** What the files of the language services share: the table of uses built after
** each analysis, and the conversions between trace lines, compiler columns and
** editor positions.
*/
#ifndef KQM_LANG_INTERNAL_H
#define KQM_LANG_INTERNAL_H

#include "lang/lang.h"

/* One word or field of the source that names a thing. */
struct Use {
    int line;   /* trace line */
    int column; /* compiler column, from 1 */
    int length;
    char kind;     /* REF_ */
    char declares; /* 1 for the thing's own header or declaration */
    int number;
};

void build_uses(void);
void forget_uses(void);
int use_count(void);
const Use *use_entry(int i);

int column_to_character(int trace_line, int column);
int character_to_column(int trace_line, int character);
void spot_of(int trace_line, int column, int length, LangSpot *spot);
int trace_line_at(int file, int line); /* the first trace line of it, -1 when none */
/* A text of the pool (code page 437) as UTF-8, cut to fit `size` bytes. */
void text_to_utf8(const char *text, char *out, int size);

#endif
