/*
** The game loop: one game after another, each started from the adventure's start
** state, and in each the turns of event pass, location display, command line,
** parsing and action run until a quit ends the game.  The saved games and the
** quit question that a built-in command asks for are carried out here.
**
** The state before every command is kept for undo (undo.cpp).  The undo key at the
** command line or at the play-again question returns to the state before the last
** command and shows the location again, as a load does: the next prompt comes
** without an event pass.  A new game and a load start with nothing to undo.
**
** Where the backend keeps the game going (resume.cpp), the first game may be the
** one the last run left, taken up at its next command line without the start's
** events and restore question.
*/
#include "play/play.h"

#include "console/console.h"
#include "engine/engine.h"
#include "pictures/pictures.h"
#include "textstream/textstream.h"
#include "display/display.h"
#include "world/world.h"

/* Room for the longest command line and its terminator, with some to spare. */
enum { COMMAND_BUFFER = 136 };

int reset_game(void)
{
    reset_world();
    run_events(1);
    if (ask_yes_no(sysmsg_text(SYSMSG_RESTORE_AT_START))) load_game();
    return 0;
}

/* The result of a command once what it asked of the game loop is done. */
static int carry_out(int result)
{
    switch (result) {
    case CMD_SAVE: save_game(); return CMD_SKIP_EVENTS;
    case CMD_LOAD:
        load_game();
        describe_location(world.current_location, 1);
        return CMD_SKIP_EVENTS;
    case CMD_CONFIRM_QUIT: return confirm_quit() ? CMD_QUIT : CMD_SKIP_EVENTS;
    default: return result;
    }
}

/* The turns of one game, until a quit ends it. */
static void play_game(void)
{
    int command_result = CMD_SKIP_EVENTS;
    for (;;) {
        if (command_result != CMD_SKIP_EVENTS && run_events(0) == CMD_QUIT) return;
        describe_location(world.current_location, 1);
        resume_keep();
        char line[COMMAND_BUFFER];
        command_result = CMD_SKIP_EVENTS;
        if (read_command_line_or_undo(line, COMMAND_MAX, undo_levels() > 0) == ANSWER_UNDO) {
            undo_pop();
            continue;
        }
        if (world.debug_mode && debug_inspect(line)) continue;
        if (!line[0]) continue;
        int verb, noun, noun2, noun3;
        parse_command(line, &verb, &noun, &noun2, &noun3);
        undo_push();
        command_result = carry_out(run_actions(verb, noun, noun2, noun3));
        if (command_result == CMD_QUIT) return;
    }
}

/* A game, then the play-again question: 1 for another game, 0 to stop.  An undo
   at the question takes back the command that ended the game and plays on. */
static int play_until_asked_again(void)
{
    for (;;) {
        play_game();
        stream_mark(MARK_GAME_OVER);
        int again = ask_yes_no_or_undo(sysmsg_text(SYSMSG_PLAY_AGAIN), undo_levels() > 0);
        if (again != ANSWER_UNDO) return again;
        undo_pop();
    }
}

int game_loop(void)
{
    open_screen();
    pictures_back_on = show_picture_again;
    int resumed = resume_load() == 0;
    do {
        draw_frames();
        forget_picture();
        if (!resumed) {
            undo_clear();
            resume_forget();
            reset_game();
        }
        resumed = 0;
        history_reset();
    } while (play_until_asked_again());
    resume_forget();
    close_screen();
    return 0;
}
