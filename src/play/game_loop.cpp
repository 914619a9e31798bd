#include "play/play.h"

int game_loop(void)
{
    return 0;
}
