/*
** The pane log: kqm-run's sink of the text stream, one line per event on
** standard output (1|text, 2|text, 3|text, 1#, 2#, 3#, 0|path, 0#).
*/
#ifndef KQM_PANELOG_H
#define KQM_PANELOG_H

/* 1 (the start) while the lines are printed; a test that wants silence sets 0. */
extern int pane_log_on;

#endif
