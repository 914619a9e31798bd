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
    int distance; /* of best; starts one past the most allowed */
};

void suggest_start(Suggestion *s, const char *word);
void suggest_consider(Suggestion *s, const char *candidate, size_t length);
void suggest_keywords(Suggestion *s, int condition); /* the script keywords */
void suggest_table(Suggestion *s, const WordRec *words, int count);
const char *suggest_result(const Suggestion *s); /* nullptr: nothing close */
/* The closest word of a set to `word`, nullptr for none: the same answer as the
   calls above, remembered per word and set, so a word met again costs nothing. */
enum {
    SUGGEST_VARIABLES,
    SUGGEST_VERBS,
    SUGGEST_NOUNS,
    SUGGEST_CONDITION_WORDS, /* the condition keywords, then the variables */
    SUGGEST_ACTION_WORDS,    /* the action keywords, then the variables */
    SUGGEST_SETS
};
const char *suggest_from(int set, const char *word);
void suggest_forget(void); /* the remembered answers released */
/* The section header closest to a line starting with '[', nullptr for none. */
const char *suggest_header(const char *line);

#endif
