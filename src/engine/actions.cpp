/*
** Action lines: the sixteen actions of a line performed in order, moving objects
** and the player, rewiring exits, changing light and variables, writing texts and
** asking the player.  Numbers that name no table entry make their action do
** nothing, so no script can reach outside a table.
*/
#include "engine/engine.h"

#include "console/console.h"
#include "display/display.h"

// Carries out one script line, slot by slot, by changing the world tables or calling the display
// and question functions. Later slots see what earlier ones changed. Object moves keep the carried
// count in step: uncount_carried runs while the old place still stands, count_carried after the
// new one is stored. The line's outcome is returned to the caller.
static void set_place(int o, int place)
{
    if (!is_object(o)) return;
    uncount_carried(o);
    world.objects[o].current_place = static_cast<int16_t>(place);
    count_carried(o);
}

/* The place is set without counting it in, as the create action is defined. */
static void create_at(int o, int place)
{
    if (!is_object(o)) return;
    uncount_carried(o);
    world.objects[o].current_place = static_cast<int16_t>(place);
}

static void swap_places(int a, int b)
{
    int va = a >= 1 && a <= world.last_object;
    int vb = b >= 1 && b <= world.last_object;
    // Both places are read before either is written. A number outside the table counts as NOWHERE,
    // so swapping a valid object with it sends that object to NOWHERE.
    int pa = va ? effective_place(a) : NOWHERE;
    int pb = vb ? effective_place(b) : NOWHERE;
    if (va) uncount_carried(a);
    if (vb) uncount_carried(b);
    if (va) world.objects[a].current_place = static_cast<int16_t>(pb);
    if (vb) world.objects[b].current_place = static_cast<int16_t>(pa);
    if (va) count_carried(a);
    if (vb) count_carried(b);
}

static void set_var(int v, int value)
{
    if (v < 0 || v >= world.vars.count) return;
    world.vars.rows[v].value = static_cast<int16_t>(value);
}

static int get_var(int v) { return v >= 0 && v < world.vars.count ? world.vars.rows[v].value : 0; }

static void set_light(int location, int value)
{
    if (is_location(location)) world.locations[location].current_light = static_cast<int16_t>(value);
}

int redirect_exits(int from, int to)
{
    // Each exit is visited once and compared by its effective target, while the change goes into
    // current_exits. With from 5 and to 9, all exits leading to 5 now lead to 9.
    for (int l = 0; l <= world.last_location; l++)
        for (int d = 1; d <= EXIT_COUNT; d++)
            if (effective_exit(l, d) == from)
                world.locations[l].current_exits[d - 1] = static_cast<int16_t>(to);
    return 0;
}

void move_objects(int from, int to)
{
    for (int o = 0; o <= world.last_object; o++)
        if (effective_place(o) == from) set_place(o, to);
}

int exec_actions(const ScriptLine *line)
{
    // Setting a result does not end the loop: the remaining slots still run, and the last result
    // set wins.
    int result = 0;
    int at_location = world.current_location;
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        int code = line->op[i];
        int a = line->arg1[i], b = line->arg2[i];
        switch (code) {
        case ACT_CREATE: create_at(a, at_location); break;
        case ACT_DESTROY: set_place(a, NOWHERE); break;
        case ACT_GET: set_place(a, CARRIED); break;
        case ACT_WEAR: set_place(a, WORN); break;
        case ACT_PUT: set_place(a, b); break;
        case ACT_MOVEALL: move_objects(a == 0 ? world.current_location : a, b); break;
        case ACT_SWAP: swap_places(a, b); break;
        case ACT_GO:
            world.current_location = static_cast<int16_t>(a);
            // With 0 as second argument this returns at once, so moving draws nothing; ACT_REDESC
            // does the drawing.
            describe_location(a, 0);
            break;
        case ACT_AT: at_location = a; break;
        case ACT_EXIT:
            if (is_location(at_location) && a >= 1 && a <= EXIT_COUNT)
                world.locations[at_location].current_exits[a - 1] = static_cast<int16_t>(b);
            break;
        case ACT_SUBST: redirect_exits(a == 0 ? world.current_location : a, b); break;
        case ACT_LIGHT: set_light(b == 0 ? at_location : a, a); break;
        case ACT_MESSAGE: show_message(a); break;
        case ACT_SYSMSG: show_sysmsg(a); break;
        case ACT_SHOW: present_show(a); break;
        case ACT_PAUSE: pause_for(a); break;
        case ACT_QUIT: result = LINE_QUIT; break;
        case ACT_SET: set_var(a, b); break;
        // The sum is formed as int and narrowed to 16 bits by set_var. An unknown variable reads
        // as 0 and its write is dropped.
        case ACT_ADD: set_var(a, get_var(a) + b); break;
        case ACT_SUB: set_var(a, get_var(a) - b); break;
        case ACT_MCHOICHE: set_var(a, ask_choice(nullptr, b)); break;
        case ACT_BCHOICHE: set_var(a, ask_yes_no(nullptr)); break;
        case ACT_REDESC: describe_location(world.current_location, 1); break;
        case ACT_CLS: clear_dialogue(); break;
        case ACT_HALT: result = LINE_HALT; break;
        case ACT_CONTINUE: result = LINE_CONTINUE; break;
        case ACT_BREAK: result = LINE_BREAK; break;
        default: break;
        }
        // ACT_AT holds for the next slot only. After ACT_AT 7, an ACT_CREATE puts its object at 7,
        // and a second ACT_CREATE uses the player's location again. An unrecognised code in
        // between also uses it up.
        if (code != ACT_AT) at_location = world.current_location;
    }
    return result;
}
