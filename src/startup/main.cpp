#include "platform/platform.h"
#include "startup/startup.h"

int main(int argc, char **argv)
{
    return plat_exit_status(kqm_main(argc, argv));
}
