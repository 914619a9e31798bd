/*
** Temporary files and atomic replacement.  POSIX rename replaces the target in one
** step; on Windows the same needs MoveFileEx with its replace flag.
*/
#include "files.h"

#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

int temp_path_for(const char *path, char *out, size_t size)
{
    int n = snprintf(out, size, "%s.tmp", path);
    return (n < 0 || static_cast<size_t>(n) >= size) ? -1 : 0;
}

int replace_open(Replacement *r, const char *path)
{
    r->file = nullptr;
    r->target = path;
    if (temp_path_for(path, r->temp, sizeof r->temp) != 0) return REPLACE_TOO_LONG;
    r->file = fopen(r->temp, "wb");
    return r->file ? REPLACE_DONE : REPLACE_FAILED;
}

static int move_over(const char *temp, const char *target)
{
#ifdef _WIN32
    return MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return rename(temp, target) == 0;
#endif
}

int replace_commit(Replacement *r)
{
    int ok = ferror(r->file) == 0;
    if (fclose(r->file) != 0) ok = 0;
    r->file = nullptr;
    if (ok && move_over(r->temp, r->target)) return REPLACE_DONE;
    remove(r->temp);
    return ok ? REPLACE_NOT_MOVED : REPLACE_FAILED;
}

void replace_abandon(Replacement *r)
{
    fclose(r->file);
    r->file = nullptr;
    remove(r->temp);
}

int replace_descriptor(const Replacement *r)
{
#ifdef _WIN32
    return _dup(_fileno(r->file));
#else
    return dup(fileno(r->file));
#endif
}

void close_descriptor(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}
