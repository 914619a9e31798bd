/*
** "Did you mean ...?": the closest of a set of candidate words to a word that
** meant nothing, over the 8 characters the lookups compare, case ignored.  Close
** means at most one edit for short words and two for longer ones, an edit being
** a letter added, dropped, changed, or two neighbours swapped.
*/
#include "check/suggest.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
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
    if (!c[0]) return;
    /* No word is closer than the difference of the lengths. */
    int gap = static_cast<int>(strnlen(s->word, SIGNIFICANT)) - static_cast<int>(n);
    if (gap >= s->distance || -gap >= s->distance || compare_nocase(c, "^foobar^") == 0) return;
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

/* Remembered answers: open addressing over the word's folded significant
   characters and the set. */
struct Remembered {
    uint64_t key;
    int set;                            /* -1: an empty slot */
    char best[SIGNIFICANT + 1];
};

static Remembered *remembered;
static uint32_t remembered_cap, remembered_used;

static uint64_t folded(const char *word)
{
    uint64_t key = 0;
    for (int i = 0; i < SIGNIFICANT && word[i]; i++)
        key |= static_cast<uint64_t>(static_cast<unsigned char>(lower(word[i]))) << (8 * i);
    return key;
}

static Remembered *slot_for(uint64_t key, int set)
{
    uint32_t s = static_cast<uint32_t>(((key ^ static_cast<uint64_t>(set)) * 0x9E3779B97F4A7C15ull) >> 32)
                 & (remembered_cap - 1);
    while (remembered[s].set >= 0 && (remembered[s].key != key || remembered[s].set != set))
        s = (s + 1) & (remembered_cap - 1);
    return &remembered[s];
}

/* Room for one more answer; 0, or -1 without memory. */
static int remember_room(void)
{
    if (remembered && (remembered_used + 1) * 2 <= remembered_cap) return 0;
    uint32_t cap = remembered_cap ? remembered_cap * 2 : 256;
    Remembered *old = remembered;
    uint32_t old_cap = remembered_cap;
    remembered = static_cast<Remembered *>(malloc(sizeof(Remembered) * cap));
    if (!remembered) {
        remembered = old;
        return -1;
    }
    remembered_cap = cap;
    for (uint32_t i = 0; i < cap; i++) remembered[i].set = -1;
    for (uint32_t i = 0; i < old_cap; i++)
        if (old[i].set >= 0) *slot_for(old[i].key, old[i].set) = old[i];
    free(old);
    return 0;
}

const char *suggest_from(int set, const char *word)
{
    uint64_t key = folded(word);
    if (remembered) {
        Remembered *r = slot_for(key, set);
        if (r->set >= 0) return r->best[0] ? r->best : nullptr;
    }
    Suggestion s;
    suggest_start(&s, word);
    switch (set) {
    case SUGGEST_VARIABLES: suggest_table(&s, world.vars.rows, world.vars.count); break;
    case SUGGEST_VERBS: suggest_table(&s, world.verbs.rows, world.verbs.count); break;
    case SUGGEST_NOUNS: suggest_table(&s, world.nouns.rows, world.nouns.count); break;
    default:
        suggest_keywords(&s, set == SUGGEST_CONDITION_WORDS);
        suggest_table(&s, world.vars.rows, world.vars.count);
        break;
    }
    if (remember_room() < 0) {
        static char best[SIGNIFICANT + 1];
        memcpy(best, s.best, sizeof best);
        return best[0] ? best : nullptr;
    }
    Remembered *r = slot_for(key, set);
    r->key = key;
    r->set = set;
    memcpy(r->best, s.best, sizeof r->best);
    remembered_used++;
    return r->best[0] ? r->best : nullptr;
}

void suggest_forget(void)
{
    free(remembered);
    remembered = nullptr;
    remembered_cap = remembered_used = 0;
}
