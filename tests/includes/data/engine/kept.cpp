#include "own.h"
#include "engine/engine.h"
#include "world/world.h"
#include "console/console.h"
#include "display/display.h"
#include <cstdio>
#include <SDL.h>
