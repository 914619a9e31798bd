// The look at the world before every key of a watched game (the headless backend
// calls it as it hands out each key): the carried count is the number of objects
// carried or worn, the player is at a location, every object is in a place.
#include "watch.h"

#include "world/world.h"

#include <cstdio>
#include <string>

WatchReport watch_report;

/* Every object that is carried or worn, counted as the program counts them. */
static int held_objects(void)
{
    int n = 0;
    for (int o = 0; o <= world.last_object; o++) {
        int p = effective_place(o);
        if (world.objects[o].name && (p == CARRIED || p == WORN)) n++;
    }
    return n;
}

void watch_world(void)
{
    watch_report.checks++;
    char problem[160] = "";
    if (world.carried_count != held_objects())
        snprintf(problem, sizeof problem, "carried count %d, but %d objects carried or worn",
                 world.carried_count, held_objects());
    else if (!is_location(world.current_location))
        snprintf(problem, sizeof problem, "the player is at %d, no location", world.current_location);
    for (int o = 0; o <= world.last_object && !problem[0]; o++) {
        int p = effective_place(o);
        if (p != CARRIED && p != WORN && !is_location(p))
            snprintf(problem, sizeof problem, "object %d is at %d, no place", o, p);
    }
    if (problem[0] && watch_report.failures++ == 0)
        watch_report.first = "at key " + std::to_string(watch_report.checks) + ": " + problem;
}
