/*
** "Did you mean ...?": the closest of a set of candidate words to a word that
** meant nothing, over the 8 characters the lookups compare, case ignored.  Close
** means at most one edit for short words and two for longer ones, an edit being
** a letter added, dropped, changed, or two neighbours swapped.
*/
#include "check/suggest.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstring>

enum { SIGNIFICANT = 8, LONGEST = 16 };

static int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

static int distance(const char *a, const char *b, int significant)
{
    int n = static_cast<int>(strnlen(a, static_cast<size_t>(significant)));
    int m = static_cast<int>(strnlen(b, static_cast<size_t>(significant)));
    int d[LONGEST + 1][LONGEST + 1];
    for (int i = 0; i <= n; i++) d[i][0] = i;
    for (int j = 0; j <= m; j++) d[0][j] = j;
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= m; j++) {
            int cost = lower(a[i - 1]) != lower(b[j - 1]);
            int best = d[i - 1][j] + 1;
            if (d[i][j - 1] + 1 < best) best = d[i][j - 1] + 1;
            if (d[i - 1][j - 1] + cost < best) best = d[i - 1][j - 1] + cost;
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2])
                && lower(a[i - 2]) == lower(b[j - 1]) && d[i - 2][j - 2] + 1 < best)
                best = d[i - 2][j - 2] + 1;
            d[i][j] = best;
        }
    }
    return d[n][m];
}

void suggest_start(Suggestion *s, const char *word)
{
    s->word = word;
    s->best[0] = '\0';
    s->distance = strnlen(word, SIGNIFICANT) <= 4 ? 2 : 3;    /* one more than allowed */
}

void suggest_consider(Suggestion *s, const char *candidate, size_t length)
{
    char c[SIGNIFICANT + 1];
    size_t n = length < static_cast<size_t>(SIGNIFICANT) ? length : static_cast<size_t>(SIGNIFICANT);
    memcpy(c, candidate, n);
    c[n] = '\0';
    if (!c[0] || compare_nocase(c, "^foobar^") == 0) return;
    int d = distance(s->word, c, SIGNIFICANT);
    if (d > 0 && d < s->distance) {
        s->distance = d;
        memcpy(s->best, c, n + 1);
    }
}

void suggest_keywords(Suggestion *s, int condition)
{
    for (int i = 0; script_keyword(condition, i); i++)
        suggest_consider(s, script_keyword(condition, i), strlen(script_keyword(condition, i)));
}

void suggest_table(Suggestion *s, const WordRec *words, int count)
{
    for (int i = 0; i < count; i++) suggest_consider(s, words[i].name, strnlen(words[i].name, 8));
}

const char *suggest_header(const char *line)
{
    const char *best = nullptr;
    int most = 3;
    char head[LONGEST + 1];
    size_t n = strcspn(line, "]");
    if (n >= LONGEST) return nullptr;
    memcpy(head, line, n);
    head[n] = ']';
    head[n + 1] = '\0';
    for (int i = 0; section_header(i); i++) {
        int d = distance(head, section_header(i), LONGEST);
        if (d < most) {
            most = d;
            best = section_header(i);
        }
    }
    return best;
}

const char *suggest_result(const Suggestion *s)
{
    return s->best[0] ? s->best : nullptr;
}
