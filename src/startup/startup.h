/*
** The program's entry: options, the adventure name, loading, and the run's outcome.
*/
#ifndef KQM_STARTUP_H
#define KQM_STARTUP_H

int kqm_main(int argc, char **argv);

/* Set by the programs that take the authors' options besides the specified ones
   (kqm-run and kqm-text): --seed=N fixes the random numbers, --trace writes the
   walk of every command's scripts to standard error, --trace=FILE to FILE.  The
   window program leaves them unknown, and so ignored. */
extern int startup_tool_options;

#endif
