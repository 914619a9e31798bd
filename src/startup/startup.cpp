/* Placeholder until start-up lands. */
#include "startup.h"

int kqm_main(int, char **) { return 0; }
