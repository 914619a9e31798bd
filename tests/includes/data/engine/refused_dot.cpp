#include "engine/./engine.h"
