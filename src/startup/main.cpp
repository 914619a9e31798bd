#include "startup/startup.h"

int main(int argc, char **argv)
{
    return kqm_main(argc, argv);
}
