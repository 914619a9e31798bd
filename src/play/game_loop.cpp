/*
** The game loop: one game after another, each started from the adventure's start
** state, and in each the turns of event pass, location display, command line,
** parsing and action run until a quit ends the game.
*/
#include "play/play.h"

#include "console/console.h"
#include "engine/engine.h"
#include "pictures/pictures.h"
#include "play/display.h"
#include "world/world.h"

/* Room for the longest command line and its terminator, with some to spare. */
enum { COMMAND_BUFFER = 136 };

int reset_game(void)
{
    world.current_location = world.settings.start_location;
    world.carried_count = 0;
    for (int o = 0; o <= world.last_object; o++) {
        ObjectRec *r = &world.objects[o];
        if (r->name) {
            r->current_place = r->initial_place;
            if (r->initial_place == CARRIED || r->initial_place == WORN) world.carried_count++;
        } else {
            r->current_place = UNCHANGED;
        }
    }
    for (int v = 0; v < world.var_count; v++) world.vars[v].value = 0;
    for (int l = 0; l <= world.last_location; l++) {
        LocationRec *r = &world.locations[l];
        for (int d = 0; d < EXIT_COUNT; d++) r->current_exits[d] = UNCHANGED;
        r->current_light = UNCHANGED;
    }
    run_events(1);
    if (ask_yes_no(text_of(world.sysmsgs[23]))) load_game();
    return 0;
}

/* The turns of one game, until a quit ends it. */
static void play_game(void)
{
    int command_result = 2;
    for (;;) {
        if (command_result != 2 && run_events(0) == -1) return;
        describe_location(world.current_location, 1);
        char line[COMMAND_BUFFER];
        read_command_line(line, COMMAND_MAX);
        if (world.debug_mode && debug_inspect(line)) {
            command_result = 2;
            continue;
        }
        if (!line[0]) {
            command_result = 2;
            continue;
        }
        int verb, noun, noun2, noun3;
        parse_command(line, &verb, &noun, &noun2, &noun3);
        command_result = run_actions(verb, noun, noun2, noun3);
        if (command_result == -1) return;
    }
}

int game_loop(void)
{
    open_screen();
    do {
        draw_frames();
        forget_picture();
        reset_game();
        history_reset();
        play_game();
    } while (ask_yes_no(text_of(world.sysmsgs[26])));
    close_screen();
    return 0;
}
