/*
** The shared default of plat_poll, for a program whose ending needs no look at
** events (signals end it at once).  The linker takes this file only when the
** backend defines no plat_poll of its own.
*/
#include "platform/platform.h"

void plat_poll(void) {}
