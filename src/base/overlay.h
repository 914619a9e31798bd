/*
** Files held in memory in place of the ones on disk: an editor's unsaved text of a
** source or an include, read by the compiler and the checker as if it were saved.
** A reader of regular files (open_regular) looks here first, by the exact path it
** was given.
*/
#ifndef KQM_OVERLAY_H
#define KQM_OVERLAY_H

#include <cstddef>
#include <cstdio>

enum { OVERLAY_FILES_MAX = 256, OVERLAY_PATH_MAX = 1024 };

/* Holds a copy of `bytes` under `path`, replacing an earlier one: 0, or -1 when the
   table is full, the path too long or memory short. */
int overlay_set(const char *path, const void *bytes, size_t size);
void overlay_remove(const char *path);
void overlay_clear(void);
/* A stream reading the held bytes of `path`, null when none are held (or the
   stream cannot be made). */
FILE *overlay_open(const char *path);
int overlay_holds(const char *path);

#endif
