/*
** Writing the compiled adventure file: the world's tables as blocks of records,
** the settings, then the whole text pool, as one gzip stream.  The stream goes to
** a temporary file beside the target, which replaces the target only once every
** write and the close have succeeded; a failed compile thus never leaves a
** truncated file nor destroys an earlier good one.
**
** Where libdeflate is found, the whole stream is assembled in memory and packed
** in one call, which is faster and smaller than zlib's stream; otherwise zlib's
** gzip stream writes block by block.  Both are ordinary gzip, read by every reader.
*/
#include "advfile.h"
#include "records.h"

#include "base/files.h"
#include "world/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>
#ifdef KQM_LIBDEFLATE
#include <libdeflate.h>
#endif

/* The output stream and the block being assembled for it; without a stream (g
   null) the blocks stay in buf, which then holds the whole stream at the end. */
struct Out {
    gzFile g;
    unsigned char *buf;
    size_t len, cap;
    int failed;
};

/* Level of both packers: zlib's own default. */
enum { PACK_LEVEL = 6 };

static int fail_at = 0; /* test hook: the operation that is made to fail, 0 none */
static int steps = 0;   /* operations counted since the hook was set */

void advfile_fail_step(int n)
{
    fail_at = n;
    steps = 0;
}

static int injected_failure(void)
{
    steps++;
    return fail_at > 0 && steps == fail_at;
}

/* Room for n more bytes at the end of the block; nullptr (and failed) without memory. */
static unsigned char *reserve(Out *out, size_t n)
{
    if (out->len + n > out->cap) {
        size_t cap = out->cap ? out->cap : 4096;
        while (cap < out->len + n) cap *= 2;
        void *p = realloc(out->buf, cap);
        if (!p) {
            out->failed = 1;
            return nullptr;
        }
        out->buf = static_cast<unsigned char *>(p);
        out->cap = cap;
    }
    unsigned char *p = out->buf + out->len;
    out->len += n;
    return p;
}

static void emit(Out *out, const void *data, size_t n)
{
    if (out->failed) return;
    if (injected_failure()) {
        out->failed = 1;
    } else if (!out->g) {
        unsigned char *p = n > 0 ? reserve(out, n) : nullptr;
        if (p) memcpy(p, data, n);
    } else if (n > 0 && gzwrite(out->g, data, static_cast<unsigned>(n)) != static_cast<int>(n)) {
        out->failed = 1;
    }
}

/* The block so far goes to the stream; kept whole, it stays where it is. */
static void flush(Out *out)
{
    if (!out->g) {
        if (injected_failure()) out->failed = 1;
        return;
    }
    emit(out, out->buf, out->len);
    out->len = 0;
}

static void put_size(Out *out, int v)
{
    unsigned char *p = reserve(out, 2);
    if (p) put_u16(p, static_cast<uint16_t>(v));
}

static void put_offsets(Out *out, const TextRef *refs, int n)
{
    unsigned char *p = reserve(out, static_cast<size_t>(n) * OFFSET_BYTES);
    if (!p) return;
    for (int i = 0; i < n; i++) put_u32(p + OFFSET_BYTES * i, refs[i]);
}

/* A table sized by a count: the count, then count+1 records, the last one all zero. */
static void put_words(Out *out, const WordTable *table)
{
    const WordRec *words = table->rows;
    int count = table->count;
    put_size(out, count);
    if (count <= 0) return;
    unsigned char *p = reserve(out, static_cast<size_t>(count + 1) * WORD_BYTES);
    if (!p) return;
    for (int i = 0; i < count; i++) encode_word(p + WORD_BYTES * i, &words[i]);
    memset(p + WORD_BYTES * count, 0, WORD_BYTES);
}

static void put_lines(Out *out, const ScriptList *list)
{
    const ScriptLine *lines = list->rows;
    int count = list->count;
    put_size(out, count);
    if (count <= 0) return;
    unsigned char *p = reserve(out, static_cast<size_t>(count + 1) * LINE_BYTES);
    if (!p) return;
    for (int i = 0; i < count; i++) encode_line(p + LINE_BYTES * i, &lines[i]);
    memset(p + LINE_BYTES * count, 0, LINE_BYTES);
}

static void write_world(Out *out)
{
    unsigned char *magic = reserve(out, 6);
    if (magic) memcpy(magic, "KQBv23", 6);
    put_size(out, world.last_location);
    if (world.last_location >= 0) {
        unsigned char *p = reserve(out, static_cast<size_t>(world.last_location + 1) * LOCATION_BYTES);
        if (p)
            for (int i = 0; i <= world.last_location; i++)
                encode_location(p + LOCATION_BYTES * i, &world.locations[i]);
    }
    put_offsets(out, world.directions, EXIT_COUNT);
    flush(out);

    put_size(out, world.last_show);
    if (world.last_show >= 0) {
        unsigned char *p = reserve(out, static_cast<size_t>(world.last_show + 1) * SHOW_BYTES);
        if (p)
            for (int i = 0; i <= world.last_show; i++) encode_show(p + SHOW_BYTES * i, &world.shows[i]);
    }
    put_size(out, world.last_message);
    if (world.last_message >= 0) put_offsets(out, world.messages, world.last_message + 1);
    put_offsets(out, world.sysmsgs, SYSMSG_COUNT);
    flush(out);

    put_size(out, world.last_object);
    if (world.last_object >= 0) {
        unsigned char *p = reserve(out, static_cast<size_t>(world.last_object + 1) * OBJECT_BYTES);
        if (p)
            for (int i = 0; i <= world.last_object; i++)
                encode_object(p + OBJECT_BYTES * i, &world.objects[i]);
    }
    put_words(out, &world.verbs);
    put_words(out, &world.nouns);
    flush(out);

    put_lines(out, &world.events);
    flush(out);
    put_lines(out, &world.actions);
    flush(out);

    put_words(out, &world.vars);
    unsigned char *p = reserve(out, SETTINGS_BYTES + TITLES_BYTES + 4);
    if (p) {
        encode_settings(p, &world.settings);
        encode_titles(p + SETTINGS_BYTES, &world.settings);
        put_u32(p + SETTINGS_BYTES + TITLES_BYTES, pool_next);
    }
    flush(out);

    emit(out, pool, pool_next);
}

#ifdef KQM_LIBDEFLATE
/* The whole stream assembled, packed in one call and written to the temporary. */
static int write_packed(Replacement *r)
{
    Out out = {nullptr, nullptr, 0, 0, 0};
    write_world(&out);
    libdeflate_compressor *c = out.failed ? nullptr : libdeflate_alloc_compressor(PACK_LEVEL);
    size_t room = c ? libdeflate_gzip_compress_bound(c, out.len) : 0;
    unsigned char *packed = c ? static_cast<unsigned char *>(malloc(room)) : nullptr;
    size_t size = packed ? libdeflate_gzip_compress(c, out.buf, out.len, packed, room) : 0;
    if (c) libdeflate_free_compressor(c);
    free(out.buf);
    /* The write, then the close, may be made to fail, as zlib's writes and close. */
    int written = size > 0 && !injected_failure() && fwrite(packed, 1, size, r->file) == size
                  && !injected_failure();
    free(packed);
    if (!written) {
        replace_abandon(r);
        return -1;
    }
    return replace_commit(r) == REPLACE_DONE ? 0 : -1;
}
#endif

int write_compiled_file(const char *path)
{
    Replacement r;
    if (replace_open(&r, path) != 0) return -1;
#ifdef KQM_LIBDEFLATE
    return write_packed(&r);
#else
    /* The gzip stream has its own descriptor of the temporary, closed with it. */
    int fd = replace_descriptor(&r);
    Out out = {fd >= 0 ? gzdopen(fd, "wb") : nullptr, nullptr, 0, 0, 0};
    if (!out.g) {
        if (fd >= 0) close_descriptor(fd);
        replace_abandon(&r);
        return -1;
    }
    write_world(&out);
    free(out.buf);
    int closed = gzclose(out.g) == Z_OK;
    if (injected_failure()) closed = 0;
    if (out.failed || !closed) {
        replace_abandon(&r);
        return -1;
    }
    return replace_commit(&r) == REPLACE_DONE ? 0 : -1;
#endif
}
