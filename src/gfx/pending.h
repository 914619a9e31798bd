/*
** Between the drawing primitives and the lines scrolled in but not yet drawn
** (scroll.cpp): every primitive that reads or draws the screen first settles
** the lines whose rectangle it touches, so nothing can tell they were put off.
*/
#ifndef KQM_GFX_PENDING_H
#define KQM_GFX_PENDING_H

#include "gfx.h"

extern int pending_lines; /* lines put off; 0 most of the time */

/* Draws the put-off lines when their rectangle meets (x1,y1)-(x2,y2), corners
   inclusive and in order. */
void settle_over(int x1, int y1, int x2, int y2);
/* Draws them whatever is touched: the screen's pixels are about to be read. */
void settle_all(void);
/* Forgets them: the screen they were for is gone. */
void drop_pending(void);

/* The screen and the target as they are, settling nothing. */
GfxSurface *raw_screen(void);
GfxSurface *raw_target(void);

#endif
