/*
** Replacing a file only once its new contents are complete: writers create a
** temporary file beside the target and move it over the target after a clean
** close, so a failed write never destroys the earlier file.
*/
#ifndef KQM_FILES_H
#define KQM_FILES_H

#include <cstddef>

/* The temporary name used beside `path`; 0, or -1 when it does not fit `size`. */
int temp_path_for(const char *path, char *out, size_t size);
/* Moves `tmp` over `path`, replacing it; 0, or -1 (the temporary is then removed). */
int replace_file(const char *tmp, const char *path);

#endif
