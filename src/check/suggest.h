/*
** The closest candidate to a word that meant nothing, for "did you mean" hints.
*/
#ifndef KQM_CHECK_SUGGEST_H
#define KQM_CHECK_SUGGEST_H

#include "world/world.h"

#include <cstddef>

struct Suggestion {
    const char *word;
    char best[9];
    int distance;                       /* of best; starts one past the most allowed */
};

void suggest_start(Suggestion *s, const char *word);
void suggest_consider(Suggestion *s, const char *candidate, size_t length);
void suggest_keywords(Suggestion *s, int condition);       /* the script keywords */
void suggest_table(Suggestion *s, const WordRec *words, int count);
const char *suggest_result(const Suggestion *s);            /* nullptr: nothing close */
/* The section header closest to a line starting with '[', nullptr for none. */
const char *suggest_header(const char *line);

#endif
