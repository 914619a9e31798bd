/*
** A tool whose report went to a full disk or a closed pipe has told nobody
** anything, so it must not end as if it had: its last step is output_kept, and a
** lost report ends the run with a failing status.
*/
#include "output.h"

#include <cstdio>

int output_kept(const char *program)
{
    if (fflush(stdout) == 0 && !ferror(stdout)) return 1;
    fprintf(stderr, "%s: the report could not be written to standard output\n", program);
    return 0;
}
