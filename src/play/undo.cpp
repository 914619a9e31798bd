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
*/
#include "play/play.h"

#include "world/bytes.h"

#include <cstring>
#include <utility>

/* A level: a kind byte, then either the whole older record or its runs, each a
   32-bit offset, a 32-bit length and the older bytes. */
enum { LEVEL_RUNS = 0, LEVEL_WHOLE = 1, RUN_HEAD = 8 };

static std::vector<unsigned char> newest;               /* the record before the last command */
static int have_newest = 0;
static std::vector<unsigned char> fresh;                /* the record being taken */
static std::vector<unsigned char> levels[UNDO_LEVELS - 1];  /* older records, oldest first */
static int first_level = 0;
static int level_count = 0;

void undo_clear(void)
{
    have_newest = 0;
    level_count = 0;
    first_level = 0;
}

int undo_levels(void)
{
    return have_newest ? level_count + 1 : 0;
}

size_t undo_bytes(void)
{
    size_t n = newest.capacity() + fresh.capacity();
    for (const auto &l : levels) n += l.capacity();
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

static void put_whole(std::vector<unsigned char> *level, const std::vector<unsigned char> &older)
{
    level->resize(1 + older.size());
    (*level)[0] = LEVEL_WHOLE;
    memcpy(level->data() + 1, older.data(), older.size());
}

/* What turns `newer` back into `older`. */
static void encode_level(std::vector<unsigned char> *level, const std::vector<unsigned char> &older,
                         const std::vector<unsigned char> &newer)
{
    size_t size = older.size();
    if (newer.size() != size) {
        put_whole(level, older);
        return;
    }
    level->resize(1);
    (*level)[0] = LEVEL_RUNS;
    const unsigned char *a = older.data(), *b = newer.data();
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
        if (level->size() + RUN_HEAD + length > size) {
            put_whole(level, older);
            return;
        }
        size_t head = level->size();
        level->resize(head + RUN_HEAD + length);
        put_u32(level->data() + head, static_cast<uint32_t>(at));
        put_u32(level->data() + head + 4, static_cast<uint32_t>(length));
        memcpy(level->data() + head + RUN_HEAD, a + at, length);
        at = next_difference(a, b, end, size);
    }
    /* Growing run by run may have reserved more than a whole record would take. */
    if (level->capacity() > size + 1) level->shrink_to_fit();
}

/* Turns the newest record into the one before it. */
static void decode_level(const std::vector<unsigned char> &level, std::vector<unsigned char> *record)
{
    if (level[0] == LEVEL_WHOLE) {
        record->assign(level.begin() + 1, level.end());
        return;
    }
    for (size_t at = 1; at + RUN_HEAD <= level.size();) {
        size_t offset = get_u32(level.data() + at), length = get_u32(level.data() + at + 4);
        memcpy(record->data() + offset, level.data() + at + RUN_HEAD, length);
        at += RUN_HEAD + length;
    }
}

void undo_push(void)
{
    save_state(&fresh);
    if (have_newest) {
        if (level_count == UNDO_LEVELS - 1) {
            first_level = (first_level + 1) % (UNDO_LEVELS - 1);
            level_count--;
        }
        int slot = (first_level + level_count) % (UNDO_LEVELS - 1);
        encode_level(&levels[slot], newest, fresh);
        level_count++;
    }
    std::swap(newest, fresh);
    have_newest = 1;
}

int undo_pop(void)
{
    if (!have_newest) return -1;
    int failed = load_state(newest);
    if (level_count > 0) {
        int slot = (first_level + level_count - 1) % (UNDO_LEVELS - 1);
        decode_level(levels[slot], &newest);
        level_count--;
    } else {
        have_newest = 0;
    }
    return failed ? -1 : 0;
}
