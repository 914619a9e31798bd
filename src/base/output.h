/*
** Whether what a tool wrote to standard output arrived (output.cpp).
*/
#ifndef KQM_BASE_OUTPUT_H
#define KQM_BASE_OUTPUT_H

/* Flushes standard output: 1 when everything written there was taken, else 0,
   after saying on standard error that `program`'s report was lost. */
int output_kept(const char *program);

#endif
