/*
** The browser program's entry.  Every wait for a key returns main to the page and
** resumes it later, so by the time kqm_main comes back nobody is waiting for main's
** result: the program's end is made explicit with exit, which runs the exit
** handlers and tells the page that the adventure is over.
*/
#include "platform/platform.h"
#include "startup/startup.h"

#include <cstdlib>

int main(int argc, char **argv) { exit(plat_exit_status(kqm_main(argc, argv))); }
