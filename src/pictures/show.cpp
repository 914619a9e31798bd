/*
** The picture pane: whether a new picture reference has to be drawn, the path of
** its file, and clearing the pane when there is nothing to show.
*/
#include "pictures/pictures.h"

#include "console/console.h"

#include <cstdio>

enum { PATH_LIMIT = 127 };

int pictures_enabled = 1;
TextRef last_picture = 0;

/* The file of a picture: under the image path when there is one. 0, or -1 when
   the path would be longer than the loader takes, as a shortened path could name
   another file. */
static int picture_path(const char *name, char *path)
{
    const char *dir = world.settings.image_path;
    int n = dir[0] ? snprintf(path, PATH_LIMIT + 1, "%.31s/%s", dir, name)
                   : snprintf(path, PATH_LIMIT + 1, "%s", name);
    return n >= 0 && n <= PATH_LIMIT ? 0 : -1;
}

int show_picture(TextRef picture)
{
    /* Identity of the reference, not equal contents: two locations that store the
       same file name separately still reload it. A failed picture is not tried
       again until another one has been shown. */
    if (picture == last_picture) return 0;
    last_picture = picture;
    const char *name = text_of(picture);
    char path[PATH_LIMIT + 1];
    if (name && picture_path(name, path) == 0 && load_png(path, 0, 0) == 0) {
        transcript_picture(path);
        return 0;
    }
    gfx_filled_box(0, 0, 384, 256, bg_value);
    gfx_box(0, 0, 384, 256, fg_value);
    transcript_picture_cleared();
    return -1;
}
