/*
** Undo: before every command the game loop keeps the state of play as the saved-game
** record, so taking a command back is loading the record kept before it.
**
** Only the newest record is kept whole.  Each older one is kept as the bytes that
** differ from the record after it (runs of changed bytes), which is a few bytes for
** a command that moves the player or takes an object, however large the adventure.
** A level whose difference would be larger than the record itself keeps the whole
** record instead, so no level ever holds more than one record and a byte.  The
** store keeps the last UNDO_LEVELS records and forgets the oldest beyond that, so
** with the record being taken it never holds more than UNDO_LEVELS + 1 records.
**
** Every buffer is grown with a checked allocation.  When memory runs out the store
** is emptied and play goes on: the commands before that point cannot be taken
** back, and nothing else changes.
*/
#include "play/play.h"

#include "base/invariant.h"
#include "world/bytes.h"

#include <cstdlib>
#include <cstring>

/* A level: a kind byte, then either the whole older record or its runs, each a
   32-bit offset, a 32-bit length and the older bytes. */
enum { LEVEL_RUNS = 0, LEVEL_WHOLE = 1, RUN_HEAD = 8 };

struct UndoBuffer {
    unsigned char *data;
    size_t size;
    size_t capacity;
};

static UndoBuffer newest; /* the record before the last command */
static int have_newest = 0;
static UndoBuffer fresh;                   /* the record being taken */
static UndoBuffer levels[UNDO_LEVELS - 1]; /* older records, oldest first */
static int first_level = 0;
static int level_count = 0;

/* Makes room for `size` bytes, keeping what the buffer holds; 0, or -1 without
   memory (the buffer is then as it was).  Growth doubles, so a level built run by
   run costs few allocations. */
static int buffer_fit(UndoBuffer *b, size_t size)
{
    if (size > b->capacity) {
        size_t capacity = b->capacity * 2 > size ? b->capacity * 2 : size;
        void *data = realloc(b->data, capacity);
        if (!data) return -1;
        b->data = static_cast<unsigned char *>(data);
        b->capacity = capacity;
    }
    b->size = size;
    return 0;
}

/* Gives back what growing by doubling reserved beyond `limit`. */
static void buffer_trim(UndoBuffer *b, size_t limit)
{
    if (b->capacity <= limit || b->size == 0) return;
    void *data = realloc(b->data, b->size);
    if (!data) return;
    b->data = static_cast<unsigned char *>(data);
    b->capacity = b->size;
}

void undo_clear(void)
{
    have_newest = 0;
    level_count = 0;
    first_level = 0;
}

int undo_levels(void) { return have_newest ? level_count + 1 : 0; }

size_t undo_bytes(void)
{
    size_t n = newest.capacity + fresh.capacity;
    for (const UndoBuffer &l : levels) n += l.capacity;
    return n;
}

/* Where two equal-sized records first differ at or after `at`; size when nowhere. */
static size_t next_difference(const unsigned char *a, const unsigned char *b, size_t at, size_t size)
{
    while (at + 256 <= size && memcmp(a + at, b + at, 256) == 0) at += 256;
    while (at + 8 <= size && memcmp(a + at, b + at, 8) == 0) at += 8;
    while (at < size && a[at] == b[at]) at++;
    return at;
}

static int put_whole(UndoBuffer *level, const UndoBuffer &older)
{
    if (buffer_fit(level, 1 + older.size) < 0) return -1;
    level->data[0] = LEVEL_WHOLE;
    memcpy(level->data + 1, older.data, older.size);
    return 0;
}

/* What turns `newer` back into `older`; 0, or -1 without memory. */
static int encode_level(UndoBuffer *level, const UndoBuffer &older, const UndoBuffer &newer)
{
    size_t size = older.size;
    if (newer.size != size) return put_whole(level, older);
    if (buffer_fit(level, 1) < 0) return -1;
    level->data[0] = LEVEL_RUNS;
    const unsigned char *a = older.data, *b = newer.data;
    size_t at = next_difference(a, b, 0, size);
    while (at < size) {
        /* A run goes on over equal stretches shorter than a run's head. */
        size_t end = at + 1;
        for (;;) {
            size_t next = next_difference(a, b, end, size);
            if (next >= size || next - end >= RUN_HEAD) break;
            end = next + 1;
        }
        size_t length = end - at;
        if (level->size + RUN_HEAD + length > size) return put_whole(level, older);
        size_t head = level->size;
        if (buffer_fit(level, head + RUN_HEAD + length) < 0) return -1;
        put_u32(level->data + head, static_cast<uint32_t>(at));
        put_u32(level->data + head + 4, static_cast<uint32_t>(length));
        memcpy(level->data + head + RUN_HEAD, a + at, length);
        at = next_difference(a, b, end, size);
    }
    INVARIANT(level->size <= size + 1);
    buffer_trim(level, size + 1);
    return 0;
}

/* Turns the newest record into the one before it; 0, or -1 without memory. */
static int decode_level(const UndoBuffer &level, UndoBuffer *record)
{
    if (level.data[0] == LEVEL_WHOLE) {
        if (buffer_fit(record, level.size - 1) < 0) return -1;
        memcpy(record->data, level.data + 1, level.size - 1);
        return 0;
    }
    for (size_t at = 1; at + RUN_HEAD <= level.size;) {
        size_t offset = get_u32(level.data + at), length = get_u32(level.data + at + 4);
        INVARIANT(length > 0 && offset + length <= record->size);
        INVARIANT(at + RUN_HEAD + length <= level.size);
        memcpy(record->data + offset, level.data + at + RUN_HEAD, length);
        at += RUN_HEAD + length;
        INVARIANT(at == level.size || at + RUN_HEAD <= level.size);
    }
    return 0;
}

void undo_push(void)
{
    if (buffer_fit(&fresh, state_size()) < 0) {
        undo_clear();
        return;
    }
    save_state(fresh.data);
    if (have_newest) {
        if (level_count == UNDO_LEVELS - 1) {
            first_level = (first_level + 1) % (UNDO_LEVELS - 1);
            level_count--;
        }
        int slot = (first_level + level_count) % (UNDO_LEVELS - 1);
        INVARIANT(level_count >= 0 && level_count < UNDO_LEVELS - 1);
        if (encode_level(&levels[slot], newest, fresh) < 0) {
            undo_clear();
        } else {
            level_count++;
        }
    }
    UndoBuffer taken = newest;
    newest = fresh;
    fresh = taken;
    have_newest = 1;
}

int undo_pop(void)
{
    if (!have_newest) return -1;
    int failed = load_state(newest.data, newest.size);
    if (level_count > 0) {
        int slot = (first_level + level_count - 1) % (UNDO_LEVELS - 1);
        if (decode_level(levels[slot], &newest) < 0) {
            undo_clear();
        } else {
            level_count--;
        }
    } else {
        have_newest = 0;
    }
    return failed ? -1 : 0;
}

/* Turns a record into the one before it, in place, by a level of the store. */
static void apply_level(const UndoBuffer &level, unsigned char *record, size_t size)
{
    if (level.data[0] == LEVEL_WHOLE) {
        memcpy(record, level.data + 1, level.size - 1 < size ? level.size - 1 : size);
        return;
    }
    for (size_t at = 1; at + RUN_HEAD <= level.size;) {
        size_t offset = get_u32(level.data + at), length = get_u32(level.data + at + 4);
        memcpy(record + offset, level.data + at + RUN_HEAD, length);
        at += RUN_HEAD + length;
    }
}

int undo_export(unsigned char *out, int count)
{
    if (!have_newest || count <= 0) return 0;
    size_t size = newest.size;
    memcpy(out, newest.data, size);
    int written = 1;
    for (; written < count && written <= level_count; written++) {
        unsigned char *record = out + size * static_cast<size_t>(written);
        memcpy(record, record - size, size);
        int slot = (first_level + level_count - written) % (UNDO_LEVELS - 1);
        apply_level(levels[slot], record, size);
    }
    return written;
}

int undo_import(const unsigned char *records, int count, size_t size)
{
    undo_clear();
    for (int i = count - 1; i >= 0; i--) {
        if (load_state(records + size * static_cast<size_t>(i), size) != 0) {
            undo_clear();
            return -1;
        }
        undo_push();
    }
    return 0;
}
