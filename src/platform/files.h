/*
** Files from strangers' folders.  Writers create a temporary file beside the
** target and move it over the target after a clean close, so a failed write never
** destroys the earlier file; readers open only regular files, so a FIFO or a
** device standing where a file should be never blocks the program.
*/
#ifndef KQM_FILES_H
#define KQM_FILES_H

#include <cstddef>
#include <cstdio>

/* The temporary name used beside `path`; 0, or -1 when it does not fit `size`. */
int temp_path_for(const char *path, char *out, size_t size);
/* Moves `tmp` over `path`, replacing it; 0, or -1 (the temporary is then removed). */
int replace_file(const char *tmp, const char *path);

/* Opens `path` for reading ("r" or "rb") only when it is a regular file.  A FIFO,
   device, terminal or folder gives null at once, as a missing file does: the open
   never waits for a writer, and reading can never block on a stranger's file. */
FILE *open_regular(const char *path, const char *mode);

#endif
