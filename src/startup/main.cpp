/*
** The entry of kqm, kqm-run and kqm-text (the browser build has its own, web_main.cpp): each is
** this file linked with another backend, which has the last word on the exit
** status (kqm-run fails when its transcript could not be written out).
*/
#include "platform/platform.h"
#include "startup/startup.h"

int main(int argc, char **argv)
{
#ifdef KQM_TOOL_OPTIONS
    startup_tool_options = 1;
#endif
    return plat_exit_status(kqm_main(argc, argv));
}
