#include <gfx/gfx.h>
