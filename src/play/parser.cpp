/*
** The command parser: a typed line becomes a verb number and up to three noun
** numbers.  Words before the first verb are skipped, and after it every word that
** is no noun; only the first 8 characters of a word count, as in the vocabulary.
** In an adventure read from UTF-8 sources a word may also be typed with or
** without its accents.
*/
#include "play/play.h"

#include "world/world.h"

#include <cstring>

enum { WORD_SIGNIFICANT = 8 };

static int is_separator(char c) { return c == ' ' || c == '\''; }

/* The number of the word's entry in the table: exactly as the vocabulary has it
   or, in an adventure whose player may type accents, with its accents read as
   plain letters (clé for cle and the reverse); 0 for none. */
static int typed_word(WordTable *table, const char *word)
{
    int i = word_entry(table, word);
    if (i < 0 && world.typed_accents) i = word_entry_plain(table, word);
    return i < 0 ? 0 : table->rows[i].value;
}

int parse_command(char *line, int *verb, int *noun, int *noun2, int *noun3)
{
    int *nouns[3] = {noun, noun2, noun3};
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
            int v = typed_word(&world.verbs, word);
            if (v) {
                *verb = v;
                count = 1;
            }
        } else {
            int v = typed_word(&world.nouns, word);
            if (v) {
                *nouns[count - 1] = v;
                count++;
            }
        }
    }
    return count;
}
