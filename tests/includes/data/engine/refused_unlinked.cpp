#include "play/play.h"
