/* gfx is console's public link, not the engine's own */
#include "gfx/gfx.h"
