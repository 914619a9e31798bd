/*
** The empty sink, for a program whose screen is all the player reads (the
** window).  The linker takes this file only when no other sink is linked.
*/
#include "sink.h"

void sink_line(int, const char *, int, int) {}

void sink_cleared(int) {}

void sink_pending(const char *, int, int) {}

void sink_picture(const char *) {}

void sink_mark(int) {}

void sink_settle(void) {}
