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

static int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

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
    s->distance = strnlen(word, SIGNIFICANT) <= 4 ? 2 : 3; /* one more than allowed */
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

const char *suggest_result(const Suggestion *s) { return s->best[0] ? s->best : nullptr; }

/* Every candidate of the set tried in order. */
static void suggest_candidates(int set, Suggestion *s)
{
    switch (set) {
    case SUGGEST_VARIABLES: suggest_table(s, world.vars.rows, world.vars.count); break;
    case SUGGEST_VERBS: suggest_table(s, world.verbs.rows, world.verbs.count); break;
    case SUGGEST_NOUNS: suggest_table(s, world.nouns.rows, world.nouns.count); break;
    default:
        suggest_keywords(s, set == SUGGEST_CONDITION_WORDS);
        suggest_table(s, world.vars.rows, world.vars.count);
        break;
    }
}

/* Remembered answers: open addressing over the word's folded significant
   characters and the set. */
struct Remembered {
    uint64_t key;
    int set; /* -1: an empty slot */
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
    uint32_t s =
        static_cast<uint32_t>(((key ^ static_cast<uint64_t>(set)) * 0x9E3779B97F4A7C15ull) >> 32)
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

/* An index of a set's candidates by the strings left after deleting up to two of
   their (folded) characters.  Two words within k edits of each other, an edit
   being a letter added, dropped, changed or two neighbours swapped, always leave
   a common string after at most k deletions from each; so the candidates that
   share one of the word's own deletion strings are all that can be close, and
   only they are measured.  The answer is the one trying every candidate gives:
   the closest, and of equally close ones the first. */
struct Nearby {
    const char **texts; /* the candidates, in the order they are tried */
    int *lengths;
    int count;
    uint32_t *keys; /* per slot: a deletion string's hash */
    int *heads;     /* per slot: its first posting, -1 an empty slot */
    int *postings;  /* candidate, next posting: pairs */
    int posting_count, posting_cap;
    uint32_t mask;
    int *stamp; /* per candidate: the query that measured it last */
    int query;
};

static Nearby nearby[SUGGEST_SETS];
static int queries[SUGGEST_SETS]; /* answers worked out by trying every candidate */

enum { QUERIES_BEFORE_INDEX = 64 };

/* A deletion string's hash; strings that clash only cost a measurement more. */
static uint32_t pack(const char *text, int n)
{
    uint64_t key = 0;
    for (int i = 0; i < n; i++) key = key << 8 | static_cast<unsigned char>(lower(text[i]));
    key = (key << 4 | static_cast<uint64_t>(n)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(key >> 32);
}

static uint32_t nearby_slot(const Nearby *x, uint32_t key)
{
    uint32_t s = key & x->mask;
    while (x->heads[s] >= 0 && x->keys[s] != key) s = (s + 1) & x->mask;
    return s;
}

/* The strings left after deleting up to `most` characters of a word (some more
   than once), into `out`; their count. */
struct Deletions {
    char text[SIGNIFICANT];
    int length;
};

static int deletions(const char *word, int n, int most, Deletions *out)
{
    int count = 0;
    out[count].length = n;
    memcpy(out[count++].text, word, static_cast<size_t>(n));
    for (int i = 0; i < n && most >= 1; i++) {
        Deletions *d = &out[count++];
        d->length = n - 1;
        memcpy(d->text, word, static_cast<size_t>(i));
        memcpy(d->text + i, word + i + 1, static_cast<size_t>(n - i - 1));
        for (int j = i; j < n - 1 && most >= 2; j++) {
            Deletions *e = &out[count++];
            e->length = n - 2;
            memcpy(e->text, d->text, static_cast<size_t>(j));
            memcpy(e->text + j, d->text + j + 1, static_cast<size_t>(n - 2 - j));
        }
    }
    return count;
}

enum { DELETIONS_MAX = 1 + SIGNIFICANT + SIGNIFICANT * (SIGNIFICANT - 1) / 2 };

static void nearby_free(Nearby *x)
{
    free(x->texts);
    free(x->lengths);
    free(x->keys);
    free(x->heads);
    free(x->postings);
    free(x->stamp);
    memset(x, 0, sizeof *x);
}

static int nearby_add_candidate(Nearby *x, const char *text, int n)
{
    x->texts[x->count] = text;
    x->lengths[x->count] = n;
    return x->count++;
}

/* The set's candidates indexed; 0, or -1 without memory (nothing is kept). */
static int nearby_build(Nearby *x, int set)
{
    const WordTable *table = set == SUGGEST_VERBS   ? &world.verbs
                             : set == SUGGEST_NOUNS ? &world.nouns
                                                    : &world.vars;
    int keywords = 0;
    if (set == SUGGEST_CONDITION_WORDS || set == SUGGEST_ACTION_WORDS)
        while (script_keyword(set == SUGGEST_CONDITION_WORDS, keywords)) keywords++;
    int most = keywords + table->count;
    x->texts = static_cast<const char **>(malloc(sizeof(char *) * static_cast<size_t>(most + 1)));
    x->lengths = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(most + 1)));
    x->stamp = static_cast<int *>(calloc(static_cast<size_t>(most + 1), sizeof(int)));
    /* Room for every deletion string twice over: n characters leave at most
       1 + n + n (n - 1) / 2 of them. */
    size_t strings = 0;
    for (int i = 0; i < keywords; i++) {
        size_t n = strnlen(script_keyword(set == SUGGEST_CONDITION_WORDS, i), SIGNIFICANT);
        strings += 1 + n + n * (n - 1) / 2;
    }
    for (int i = 0; i < table->count; i++) {
        size_t n = strnlen(table->rows[i].name, 8);
        strings += 1 + n + n * (n - 1) / 2;
    }
    uint32_t cap = 64;
    while (cap < strings * 2) cap *= 2;
    x->mask = cap - 1;
    x->keys = static_cast<uint32_t *>(malloc(sizeof(uint32_t) * cap));
    x->heads = static_cast<int *>(malloc(sizeof(int) * cap));
    if (!x->texts || !x->lengths || !x->stamp || !x->keys || !x->heads) {
        nearby_free(x);
        return -1;
    }
    for (uint32_t i = 0; i < cap; i++) x->heads[i] = -1;
    for (int i = 0; i < keywords; i++) {
        const char *k = script_keyword(set == SUGGEST_CONDITION_WORDS, i);
        nearby_add_candidate(x, k, static_cast<int>(strnlen(k, SIGNIFICANT)));
    }
    for (int i = 0; i < table->count; i++)
        nearby_add_candidate(x, table->rows[i].name, static_cast<int>(strnlen(table->rows[i].name, 8)));
    Deletions d[DELETIONS_MAX];
    for (int c = 0; c < x->count; c++) {
        int n = deletions(x->texts[c], x->lengths[c], 2, d);
        for (int i = 0; i < n; i++) {
            if (x->posting_count == x->posting_cap) {
                int grown = x->posting_cap ? x->posting_cap * 2 : 1024;
                void *p = realloc(x->postings, sizeof(int) * 2 * static_cast<size_t>(grown));
                if (!p) {
                    nearby_free(x);
                    return -1;
                }
                x->postings = static_cast<int *>(p);
                x->posting_cap = grown;
            }
            uint32_t key = pack(d[i].text, d[i].length);
            uint32_t s = nearby_slot(x, key);
            if (x->heads[s] < 0) x->keys[s] = key;
            x->postings[2 * x->posting_count] = c;
            x->postings[2 * x->posting_count + 1] = x->heads[s];
            x->heads[s] = x->posting_count++;
        }
    }
    return 0;
}

/* The same answer as suggest_start and suggest_consider over every candidate. */
static void nearby_best(Nearby *x, const char *word, Suggestion *s)
{
    Suggestion start;
    suggest_start(&start, word);
    *s = start;
    int best = -1;
    x->query++;
    Deletions d[DELETIONS_MAX];
    int count = deletions(word, static_cast<int>(strnlen(word, SIGNIFICANT)), start.distance - 1, d);
    for (int i = 0; i < count; i++) {
        uint32_t slot = nearby_slot(x, pack(d[i].text, d[i].length));
        for (int p = x->heads[slot]; p >= 0; p = x->postings[2 * p + 1]) {
            int c = x->postings[2 * p];
            if (x->stamp[c] == x->query) continue;
            x->stamp[c] = x->query;
            Suggestion one = start;
            suggest_consider(&one, x->texts[c], static_cast<size_t>(x->lengths[c]));
            if (!one.best[0]) continue;
            if (best < 0 || one.distance < s->distance || (one.distance == s->distance && c < best)) {
                *s = one;
                best = c;
            }
        }
    }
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
    if (!nearby[set].keys && queries[set] >= QUERIES_BEFORE_INDEX) nearby_build(&nearby[set], set);
    if (nearby[set].keys) {
        nearby_best(&nearby[set], word, &s);
    } else {
        queries[set]++;
        suggest_candidates(set, &s);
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
    for (int i = 0; i < SUGGEST_SETS; i++) {
        nearby_free(&nearby[i]);
        queries[i] = 0;
    }
    free(remembered);
    remembered = nullptr;
    remembered_cap = remembered_used = 0;
}
