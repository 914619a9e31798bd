/*
** Pictures in the picture pane: deciding whether the pane must change, drawing a
** picture file into it, and clearing it when there is nothing to show.  The
** decoder itself is in png.h.
*/
#ifndef KQM_PICTURES_H
#define KQM_PICTURES_H

#include "pictures/png.h"
#include "world/world.h"

/* Results of show_picture. */
enum {
    PICTURE_SHOWN = 0,    /* the pane was left alone or shows the picture */
    PICTURE_CLEARED = -1, /* no picture, or it could not be drawn: the pane is empty */
};

int show_picture(TextRef picture);
/* Makes the next show_picture draw whatever it is given, as at the start of a game. */
void forget_picture(void);
/* Draws the picture last asked for once more, when pictures are switched back on.
   Only the pane changes: the text stream, which never saw the switch, hears
   nothing new. */
void show_picture_again(void);

/* Draws the picture file at path into the pane, unless pictures are switched off
   (PNG_UNAVAILABLE then): a result of png_begin or png_draw. The pane is left
   alone unless the result is PNG_DECODED. */
int draw_picture_file(const char *path);

#endif
