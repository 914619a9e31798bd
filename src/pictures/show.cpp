/*
** The picture pane: whether a new picture reference has to be drawn, the path of
** its file, and clearing the pane when there is nothing to show.
*/
#include "pictures/pictures.h"

int pictures_enabled = 1;
TextRef last_picture = 0;

int show_picture(TextRef picture)
{
    /* Identity of the reference, not equal contents: two locations that store the
       same file name separately still reload it. */
    if (picture == last_picture) return 0;
    last_picture = picture;
    return -1;
}
