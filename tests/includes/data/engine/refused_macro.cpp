// Puts the header's path behind a macro, so the include names no file directly.
#define HEADER "engine/engine.h"
#include HEADER
