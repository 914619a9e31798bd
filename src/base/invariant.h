/*
** INVARIANT(condition): a fact of a subsystem's own bookkeeping (an offset inside
** its buffer, a rectangle inside the screen) that no input can break, only a
** fault in the code.  The sanitizer and fuzzing builds check it and stop at the
** first breach, naming it; every other build leaves it out entirely, so it
** neither costs time nor changes what a run does.  Input that may be wrong is
** never checked this way: it is handled where it is read.
*/
#ifndef KQM_INVARIANT_H
#define KQM_INVARIANT_H

#ifdef KQM_INVARIANTS
#include <cstdio>
#include <cstdlib>
#define INVARIANT(condition)                                                                            \
    ((condition)                                                                                        \
         ? static_cast<void>(0)                                                                         \
         : (fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition), abort()))
#else
/* Not evaluated, but its names still count as used. */
#define INVARIANT(condition) static_cast<void>(sizeof(!(condition)))
#endif

#endif
