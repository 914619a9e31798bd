/*
** Where things are: the effective place of an object and the effective exit of a
** location (the current value unless it is UNCHANGED), and the counter of objects
** the player carries or wears, and whether a location is dark.  Numbers that name no table entry read as 0, so a
** script or saved game naming them can never reach outside a table.
*/
#include "world.h"

int is_object(int o) { return o >= 0 && o <= world.last_object; }

int is_location(int l) { return l >= 0 && l <= world.last_location; }

int effective_place(int o)
{
    if (!is_object(o)) return NOWHERE;
    const ObjectRec *r = &world.objects[o];
    return r->current_place == UNCHANGED ? r->initial_place : r->current_place;
}

int effective_exit(int location, int direction)
{
    if (!is_location(location) || direction < 1 || direction > EXIT_COUNT) return 0;
    const LocationRec *l = &world.locations[location];
    int e = l->current_exits[direction - 1];
    return e == UNCHANGED ? l->initial_exits[direction - 1] : e;
}

static int is_held(int place) { return place == CARRIED || place == WORN; }

int count_carried(int o)
{
    if (is_held(effective_place(o))) world.carried_count++;
    return world.carried_count;
}

int uncount_carried(int o)
{
    if (is_held(effective_place(o))) world.carried_count--;
    return world.carried_count;
}

int recount_carried(void)
{
    int n = 0;
    for (int o = 0; o <= world.last_object; o++)
        if (world.objects[o].name && is_held(effective_place(o))) n++;
    world.carried_count = static_cast<int16_t>(n);
    return n;
}

int is_dark(int location)
{
    /* Dark when its light is off and no light-giving object lies there or is held.
       A number beyond the table names a location without settings: lit. */
    if (!is_location(location)) return 0;
    const LocationRec *l = &world.locations[location];
    if (l->current_light != UNCHANGED) {
        if (l->current_light != 0) return 0;
    } else if (!(l->attributes & LOCATION_DARK)) {
        return 0;
    }
    for (int o = 0; o <= world.last_object; o++) {
        if (!(world.objects[o].attributes & OBJECT_LIGHT)) continue;
        int p = effective_place(o);
        if (p == location || p == CARRIED || p == WORN) return 0;
    }
    return 1;
}
