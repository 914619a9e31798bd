/*
** The shared default of plat_title_note, for a program that shows no notes (the
** headless one).  Each hook with a default has a file of its own, which the
** linker takes only when no backend or sink of the program defines the hook.
*/
#include "platform/platform.h"

void plat_title_note(const char *, int) {}
