/*
** The PNG decoder for the picture pane.
*/
#include "pictures/pictures.h"

int load_png(const char *path, int x, int y)
{
    (void)path; (void)x; (void)y;
    if (!pictures_enabled) return -1;
    return -1;
}
