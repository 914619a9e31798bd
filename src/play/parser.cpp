/*
** The command parser: a typed line becomes a verb number and up to three noun
** numbers.  Words before the first verb are skipped, and after it every word that
** is no noun; only the first 8 characters of a word count, as in the vocabulary.
*/
#include "play/play.h"

#include "world/world.h"

#include <cstring>

enum { WORD_SIGNIFICANT = 8 };

static int is_separator(char c)
{
    return c == ' ' || c == '\'';
}

int parse_command(char *line, int *verb, int *noun, int *noun2, int *noun3)
{
    int *nouns[3] = { noun, noun2, noun3 };
    *verb = *noun = *noun2 = *noun3 = 0;
    size_t length = strlen(line);
    for (size_t i = 0; i < length; i++)
        if (line[i] == '\r' || line[i] == '\n') line[i] = '\0';

    int count = 0;
    const char *p = line;
    while (*p && count < 4) {
        while (*p && is_separator(*p)) p++;
        if (!*p) break;
        /* Words are compared on their first 8 characters only, so that prefix is
           all that needs copying. */
        char word[WORD_SIGNIFICANT + 1];
        size_t n = 0;
        while (*p && !is_separator(*p)) {
            if (n < WORD_SIGNIFICANT) word[n++] = *p;
            p++;
        }
        word[n] = '\0';
        if (count == 0) {
            int v = find_verb(word);
            if (v) {
                *verb = v;
                count = 1;
            }
        } else {
            int v = find_noun(word);
            if (v) {
                *nouns[count - 1] = v;
                count++;
            }
        }
    }
    return count;
}
