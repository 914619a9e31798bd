/*
** The benchmarks' scratch folder: one fresh folder under /tmp for the whole run,
** removed with what it holds when the program ends.
*/
#ifndef KQM_BENCH_SCRATCH_H
#define KQM_BENCH_SCRATCH_H

#include <string>

/* /tmp/kqm-TAG-XXXXXX/, made on the first call (which aborts when it cannot be
   made); every later call returns the same folder, whatever its tag. */
std::string bench_folder(const char *tag);

#endif
