/*
** Fuzz target: the saved-game loader against a fixed adventure.  The input is the
** slot file; slot 1 is chosen at the prompt, and the location is then drawn so a
** stored place or location the adventure lacks is exercised too.
*/
#include "fixed_adventure.h"
#include "scratch.h"

#include "console/console.h"
#include "display/display.h"
#include "play/play.h"
#include "platform/headless/headless.h"
#include "world/world.h"

int fuzz_savegame(const uint8_t *data, size_t size)
{
    fuzz_load_fixed_adventure();
    static int screen = 0;
    if (!screen) {
        open_screen();
        screen = 1;
    }
    fuzz_write_file("fixed.sv1", data, size);
    headless_exit_at_end(0);
    headless_set_keys("1");
    world.current_location = world.settings.start_location;
    load_game();
    describe_location(world.current_location, 1);
    show_inventory();
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_savegame(data, size);
}
#endif
