/*
** Compiled adventure files: the whole world written as one gzip stream of
** little-endian records and the text pool, and read back (older versions too).
*/
#ifndef KQM_ADVFILE_H
#define KQM_ADVFILE_H

/* 0 when the file was written completely, -1 otherwise (an earlier file stays). */
int write_compiled_file(const char *path);
/* On a world fresh from init_world: 0 when loaded, -1 when the file cannot be
   opened, -2 when its magic is not recognised, -3 when its contents are unusable
   (the world is then empty again). */
int read_compiled_file(const char *path);

/* Test hook: makes the n-th output operation of the next writes fail (each block
   write counts one, the close one more); 0 switches it off. */
void advfile_fail_step(int n);

#endif
