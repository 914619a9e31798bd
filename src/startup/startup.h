/*
** The program's entry: options, the adventure name, loading, and the run's outcome.
*/
#ifndef KQM_STARTUP_H
#define KQM_STARTUP_H

int kqm_main(int argc, char **argv);

#endif
