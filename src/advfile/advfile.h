/*
** Compiled adventure files: the whole world written as one gzip stream of
** little-endian records and the text pool, and read back (older versions too).
*/
#ifndef KQM_ADVFILE_H
#define KQM_ADVFILE_H

int write_compiled_file(const char *path);
int read_compiled_file(const char *path);

#endif
