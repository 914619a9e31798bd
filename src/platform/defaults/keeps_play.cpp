/*
** The shared default of plat_keeps_play: a program on disk starts every game
** afresh, as it always did.  The linker takes this file only when the backend
** keeps the game going itself.
*/
#include "platform/platform.h"

int plat_keeps_play(const char *) { return 0; }
