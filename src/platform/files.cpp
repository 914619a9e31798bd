/*
** Temporary names and atomic replacement.  POSIX rename replaces the target in one
** step; on Windows the same needs MoveFileEx with its replace flag.
*/
#include "files.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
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
