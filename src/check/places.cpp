/*
** Checks of the map and the settings: the start location, MaxItems, exits and
** objects' starting places that name no location, and locations the player can
** never reach, neither by an exit from the start nor by a place that a script
** sends the player or an exit to.
*/
#include "check/check.h"

#include <cstdlib>

static void check_settings(void)
{
    const TraceField *start = find_field(FIELD_SETTING, 0, SYS_START);
    int s = world.settings.start_location;
    if (!location_defined(s) || s == 0) {
        if (start)
            check_report(start->line, start->column, SEV_ERROR, "StartLocation=%d names no location", s);
        else
            check_report(-1, 1, SEV_ERROR,
                         "there is no StartLocation= and location 1, the default start, does not exist");
    }
    const TraceField *max = find_field(FIELD_SETTING, 0, SYS_MAXITEMS);
    if (world.settings.max_items < 1 && max)
        check_report(max->line, max->column, SEV_WARNING,
                     "MaxItems=%d is below 1: the player cannot pick anything up",
                     world.settings.max_items);
}

static void check_exits(void)
{
    for (int l = 0; l <= world.last_location; l++) {
        if (!location_defined(l)) continue;
        for (int d = 0; d < EXIT_COUNT; d++) {
            int e = world.locations[l].initial_exits[d];
            if (e == 0 || location_defined(e)) continue;
            const TraceField *f = find_field(FIELD_EXIT, l, d);
            check_report(f ? f->line : record_line('l', l), f ? f->column : 1, SEV_WARNING,
                         "exit %s of location %d leads to location %d, which does not exist",
                         shown_world(direction_name(d + 1), -1), l, e);
        }
    }
}

/* An object's starting place: a location, nowhere (0), carried (-1) or worn (-2). */
static void check_object_places(void)
{
    for (int o = 1; o <= world.last_object; o++) {
        if (!object_defined(o) || place_valid(world.objects[o].initial_place)) continue;
        const TraceField *f = find_field(FIELD_PLACE, o, 0);
        check_report(f ? f->line : record_line('o', o), f ? f->column : 1, SEV_WARNING,
                     "object %d (%s) starts in location %d, which does not exist", o,
                     shown_world(text_of(world.objects[o].name), -1), world.objects[o].initial_place);
    }
}

/* Places scripts move the player to or open an exit to count as reached. */
static void mark_script_targets(char *reached, int *queue, int *tail)
{
    for (int list = 0; list < 2; list++) {
        const ScriptLine *lines = list == 0 ? world.events.rows : world.actions.rows;
        int count = list == 0 ? world.events.count : world.actions.count;
        for (int i = 0; i < count; i++) {
            if (lines[i].kind != KIND_DO) continue;
            for (int s = 0; s < SCRIPT_SLOTS; s++) {
                int target = 0;
                if (lines[i].op[s] == ACT_GO)
                    target = lines[i].arg1[s];
                else if (lines[i].op[s] == ACT_EXIT || lines[i].op[s] == ACT_SUBST)
                    target = lines[i].arg2[s];
                if (location_defined(target) && !reached[target]) {
                    reached[target] = 1;
                    queue[(*tail)++] = target;
                }
            }
        }
    }
}

static void check_reachable(void)
{
    int n = world.last_location + 1;
    if (n <= 0) return;
    char *reached = static_cast<char *>(calloc(static_cast<size_t>(n), 1));
    int *queue = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(n)));
    if (!reached || !queue) {
        free(reached);
        free(queue);
        return;
    }
    int head = 0, tail = 0;
    int start = world.settings.start_location;
    if (location_defined(start)) {
        reached[start] = 1;
        queue[tail++] = start;
    }
    mark_script_targets(reached, queue, &tail);
    while (head < tail) {
        int l = queue[head++];
        for (int d = 0; d < EXIT_COUNT; d++) {
            int e = world.locations[l].initial_exits[d];
            if (location_defined(e) && !reached[e]) {
                reached[e] = 1;
                queue[tail++] = e;
            }
        }
    }
    /* Location 0 is what a dark place shows; it is never visited as such. */
    for (int l = 1; l < n; l++)
        if (location_defined(l) && !reached[l])
            check_report(record_line('l', l), 2, SEV_WARNING,
                         "location %d (%s) cannot be reached from the start by exits or by a script", l,
                         shown_world(text_of(world.locations[l].name), -1));
    free(reached);
    free(queue);
}

/* The location display shows no description at all without a location 0, which
   also gives the text of dark places. */
static void check_darkness(void)
{
    if (location_defined(0)) return;
    for (int l = 1; l <= world.last_location; l++) {
        if (!location_defined(l) || !world.locations[l].description) continue;
        check_report(record_line('l', l), 1, SEV_WARNING,
                     "there is no location 0 (what a dark place shows), and without it no "
                     "description is ever shown");
        return;
    }
}

void check_places(void)
{
    check_settings();
    check_darkness();
    check_exits();
    check_object_places();
    check_reachable();
}
