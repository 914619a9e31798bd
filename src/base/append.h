/*
** Opening a file to add to its end, safely in a folder someone else may have
** prepared: a symbolic link, a pipe or a device under the name is refused rather
** than followed, waited on or written to.
*/
#ifndef KQM_APPEND_H
#define KQM_APPEND_H

#include <cstdio>

/* The file opened for appending in binary mode, created when missing; null when it
   cannot be opened or is not a plain file. */
FILE *open_append(const char *path);

#endif
