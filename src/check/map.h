/*
** The map of the loaded adventure, written as Graphviz DOT.
*/
#ifndef KQM_CHECK_MAP_H
#define KQM_CHECK_MAP_H

#include <cstdio>

void write_map(FILE *out);

#endif
