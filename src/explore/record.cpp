/*
** States as records: the saved-game record of the world, with the variables that
** no condition reads (and the goal does not name) set to 0, since they cannot
** change what any later command does; a turn counter then does not make every
** state new.  Records are hashed to tell states apart and travel as their
** difference from the first state's record, which is small: most of an adventure
** never moves.
*/
#include "explore/internal.h"

#include "play/play.h"
#include "world/bytes.h"

#include <cstdlib>
#include <cstring>

unsigned char *root_record = nullptr;
size_t record_size = 0;
unsigned char *var_mask = nullptr;

int bytes_reserve(Bytes *b, size_t more)
{
    if (b->size + more <= b->cap) return 0;
    size_t cap = b->cap ? b->cap * 2 : 4096;
    while (cap < b->size + more) cap *= 2;
    void *p = realloc(b->data, cap);
    if (!p) return -1;
    b->data = static_cast<unsigned char *>(p);
    b->cap = cap;
    return 0;
}

int bytes_add(Bytes *b, const void *data, size_t n)
{
    if (bytes_reserve(b, n) < 0) return -1;
    if (n) memcpy(b->data + b->size, data, n);
    b->size += n;
    return 0;
}

void bytes_free(Bytes *b)
{
    free(b->data);
    b->data = nullptr;
    b->size = b->cap = 0;
}

/* Where variable v's value stands in the record. */
static size_t var_offset(int v)
{
    return 4 + 2 + 2 * static_cast<size_t>(world.last_object + 1) + 2 + 2 * static_cast<size_t>(v);
}

void take_record(unsigned char *out)
{
    save_state(out);
    for (int v = 0; v < world.vars.count; v++)
        if (!var_mask[v]) put_u16(out + var_offset(v), 0);
}

int put_record(const unsigned char *record) { return load_state(record, record_size); }

static uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

/* Two independent 64-bit lanes: two states share both only by a chance of about
   one in 2^128 per pair. */
void record_hash(const unsigned char *record, uint64_t out[2])
{
    uint64_t a = 0x9e3779b97f4a7c15ULL ^ record_size, b = 0x6a09e667f3bcc909ULL;
    size_t i = 0;
    for (; i + 8 <= record_size; i += 8) {
        uint64_t w = 0;
        for (int k = 0; k < 8; k++) w |= static_cast<uint64_t>(record[i + k]) << (8 * k);
        a = mix(a ^ w) + 0x632be59bd9b4e019ULL;
        b = (b ^ mix(w + 0x8cb92ba72f3d8dd7ULL)) * 0x100000001b3ULL;
    }
    uint64_t w = 0;
    for (int k = 0; i < record_size; i++, k++) w |= static_cast<uint64_t>(record[i]) << (8 * k);
    out[0] = mix(a ^ w ^ 0x2545f4914f6cdd1dULL);
    out[1] = mix(b ^ mix(w ^ 0x94d049bb133111ebULL));
}

/* Runs of bytes that differ, each a 32-bit offset, a 16-bit length and the bytes;
   equal stretches shorter than a run's head stay inside the run. */
enum { RUN_HEAD = 6, RUN_LONGEST = 65535 };

size_t diff_bound(void)
{
    return record_size + RUN_HEAD * (record_size / RUN_LONGEST + 1) + record_size / RUN_HEAD * RUN_HEAD;
}

size_t diff_from_root(const unsigned char *record, unsigned char *out)
{
    const unsigned char *base = root_record;
    size_t n = 0, at = 0;
    while (at < record_size) {
        if (record[at] == base[at]) {
            at++;
            continue;
        }
        size_t end = at + 1, same = 0;
        while (end < record_size && end - at < RUN_LONGEST) {
            if (record[end] != base[end])
                same = 0;
            else if (++same >= RUN_HEAD)
                break;
            end++;
        }
        while (end > at + 1 && record[end - 1] == base[end - 1]) end--;
        put_u32(out + n, static_cast<uint32_t>(at));
        put_u16(out + n + 4, static_cast<uint16_t>(end - at));
        memcpy(out + n + RUN_HEAD, record + at, end - at);
        n += RUN_HEAD + (end - at);
        at = end;
    }
    return n;
}

void apply_diff(const unsigned char *diff, size_t size, unsigned char *record)
{
    memcpy(record, root_record, record_size);
    for (size_t at = 0; at + RUN_HEAD <= size;) {
        size_t offset = get_u32(diff + at);
        size_t length = static_cast<uint16_t>(diff[at + 4] | (diff[at + 5] << 8));
        if (offset + length > record_size || at + RUN_HEAD + length > size) return;
        memcpy(record + offset, diff + at + RUN_HEAD, length);
        at += RUN_HEAD + length;
    }
}
