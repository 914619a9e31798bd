/*
** kqm-png: prepares pictures for adventures that ship them scrambled, and turns
** them back into ordinary PNG files.
**
**   kqm-png scramble in.png out.png     adds the marker chunk before the first image
**                                       chunk and combines every image chunk's data
**                                       with the build's key
**   kqm-png unscramble in.png out.png   the reverse
**
** Every other chunk is copied unchanged; the changed chunks get correct CRCs. The
** output replaces its file only once it is complete, so in and out may be the same.
*/
#include "pictures/scramble.h"
#include "base/files.h"
#include "base/printable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

/* A path as it may be shown on standard error: control bytes as escapes. */
static const char *shown(const char *path)
{
    static char text[4 * 1024 + 1];
    size_t length = strnlen(path, 1024);
    printable_source_text(path, static_cast<int>(length), text, sizeof text);
    return text;
}

enum { INPUT_LIMIT = 256 * 1024 * 1024 };

static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

struct Buffer {
    unsigned char *data;
    size_t size;
    size_t room;
};

static int append(Buffer *b, const void *data, size_t size)
{
    if (b->size + size > b->room) {
        size_t room = b->room ? b->room : 65536;
        while (room < b->size + size) room *= 2;
        unsigned char *grown = static_cast<unsigned char *>(realloc(b->data, room));
        if (!grown) return -1;
        b->data = grown;
        b->room = room;
    }
    memcpy(b->data + b->size, data, size);
    b->size += size;
    return 0;
}

static uint32_t get_be(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

static void put_be(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

/* Chunk types compared as the loader compares them, without regard to case. */
static int same_type(const char *type, const char *name)
{
    for (int i = 0; i < 4; i++)
        if ((type[i] | 0x20) != (name[i] | 0x20)) return 0;
    return 1;
}

/* Appends a chunk with its CRC worked out afresh. */
static int append_chunk(Buffer *out, const char *type, const unsigned char *data, uint32_t size)
{
    unsigned char field[4];
    put_be(field, size);
    if (append(out, field, 4) != 0) return -1;
    size_t start = out->size;
    if (append(out, type, 4) != 0 || append(out, data, size) != 0) return -1;
    put_be(field, static_cast<uint32_t>(crc32(0, out->data + start, static_cast<uInt>(size + 4))));
    return append(out, field, 4);
}

static int read_input(const char *path, Buffer *in)
{
    /* As the game opens its files: only a regular file, never waiting for a FIFO's
       writer or a terminal, and a read that would block fails after a bounded wait. */
    FILE *f = open_regular(path, "rb");
    if (!f) {
        fprintf(stderr, "kqm-png: cannot open %s\n", shown(path));
        return -1;
    }
    unsigned char block[65536];
    size_t got;
    int result = 0;
    while ((got = fread(block, 1, sizeof block, f)) > 0) {
        if (in->size + got > INPUT_LIMIT || append(in, block, got) != 0) {
            fprintf(stderr, "kqm-png: %s is too large\n", shown(path));
            result = -1;
            break;
        }
    }
    if (ferror(f)) {
        fprintf(stderr, "kqm-png: cannot read %s\n", shown(path));
        result = -1;
    }
    fclose(f);
    return result;
}

static int write_output(const char *path, const Buffer *out)
{
    int result = replace_with_bytes(path, out->data, out->size, nullptr, 0);
    if (result == REPLACE_TOO_LONG)
        fprintf(stderr, "kqm-png: path too long: %s\n", shown(path));
    else if (result == REPLACE_NOT_MOVED)
        fprintf(stderr, "kqm-png: cannot replace %s\n", shown(path));
    else if (result != REPLACE_DONE)
        fprintf(stderr, "kqm-png: cannot write %s: %s\n", shown(path), replace_failure());
    return result == REPLACE_DONE ? 0 : -1;
}

/* Rewrites the chunks of in into out; 0, or -1 with a message. */
static int convert(const Buffer *in, Buffer *out, int scramble, const char *name)
{
    if (in->size < 8 || memcmp(in->data, signature, 8) != 0) {
        fprintf(stderr, "kqm-png: %s is not a PNG file\n", shown(name));
        return -1;
    }
    if (append(out, signature, 8) != 0) return -1;
    int marked = 0; /* a marker was met or, scrambling, written */
    size_t at = 8;
    while (at < in->size) {
        if (in->size - at < 12) {
            fprintf(stderr, "kqm-png: %s ends inside a chunk\n", shown(name));
            return -1;
        }
        uint32_t size = get_be(in->data + at);
        if (size > in->size - at - 12) {
            fprintf(stderr, "kqm-png: %s ends inside a chunk\n", shown(name));
            return -1;
        }
        char type[5] = {0};
        memcpy(type, in->data + at + 4, 4);
        unsigned char *data = in->data + at + 8;
        at += size + 12;
        if (same_type(type, SCRAMBLE_CHUNK)) {
            if (scramble) {
                fprintf(stderr, "kqm-png: %s is scrambled already\n", shown(name));
                return -1;
            }
            if (marked || size != 4 || memcmp(data, SCRAMBLE_MARK, 4) != 0) {
                fprintf(stderr, "kqm-png: %s has a marker this program's pictures never hold\n",
                        shown(name));
                return -1;
            }
            marked = 1;
            continue;
        }
        int image = same_type(type, "IDAT");
        if (image && scramble && !marked) {
            if (append_chunk(out, SCRAMBLE_CHUNK, reinterpret_cast<const unsigned char *>(SCRAMBLE_MARK),
                             4)
                != 0)
                return -1;
            marked = 1;
        }
        /* The loader combines only image chunks after the marker, so only those
           are combined here, each from key position 0. */
        if (image && marked) {
            scramble_bytes(data, size, 0);
            if (append_chunk(out, type, data, size) != 0) return -1;
        } else if (append(out, data - 8, size + 12) != 0) {
            return -1;
        }
    }
    if (!marked) {
        fprintf(stderr, scramble ? "kqm-png: %s has no image data\n" : "kqm-png: %s is not scrambled\n",
                shown(name));
        return -1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    int scramble = argc == 4 && strcmp(argv[1], "scramble") == 0;
    if (argc != 4 || (!scramble && strcmp(argv[1], "unscramble") != 0)) {
        fprintf(stderr, "usage: kqm-png scramble|unscramble in.png out.png\n");
        return 2;
    }
    Buffer in = {nullptr, 0, 0}, out = {nullptr, 0, 0};
    int result = read_input(argv[2], &in);
    if (result == 0) result = convert(&in, &out, scramble, argv[2]);
    if (result == 0) result = write_output(argv[3], &out);
    free(in.data);
    free(out.data);
    return result == 0 ? 0 : 1;
}
