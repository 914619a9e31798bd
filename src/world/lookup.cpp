/*
** Vocabulary lookups.  A word matches a table entry when the two agree over their
** first 8 characters, ASCII letters compared without case, and the first matching
** entry wins.  Each table keeps a hash index from the folded 8-character key to
** the first entry with that key, extended lazily as the table grows, so a lookup
** gives the answer of the first-match scan without walking the table.
*/
#include "world.h"

#include <cstdlib>

enum { INDEX_SLOTS = 65536 }; /* a power of two above twice MAX_ENTRIES */

/* Two words match exactly when their keys are equal: the first 8 characters up to
   a NUL, letters lowered, packed into one number. */
static uint64_t word_key(const char *w)
{
    uint64_t key = 0;
    for (int i = 0; i < 8 && w[i]; i++) {
        unsigned char c = static_cast<unsigned char>(w[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        key |= static_cast<uint64_t>(c) << (8 * i);
    }
    return key;
}

static uint32_t slot_of(uint64_t key)
{
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(key >> 48);
}

/* The first entry whose key equals `key`, or -1; indexes new entries on the way. */
static int lookup(WordTable *table, uint64_t key)
{
    WordIndex *ix = &table->index;
    const WordRec *words = table->rows;
    int count = table->count;
    if (!ix->slots) {
        ix->slots = static_cast<int16_t *>(malloc(INDEX_SLOTS * sizeof(int16_t)));
        if (!ix->slots) {
            for (int i = 0; i < count; i++)
                if (word_key(words[i].name) == key) return i;
            return -1;
        }
        for (int i = 0; i < INDEX_SLOTS; i++) ix->slots[i] = -1;
        ix->indexed = 0;
    }
    for (; ix->indexed < count; ix->indexed++) {
        uint64_t k = word_key(words[ix->indexed].name);
        uint32_t s = slot_of(k);
        while (ix->slots[s] >= 0 && word_key(words[ix->slots[s]].name) != k)
            s = (s + 1) & (INDEX_SLOTS - 1);
        if (ix->slots[s] < 0) ix->slots[s] = static_cast<int16_t>(ix->indexed);
    }
    for (uint32_t s = slot_of(key); ix->slots[s] >= 0; s = (s + 1) & (INDEX_SLOTS - 1))
        if (word_key(words[ix->slots[s]].name) == key) return ix->slots[s];
    return -1;
}

int word_entry(WordTable *table, const char *word) { return lookup(table, word_key(word)); }

/* Code page 437's accented letters, from byte 128 on, as their plain lower-case
   letters; 0 where the byte is no accented letter. */
static const char plain_letters[] = "cueaaaaceeeiiiaae\0\0ooouuyou";
static const char plain_letters_a0[] = "aiounn";

static unsigned char plain_letter(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 128 && c < 128 + sizeof plain_letters - 1 && plain_letters[c - 128])
        return static_cast<unsigned char>(plain_letters[c - 128]);
    if (c >= 0xA0 && c < 0xA0 + sizeof plain_letters_a0 - 1)
        return static_cast<unsigned char>(plain_letters_a0[c - 0xA0]);
    return c;
}

static uint64_t plain_key(const char *w)
{
    uint64_t key = 0;
    for (int i = 0; i < 8 && w[i]; i++)
        key |= static_cast<uint64_t>(plain_letter(static_cast<unsigned char>(w[i]))) << (8 * i);
    return key;
}

int word_entry_plain(const WordTable *table, const char *word)
{
    uint64_t key = plain_key(word);
    for (int i = 0; i < table->count; i++)
        if (plain_key(table->rows[i].name) == key) return i;
    return -1;
}

int find_var(const char *name)
{
    int i = lookup(&world.vars, word_key(name));
    return i < 0 ? 0 : i;
}

int find_verb(const char *word)
{
    int i = lookup(&world.verbs, word_key(word));
    return i < 0 ? 0 : world.verbs.rows[i].value;
}

int find_noun(const char *word)
{
    int i = lookup(&world.nouns, word_key(word));
    return i < 0 ? 0 : world.nouns.rows[i].value;
}
