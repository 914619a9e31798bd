/*
** Shared by the fuzz targets: a private scratch folder that every input's files
** are written into and that relative paths resolve in, a file writer, and whole
** games played from a key stream.
*/
#ifndef KQM_FUZZ_SCRATCH_H
#define KQM_FUZZ_SCRATCH_H

#include <cstddef>
#include <cstdint>

/* Makes the scratch folder the working directory (once), and the pool and world ready. */
void fuzz_setup(void);
int fuzz_write_file(const char *name, const uint8_t *data, size_t size);
/* Splits the input at the byte 0x1E into up to four files, main.adv and inc1.adv to
   inc3.adv, so includes are exercised; an include line may only name files of the
   scratch folder, so any path separator in it becomes '_' before the files are
   written.  Files the input does not reach are removed. */
void fuzz_write_sources(const uint8_t *data, size_t size);
/* Standard output (and error) sent to /dev/null until fuzz_quiet_end: what a
   tool prints would only flood the log. */
void fuzz_quiet_begin(void);
void fuzz_quiet_end(void);
/* Compiles the source file `name` of the scratch folder into an empty world; the
   fixed sources of the targets must compile cleanly, so anything else aborts. */
void fuzz_compile_clean(const char *name);
/* Reads every text the world refers to, so a reference out of the pool is caught. */
size_t fuzz_touch_world(void);
/* Plays the world in memory from these keys, as kqm-run plays it, game after game
   until the keys run out; the headless backend then jumps back here instead of
   ending the program. */
void fuzz_play_keys(const char *keys, size_t size);

#endif
