/*
** The built-in commands: movement in the ten directions, inventory, look,
** examine, get, drop, wear, remove and the reply of verb 18, for the commands
** the action list has let through.  Save, load and quit are asked of the game
** loop, which owns the saved games.
*/
#include "engine/engine.h"

#include "display/display.h"

enum {
    VERB_INVENTORY = 11,
    VERB_LOOK = 12,
    VERB_EXAMINE = 13,
    VERB_GET = 14,
    VERB_DROP = 15,
    VERB_WEAR = 16,
    VERB_REMOVE = 17,
    VERB_REPLY = 18,
    VERB_SAVE = 21,
    VERB_LOAD = 22,
    VERB_QUIT = 23
};

static int within_reach(int verb, int place)
{
    int here = world.current_location;
    switch (verb) {
    case VERB_EXAMINE: return place == here || place == CARRIED || place == WORN;
    case VERB_GET: return place == here;
    case VERB_DROP: return place == CARRIED || place == WORN;
    case VERB_WEAR: return place == CARRIED;
    default: return place == WORN;
    }
}

/* The first object named by the noun that passes the verb's test; -1 when objects
   carry the noun but none passed, -2 when no object carries it. */
static int find_object(int verb, int noun)
{
    int named = 0;
    for (int o = 0; o <= world.last_object; o++) {
        if (world.objects[o].noun != noun) continue;
        named = 1;
        if (within_reach(verb, effective_place(o))) return o;
    }
    return named ? -1 : -2;
}

static void handle_object(int verb, int o)
{
    ObjectRec *r = &world.objects[o];
    int takeable = r->attributes & OBJECT_TAKEABLE, wearable = r->attributes & OBJECT_WEARABLE;
    switch (verb) {
    case VERB_EXAMINE: show_examine(o); return;
    case VERB_GET:
        if (!takeable) {
            show_sysmsg(SYSMSG_CANNOT);
        } else if (world.carried_count >= world.settings.max_items) {
            show_sysmsg(SYSMSG_TOO_MUCH);
        } else {
            r->current_place = CARRIED;
            world.carried_count++;
            show_sysmsg(SYSMSG_DONE);
        }
        return;
    case VERB_DROP:
        if (!takeable) {
            show_sysmsg(SYSMSG_CANNOT);
            return;
        }
        r->current_place = world.current_location;
        world.carried_count--;
        show_sysmsg(SYSMSG_DONE);
        return;
    default:
        if (!wearable) {
            show_sysmsg(SYSMSG_CANNOT);
            return;
        }
        r->current_place = verb == VERB_WEAR ? WORN : CARRIED;
        show_sysmsg(SYSMSG_DONE);
        return;
    }
}

static int object_command(int verb, int noun)
{
    int o = find_object(verb, noun);
    if (o == -2) return CMD_DONE;
    if (o == -1)
        show_sysmsg(verb <= VERB_DROP ? SYSMSG_NOT_HERE : SYSMSG_CANNOT);
    else
        handle_object(verb, o);
    return CMD_HANDLED;
}

/* CMD_DONE when the command is no built-in command in this form: the runner then
   shows its not-understood message. */
int do_builtin(int verb, int noun)
{
    if (verb >= VERB_EXAMINE && verb <= VERB_REMOVE)
        return noun != 0 ? object_command(verb, noun) : CMD_DONE;
    if (noun != 0) return CMD_DONE;
    if (verb >= 1 && verb <= EXIT_COUNT) {
        int e = effective_exit(world.current_location, verb);
        if (e != 0) {
            world.current_location = static_cast<int16_t>(e);
            show_sysmsg(SYSMSG_DONE);
        } else {
            show_sysmsg(SYSMSG_NO_WAY);
        }
        return CMD_HANDLED;
    }
    switch (verb) {
    case VERB_INVENTORY: show_inventory(); return CMD_HANDLED;
    case VERB_LOOK: describe_location(world.current_location, 1); return CMD_HANDLED;
    case VERB_REPLY: show_sysmsg(SYSMSG_REPLY); return CMD_HANDLED;
    case VERB_SAVE: return CMD_SAVE;
    case VERB_LOAD: return CMD_LOAD;
    case VERB_QUIT: return CMD_CONFIRM_QUIT;
    default: return CMD_DONE;
    }
}
