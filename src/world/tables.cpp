/*
** The world's tables: creation of the empty world, growth of the tables sized by
** a last index (new slots get their new-slot contents), appending to the tables
** sized by a count, and release at exit.
*/
#include "world.h"

#include <cstdlib>
#include <cstring>

// Holds the one global world and manages the memory behind its tables. init_world must run before
// any growth, since it drops the old tables, sets the last indexes to -1, restores the default
// settings and empties the pool. After that the grow functions extend tables addressed by number,
// while the append functions add one row to a word or script list. Both kinds go through
// world_reserve, which may move a table, so pointers into a table must be fetched again after it
// grows.
World world;

/* Makes room for `need` records of `size` bytes; capacity doubles to bound copying. */
int world_reserve(void **table, int *cap, int need, size_t size)
{
    if (need <= *cap) return 0;
    // A first request for 1 record reserves 16; a later one for 17 reserves 32.
    int n = *cap ? *cap : 16;
    while (n < need) n *= 2;
    // Tables addressed by a last index use slots 0 to 32767, hence one more than MAX_ENTRIES. A
    // request for 40000 doubles to 65536, is cut to 32768 and then fails.
    if (n > MAX_ENTRIES + 1) n = MAX_ENTRIES + 1;
    if (n < need) return -1;
    // When realloc fails the old block stays allocated, so the table and its capacity are changed
    // only after success.
    void *p = realloc(*table, static_cast<size_t>(n) * size);
    if (!p) return -1;
    *table = p;
    *cap = n;
    return 0;
}

static void default_settings(Settings *s)
{
    memset(s, 0, sizeof *s);
    s->start_location = 1;
    s->max_items = 5;
    s->yes_key = 'y';
    s->no_key = 'n';
    strcpy(s->prompt, ">");
    s->show_exits = 1;
    s->bg_colour = 0;
    s->fg_colour = 15;
}

void free_world(void)
{
    // Tables that were never allocated are null, which free ignores, so this also works on the
    // very first call.
    free(world.locations);
    free(world.objects);
    free(world.shows);
    free(world.messages);
    WordTable *words[] = {&world.verbs, &world.nouns, &world.vars};
    for (WordTable *t : words) {
        free(t->rows);
        free(t->index.slots);
    }
    free(world.events.rows);
    free(world.actions.rows);
    /* What start-up chose before loading (the name and the modes) is not part of
       the adventure and survives; everything else starts empty. */
    World kept;
    memset(&kept, 0, sizeof kept);
    memcpy(kept.adventure_name, world.adventure_name, sizeof kept.adventure_name);
    kept.debug_mode = world.debug_mode;
    kept.run_mode = world.run_mode;
    // With -1 the first growth fills from slot 0; a zero would claim one record in a table that is
    // null.
    kept.last_location = kept.last_object = kept.last_show = kept.last_message = -1;
    world = kept;
}

void init_world(void)
{
    free_world();
    // Must follow free_world, which zeroes the settings with the rest.
    default_settings(&world.settings);
    pool_next = 1;
    if (pool) memset(pool, 0, POOL_SIZE);
}

void new_script_line(ScriptLine *line, char kind)
{
    memset(line, 0, sizeof *line);
    line->kind = kind;
    memset(line->op, ' ', sizeof line->op);
}

void word_name(char dst[8], const char *word)
{
    // Only 8 bytes count: "everything" becomes "everythi" without a terminator, and "get" is
    // followed by five zeros.
    size_t n = strnlen(word, 8);
    memset(dst, 0, 8);
    memcpy(dst, word, n);
}

int grow_locations(int n)
{
    // n is the last index wanted, not a count, and a table is never shrunk.
    if (n <= world.last_location) return 0;
    if (world_reserve(reinterpret_cast<void **>(&world.locations), &world.location_cap, n + 1,
                      sizeof(LocationRec))
        < 0)
        return -1;
    for (int i = world.last_location + 1; i <= n; i++) {
        LocationRec *l = &world.locations[i];
        memset(l, 0, sizeof *l);
        for (int d = 0; d < EXIT_COUNT; d++) l->current_exits[d] = UNCHANGED;
        // is_dark consults LOCATION_DARK only while this field is UNCHANGED, so a new location is
        // lit whatever its attributes say.
        l->current_light = 1;
    }
    world.last_location = static_cast<int16_t>(n);
    return 0;
}

int grow_objects(int n)
{
    if (n <= world.last_object) return 0;
    if (world_reserve(reinterpret_cast<void **>(&world.objects), &world.object_cap, n + 1,
                      sizeof(ObjectRec))
        < 0)
        return -1;
    for (int i = world.last_object + 1; i <= n; i++) {
        ObjectRec *o = &world.objects[i];
        memset(o, 0, sizeof *o);
        // Makes effective_place fall back to initial_place; a zero would read as NOWHERE.
        o->current_place = UNCHANGED;
    }
    world.last_object = static_cast<int16_t>(n);
    return 0;
}

int grow_shows(int n)
{
    if (n <= world.last_show) return 0;
    if (world_reserve(reinterpret_cast<void **>(&world.shows), &world.show_cap, n + 1, sizeof(ShowRec))
        < 0)
        return -1;
    memset(&world.shows[world.last_show + 1], 0,
           static_cast<size_t>(n - world.last_show) * sizeof(ShowRec));
    world.last_show = static_cast<int16_t>(n);
    return 0;
}

int grow_messages(int n)
{
    if (n <= world.last_message) return 0;
    if (world_reserve(reinterpret_cast<void **>(&world.messages), &world.message_cap, n + 1,
                      sizeof(TextRef))
        < 0)
        return -1;
    memset(&world.messages[world.last_message + 1], 0,
           static_cast<size_t>(n - world.last_message) * sizeof(TextRef));
    world.last_message = static_cast<int16_t>(n);
    return 0;
}

ScriptLine *append_script_line(ScriptList *list, char kind)
{
    if (list->count >= MAX_ENTRIES) return nullptr;
    if (world_reserve(reinterpret_cast<void **>(&list->rows), &list->cap, list->count + 1,
                      sizeof(ScriptLine))
        < 0)
        return nullptr;
    // The returned pointer holds only until a later append moves the rows.
    ScriptLine *line = &list->rows[list->count++];
    new_script_line(line, kind);
    return line;
}

int append_word(WordTable *table, const char *word, int16_t value)
{
    if (table->count >= MAX_ENTRIES) return -1;
    if (world_reserve(reinterpret_cast<void **>(&table->rows), &table->cap, table->count + 1,
                      sizeof(WordRec))
        < 0)
        return -1;
    // A repeated word gets a row of its own; nothing here looks for duplicates.
    WordRec *w = &table->rows[table->count++];
    word_name(w->name, word);
    w->value = value;
    return 0;
}
