/*
** Pictures in the picture pane: deciding whether the pane must change, and a PNG
** decoder for the 384 x 256 pictures adventures use, scrambled ones included.
*/
#ifndef KQM_PICTURES_H
#define KQM_PICTURES_H

#include "world/world.h"

extern int pictures_enabled;
extern TextRef last_picture;

int show_picture(TextRef picture);
int load_png(const char *path, int x, int y);

/* Test hook: makes the next loads find no memory for the surface (1) or for the
   input buffer (2); 0 switches it off. */
void pictures_fail_allocation(int which);

#endif
