#include "world/../engine/engine.h"
