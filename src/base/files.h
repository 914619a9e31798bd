/*
** Files in folders that strangers may have prepared.  Replacing a file only once
** its new contents are complete: a writer creates a temporary file of its own
** beside the target, writes it, and commits it, which moves it over the target
** after a clean close; a failed write never destroys the earlier file and leaves
** nothing beside it.  Every program and tool writes its files this way: a link at
** the target is replaced, never written through, and a read-only target is left
** alone.  Temporaries that killed runs left are removed by the next replacement of
** the same target.  Readers open only regular files, so a FIFO or device under a
** file's name never blocks, and a file that blocks anyway is given up after a
** bounded wait.
*/
#ifndef KQM_FILES_H
#define KQM_FILES_H

#include <cstddef>
#include <cstdio>

enum { REPLACEMENT_PATH_MAX = 4096 };

/* Results of opening and committing: every failure is negative. */
enum {
    REPLACE_DONE = 0,
    REPLACE_FAILED = -1,    /* the temporary could not be made or written */
    REPLACE_TOO_LONG = -2,  /* the temporary's name would not fit */
    REPLACE_NOT_MOVED = -3, /* written, but it could not replace the target */
    REPLACE_READ_ONLY = -4  /* the target is a read-only file: left alone */
};

/* A file being written in place of `target`. */
struct Replacement {
    FILE *file;         /* the temporary, open for binary writing */
    const char *target; /* the caller's path, kept until commit or abandon */
    char temp[REPLACEMENT_PATH_MAX];
};

/* Creates the temporary for `path`, PATH.unfinished-XXXXXX, exclusively and without
   following links; it takes the permission bits of the file it will replace:
   REPLACE_DONE, REPLACE_READ_ONLY, REPLACE_TOO_LONG or REPLACE_FAILED. */
int replace_open(Replacement *r, const char *path);
/* Closes the temporary and, when every write and the close succeeded, moves it
   over the target: REPLACE_DONE, or REPLACE_FAILED or REPLACE_NOT_MOVED with the
   temporary removed and the target untouched. */
int replace_commit(Replacement *r);
/* Closes and removes the temporary; the target stays as it was. */
void replace_abandon(Replacement *r);
/* The whole sequence for contents already in memory: `head` then `body` (either may
   be empty) replace `path`.  The result of replace_open or replace_commit. */
int replace_with_bytes(const char *path, const void *head, size_t head_size, const void *body,
                       size_t body_size);
/* A second descriptor of the temporary, for a writer that puts its own stream on
   it (the gzip stream of compiled files); -1 when there is none.  The writer closes
   it before the commit. */
int replace_descriptor(const Replacement *r);
void close_descriptor(int fd);

/* Why the last open or commit failed, in words for a message. */
const char *replace_failure(void);

/* Opens `path` for reading ("r" or "rb") only when it is a regular file.  A FIFO,
   device, terminal or folder gives null at once, as a missing file does: the open
   never waits for a writer.  A file that calls itself regular but has nothing to
   give (a kernel log) is read as read_with_bounded_wait reads: the read fails once
   READ_WAIT_MS have been spent waiting, so a reader must take ferror as a failure. */
FILE *open_regular(const char *path, const char *mode);

enum { READ_WAIT_MS = 2000 };

/* The same check for a reader that needs a descriptor (the gzip interface): a
   descriptor of the regular file `path`, or -1.  It stays non-blocking, so a read
   that would wait fails at once instead. */
int open_regular_descriptor(const char *path);

/* A stream for reading the open descriptor `fd` (the stream owns it): a read that
   would block waits for data, READ_WAIT_MS at most over the stream's whole life,
   then fails with the stream's error set.  Null, with `fd` closed, on failure. */
FILE *read_with_bounded_wait(int fd, const char *mode);

/* Opens `path` for appending in binary mode, created when missing, only when it is
   a plain file of its own: a symbolic link, a hard link (a file with a second
   name), a read-only file, a pipe or a device under the name is refused rather
   than followed, written through, waited on or written to.  Null when it cannot be
   opened. */
FILE *open_append(const char *path);
/* The same, for a file written afresh while the program runs (a trace): under the
   same refusals it is created when missing and emptied when there, and every
   write lands at once at its end. */
FILE *open_fresh(const char *path);

/* Gives a closed standard input, output or error a descriptor that fails every
   write, so that no file the program opens later takes its place. */
void keep_standard_descriptors(void);

#endif
