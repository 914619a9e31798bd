/*
** The shared default of plat_exit_status: the status the program chose.  The
** linker takes this file only when no backend or sink defines its own (the sinks
** that write standard output fail the run when it was lost).
*/
#include "platform/platform.h"

int plat_exit_status(int status) { return status; }
