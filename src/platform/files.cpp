/*
** Temporary names and atomic replacement.  POSIX rename replaces the target in one
** step; on Windows the same needs MoveFileEx with its replace flag.
*/
#include "files.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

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

int replace_file(const char *tmp, const char *path)
{
#ifdef _WIN32
    int ok = MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    int ok = rename(tmp, path) == 0;
#endif
    if (!ok) remove(tmp);
    return ok ? 0 : -1;
}

/* The path is looked at before it is opened, so that a device is never opened at
   all (opening some has effects of its own), and the open file is looked at again,
   in case the path was changed in between. */
FILE *open_regular(const char *path, const char *mode)
{
    if (!path || !mode || mode[0] != 'r' || strchr(mode, '+')) return nullptr;
#ifdef _WIN32
    struct _stat64 before, after;
    if (_stat64(path, &before) != 0 || (before.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    int fd = _open(path, _O_RDONLY | (strchr(mode, 'b') ? _O_BINARY : _O_TEXT));
    if (fd < 0) return nullptr;
    if (_fstat64(fd, &after) != 0 || (after.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return nullptr;
    }
    FILE *f = _fdopen(fd, mode);
    if (!f) _close(fd);
#else
    struct stat before, after;
    if (stat(path, &before) != 0 || !S_ISREG(before.st_mode)) return nullptr;
    /* Without O_NONBLOCK the open of a FIFO waits for a writer that may never come. */
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &after) != 0 || !S_ISREG(after.st_mode) || flags < 0
            || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, mode);
    if (!f) close(fd);
#endif
    return f;
}
