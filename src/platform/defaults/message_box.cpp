/*
** The shared default of plat_message_box: no box, so start-up prints its messages.
** The linker takes this file only when the program defines no box of its own.
*/
#include "platform/platform.h"

int plat_message_box(const char *, const char *) { return 0; }
