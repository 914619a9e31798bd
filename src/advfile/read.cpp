/*
** Reading a compiled adventure file into a world fresh from init_world: the
** current format and the two older ones, whose scripts are converted on the
** way in.  Nothing in the file is trusted: every size is checked against the
** table limits before anything is allocated or read, every text reference
** against the stored pool, and a file shorter than its sizes promise is refused.
** A refused file leaves the world empty again, never half loaded.
*/
#include "advfile.h"
#include "records.h"

#include "base/files.h"
#include "world/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

enum { LAST_INDEX_MAX = 32766, LAST_SHOW_MAX = 32767 };

struct In {
    gzFile g;
    unsigned char *buf;
    size_t cap;
    int version;
};

/* Exactly n bytes into dst; -1 when the file ends early or its data is corrupt. */
static int take(In *in, void *dst, size_t n)
{
    return gzread(in->g, dst, static_cast<unsigned>(n)) == static_cast<int>(n) ? 0 : -1;
}

/* Exactly n bytes into the block buffer; nullptr on a short file or without memory. */
static const unsigned char *take_block(In *in, size_t n)
{
    if (n > in->cap) {
        void *p = realloc(in->buf, n);
        if (!p) return nullptr;
        in->buf = static_cast<unsigned char *>(p);
        in->cap = n;
    }
    return take(in, in->buf, n) == 0 ? in->buf : nullptr;
}

static int take_i16(In *in, int *v)
{
    unsigned char b[2];
    if (take(in, b, 2) < 0) return -1;
    *v = get_i16(b);
    return 0;
}

/* A last index: -1 (empty) up to max. */
static int take_last(In *in, int max, int *last)
{
    return (take_i16(in, last) == 0 && *last >= -1 && *last <= max) ? 0 : -1;
}

/* A count: 0 up to the most entries a table holds. */
static int take_count(In *in, int *count)
{
    return (take_i16(in, count) == 0 && *count >= 0 && *count <= MAX_ENTRIES) ? 0 : -1;
}

static int take_offsets(In *in, TextRef *refs, int n)
{
    const unsigned char *p = take_block(in, static_cast<size_t>(n) * OFFSET_BYTES);
    if (!p) return -1;
    for (int i = 0; i < n; i++) refs[i] = get_u32(p + OFFSET_BYTES * i);
    return 0;
}

/* The file form of each kind of table row, for the table readers below. */
static void decode_row(const unsigned char *p, LocationRec *r) { decode_location(p, r); }
static void decode_row(const unsigned char *p, ShowRec *r) { decode_show(p, r); }
static void decode_row(const unsigned char *p, ObjectRec *r) { decode_object(p, r); }
static void decode_row(const unsigned char *p, TextRef *r) { *r = get_u32(p); }
static void decode_row(const unsigned char *p, WordRec *r) { decode_word(p, r); }
static void decode_row(const unsigned char *p, ScriptLine *r) { decode_line(p, r); }

/* `stored` rows of `size` bytes each from the file, the first `used` of them
   decoded into *rows, which gets room for all of them first. */
template <typename Row>
static int take_rows(In *in, Row **rows, int *cap, int stored, int used, size_t size)
{
    if (world_reserve(reinterpret_cast<void **>(rows), cap, stored, sizeof(Row)) < 0) return -1;
    if (stored == 0) return 0;
    const unsigned char *p = take_block(in, static_cast<size_t>(stored) * size);
    if (!p) return -1;
    for (int i = 0; i < used; i++) decode_row(p + size * i, &(*rows)[i]);
    return 0;
}

/* A table sized by a last index: the index, -1 (empty) up to max, then its rows. */
template <typename Row>
static int read_table(In *in, int max, size_t size, Row **rows, int *cap, int16_t *last_out)
{
    int last;
    if (take_last(in, max, &last) < 0 || take_rows(in, rows, cap, last + 1, last + 1, size) < 0)
        return -1;
    *last_out = static_cast<int16_t>(last);
    return 0;
}

/* A table sized by a count: the count, then count + 1 rows whose last one is a spare. */
template <typename Row>
static int read_counted(In *in, size_t size, Row **rows, int *cap, int16_t *count_out)
{
    int count;
    if (take_count(in, &count) < 0) return -1;
    if (count > 0 && take_rows(in, rows, cap, count + 1, count, size) < 0) return -1;
    *count_out = static_cast<int16_t>(count);
    return 0;
}

static int read_words(In *in, WordTable *t)
{
    return read_counted(in, WORD_BYTES, &t->rows, &t->cap, &t->count);
}

static int read_lines(In *in, ScriptList *l)
{
    return read_counted(in, LINE_BYTES, &l->rows, &l->cap, &l->count);
}

/* Format 2.0 wrote alternatives as consecutive condition lines: every line of a
   run of 'c' lines after its first is an "or" line today. */
static void convert_alternatives(ScriptList *list)
{
    ScriptLine *lines = list->rows;
    int in_run = 0;
    for (int i = 0; i < list->count; i++) {
        if (lines[i].kind == KIND_IF) {
            if (in_run) lines[i].kind = KIND_OR;
            in_run = 1;
        } else {
            in_run = 0;
        }
    }
}

/* Up to 2.2 a '{' opened what is now the "fbegin" block. */
static void convert_begins(ScriptList *list)
{
    for (int i = 0; i < list->count; i++)
        if (list->rows[i].kind == KIND_BEGIN) list->rows[i].kind = KIND_FBEGIN;
}

static int terminated(const char *field, size_t size) { return memchr(field, '\0', size) != nullptr; }

static int read_settings(In *in)
{
    const unsigned char *p = take_block(in, SETTINGS_BYTES);
    if (!p) return -1;
    Settings *s = &world.settings;
    decode_settings(p, s);
    if (in->version > 22) {
        p = take_block(in, TITLES_BYTES);
        if (!p) return -1;
        decode_titles(p, s);
    }
    /* The texts are used as C strings.  Colour numbers need no check: the console
       falls back to its default pair for a number outside its table. */
    if (!terminated(s->prompt, sizeof s->prompt) || !terminated(s->image_path, sizeof s->image_path)
        || !terminated(s->title, sizeof s->title) || !terminated(s->status_line, sizeof s->status_line))
        return -1;
    return 0;
}

/* The stored pool: byte 0 included, at most the whole arena, ending in a NUL so
   that every text inside it ends inside it too. */
static int read_pool(In *in)
{
    unsigned char b[4];
    if (take(in, b, 4) < 0) return -1;
    uint32_t size = get_u32(b);
    if (size == 0 || size > POOL_SIZE) return -1;
    if (take(in, pool, size) < 0 || pool[size - 1] != '\0') return -1;
    memset(pool + size, 0, POOL_SIZE - size);
    pool_next = size;
    return 0;
}

static int refs_inside(const TextRef *refs, int n)
{
    for (int i = 0; i < n; i++)
        if (refs[i] >= pool_next) return 0;
    return 1;
}

/* Every text reference of the world lies inside the stored pool (0 is no text). */
static int check_refs(void)
{
    if (!refs_inside(world.directions, EXIT_COUNT) || !refs_inside(world.sysmsgs, SYSMSG_COUNT))
        return -1;
    if (world.last_message >= 0 && !refs_inside(world.messages, world.last_message + 1)) return -1;
    for (int i = 0; i <= world.last_location; i++) {
        const LocationRec *l = &world.locations[i];
        if (l->name >= pool_next || l->picture >= pool_next || l->description >= pool_next) return -1;
    }
    for (int i = 0; i <= world.last_show; i++)
        if (world.shows[i].text >= pool_next || world.shows[i].picture >= pool_next) return -1;
    for (int i = 0; i <= world.last_object; i++)
        if (world.objects[i].name >= pool_next || world.objects[i].examine >= pool_next) return -1;
    return 0;
}

static int read_world(In *in)
{
    if (read_table(in, LAST_INDEX_MAX, LOCATION_BYTES, &world.locations, &world.location_cap,
                   &world.last_location)
            < 0
        || take_offsets(in, world.directions, EXIT_COUNT) < 0
        || read_table(in, LAST_SHOW_MAX, SHOW_BYTES, &world.shows, &world.show_cap, &world.last_show) < 0
        || read_table(in, LAST_INDEX_MAX, OFFSET_BYTES, &world.messages, &world.message_cap,
                      &world.last_message)
               < 0
        || take_offsets(in, world.sysmsgs, SYSMSG_COUNT) < 0
        || read_table(in, LAST_INDEX_MAX, OBJECT_BYTES, &world.objects, &world.object_cap,
                      &world.last_object)
               < 0
        || read_words(in, &world.verbs) < 0 || read_words(in, &world.nouns) < 0
        || read_lines(in, &world.events) < 0 || read_lines(in, &world.actions) < 0
        || read_words(in, &world.vars) < 0)
        return -1;
    if (in->version == 20) {
        convert_alternatives(&world.events);
        convert_alternatives(&world.actions);
    }
    if (in->version <= 22) {
        convert_begins(&world.events);
        convert_begins(&world.actions);
    }
    if (read_settings(in) < 0 || read_pool(in) < 0) return -1;
    return check_refs();
}

/* The version from the magic: 20 for "KQB2", else the two digits after "KQBv"
   taken at face value (any version above 22 reads as the current one); -1 when
   the magic is not recognised. */
static int read_version(In *in)
{
    unsigned char m[4], d[2];
    if (take(in, m, 4) < 0) return -1;
    if (memcmp(m, "KQB2", 4) == 0) {
        in->version = 20;
        return 0;
    }
    if (memcmp(m, "KQBv", 4) != 0 || take(in, d, 2) < 0 || d[0] == 0) return -1;
    in->version = 10 * (d[0] - '0') + (d[1] - '0');
    return 0;
}

/* The gzip reader on a regular file only: a FIFO or device counts as missing, and
   a file that would block fails as a damaged one. */
static gzFile open_compiled(const char *path)
{
    int fd = open_regular_descriptor(path);
    if (fd < 0) return nullptr;
    gzFile g = gzdopen(fd, "rb");
    if (!g) close(fd);
    return g;
}

int read_compiled_file(const char *path)
{
    if (!pool) return -1;
    In in = {open_compiled(path), nullptr, 0, 0};
    if (!in.g) return -1;
    int result = 0;
    if (read_version(&in) < 0) {
        result = -2;
    } else if (read_world(&in) < 0) {
        init_world();
        result = -3;
    }
    free(in.buf);
    gzclose(in.g);
    return result;
}
