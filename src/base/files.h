/*
** Replacing a file only once its new contents are complete: a writer opens a
** temporary file beside the target, writes it, and commits it, which moves it
** over the target after a clean close; a failed write never destroys the earlier
** file and leaves nothing beside it.  Every program and tool writes its files
** this way.
*/
#ifndef KQM_FILES_H
#define KQM_FILES_H

#include <cstddef>
#include <cstdio>

enum { REPLACEMENT_PATH_MAX = 4096 };

/* Results of opening and committing: every failure is negative. */
enum {
    REPLACE_DONE = 0,
    REPLACE_FAILED = -1,                /* the temporary could not be made or written */
    REPLACE_TOO_LONG = -2,              /* the temporary's name would not fit */
    REPLACE_NOT_MOVED = -3              /* written, but it could not replace the target */
};

/* A file being written in place of `target`. */
struct Replacement {
    FILE *file;                         /* the temporary, open for binary writing */
    const char *target;                 /* the caller's path, kept until commit or abandon */
    char temp[REPLACEMENT_PATH_MAX];
};

/* Opens the temporary for `path`: REPLACE_DONE, REPLACE_TOO_LONG or REPLACE_FAILED. */
int replace_open(Replacement *r, const char *path);
/* Closes the temporary and, when every write and the close succeeded, moves it
   over the target: REPLACE_DONE, or REPLACE_FAILED or REPLACE_NOT_MOVED with the
   temporary removed and the target untouched. */
int replace_commit(Replacement *r);
/* Closes and removes the temporary; the target stays as it was. */
void replace_abandon(Replacement *r);
/* A second descriptor of the temporary, for a writer that puts its own stream on
   it (the gzip stream of compiled files); -1 when there is none.  The writer closes
   it before the commit. */
int replace_descriptor(const Replacement *r);
void close_descriptor(int fd);

/* The temporary name used beside `path`; 0, or -1 when it does not fit `size`. */
int temp_path_for(const char *path, char *out, size_t size);

#endif
