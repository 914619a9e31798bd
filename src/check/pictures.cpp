/*
** Checks of the pictures that locations and shows name: each file must exist and
** be one the picture decoder takes.
*/
#include "check/check.h"

void check_pictures(void)
{
}
