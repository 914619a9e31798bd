/* Placeholder until the glyph table generated from the console font lands. */
#include "gfx.h"

const unsigned char gfx_font[256][FONT_HEIGHT] = {};
