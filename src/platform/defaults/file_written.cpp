/*
** The shared default of plat_file_written: a file on disk needs no further step
** to be kept.  The linker takes this file only when the backend has such a step.
*/
#include "platform/platform.h"

int plat_file_written(const char *) { return 0; }
