/*
** The table of files held in memory.  A held file is read through a stream of its
** own: fmemopen over the bytes where the C library has it, else a temporary file
** the bytes are written to (Windows).  An empty file always takes the temporary,
** as some fmemopen refuse a size of 0.
*/
#include "overlay.h"

#include <cstdlib>
#include <cstring>

struct HeldFile {
    char *path;
    char *bytes;
    size_t size;
};

static HeldFile held[OVERLAY_FILES_MAX];
static int held_count;

/* A path given as "./name" names the same file as "name". */
static const char *plain(const char *path)
{
    while (path[0] == '.' && path[1] == '/') path += 2;
    return path;
}

static int find_held(const char *path)
{
    path = plain(path);
    for (int i = 0; i < held_count; i++)
        if (strcmp(held[i].path, path) == 0) return i;
    return -1;
}

int overlay_set(const char *path, const void *bytes, size_t size)
{
    path = plain(path);
    size_t n = strlen(path);
    if (n == 0 || n >= OVERLAY_PATH_MAX) return -1;
    char *copy = static_cast<char *>(malloc(size ? size : 1));
    if (!copy) return -1;
    if (size) memcpy(copy, bytes, size);
    int i = find_held(path);
    if (i < 0) {
        if (held_count == OVERLAY_FILES_MAX) {
            free(copy);
            return -1;
        }
        char *name = static_cast<char *>(malloc(n + 1));
        if (!name) {
            free(copy);
            return -1;
        }
        memcpy(name, path, n + 1);
        i = held_count++;
        held[i].path = name;
        held[i].bytes = nullptr;
    }
    free(held[i].bytes);
    held[i].bytes = copy;
    held[i].size = size;
    return 0;
}

void overlay_remove(const char *path)
{
    int i = find_held(path);
    if (i < 0) return;
    free(held[i].path);
    free(held[i].bytes);
    held[i] = held[--held_count];
}

void overlay_clear(void)
{
    while (held_count > 0) overlay_remove(held[0].path);
}

int overlay_holds(const char *path) { return path && find_held(path) >= 0; }

FILE *overlay_open(const char *path)
{
    int i = path ? find_held(path) : -1;
    if (i < 0) return nullptr;
#ifndef _WIN32
    if (held[i].size > 0) return fmemopen(held[i].bytes, held[i].size, "rb");
#endif
    FILE *f = tmpfile();
    if (!f) return nullptr;
    if (fwrite(held[i].bytes, 1, held[i].size, f) != held[i].size || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    return f;
}
