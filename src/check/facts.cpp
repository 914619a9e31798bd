/*
** What the checks ask of the world and the trace: whether a number names an entry,
** the words of a script line, and the exits that scripts set or change.
*/
#include "check/check.h"

#include <cstdio>
#include <cstdlib>

// Bounds-checks numbers before indexing the world's tables, finds a traced line's words, and lists
// exits that scripts can set. script_exits builds that list on its first call, events before
// actions, and returns the same array until script_exits_free. The build asks script_location and
// exits_leading_to, so check_index_build must have run first.
int location_defined(int n)
{
    return n >= 0 && n <= world.last_location && world.locations[n].name != 0;
}

int object_defined(int n) { return n >= 1 && n <= world.last_object && world.objects[n].name != 0; }

int message_defined(int n) { return n >= 1 && n <= world.last_message && world.messages[n] != 0; }

int sysmsg_defined(int n) { return n >= 1 && n < SYSMSG_COUNT && world.sysmsgs[n] != 0; }

int show_defined(int n) { return n >= 1 && n <= world.last_show && world.shows[n].picture != 0; }

int variable_defined(int n) { return n >= 1 && n < world.vars.count; }

int place_valid(int n)
{
    // Location 0 passes location_defined, so n >= 1 keeps it from counting as a place that way.
    return n == NOWHERE || n == CARRIED || n == WORN || (n >= 1 && location_defined(n));
}

const char *direction_name(int d)
{
    // Shared by all calls: the next unnamed direction overwrites the text returned for the last.
    static char unnamed[32];
    const char *name = d >= 1 && d <= EXIT_COUNT ? text_of(world.directions[d - 1]) : nullptr;
    if (name && name[0]) return name;
    snprintf(unnamed, sizeof unnamed, "direction %d", d);
    return unnamed;
}

int words_of_line(int line, const TraceWord **first)
{
    /* Words are traced in line order: a binary search finds the line's first. */
    const TraceWord *w = compile_trace.words;
    int lo = 0, hi = compile_trace.word_count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (w[mid].line < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    int n = 0;
    while (lo + n < compile_trace.word_count && w[lo + n].line == line) n++;
    *first = w + lo;
    return n;
}

static ScriptExit *exits;
// A count of -1 means not collected yet; 0 means collected and none found.
static int exit_count = -1, exit_cap;

static void add_exit(int from, int direction, int target)
{
    if (exit_count == exit_cap) {
        int cap = exit_cap ? exit_cap * 2 : 64;
        void *p = realloc(exits, sizeof(ScriptExit) * static_cast<size_t>(cap));
        // The old array stays valid; only this exit is dropped.
        if (!p) return;
        exits = static_cast<ScriptExit *>(p);
        exit_cap = cap;
    }
    exits[exit_count++] = ScriptExit{from, direction, target};
}

static void collect_exits(char list)
{
    int count = list == 'e' ? world.events.count : world.actions.count;
    for (int i = 0; i < count; i++) {
        const ScriptLine *l = list == 'e' ? &world.events.rows[i] : &world.actions.rows[i];
        if (l->kind != KIND_DO) continue;
        for (int s = 0; s < SCRIPT_SLOTS; s++) {
            if (l->op[s] == ACT_EXIT && l->arg1[s] >= 1 && l->arg1[s] <= EXIT_COUNT) {
                int from = script_location(list, i, s);
                if (from > 0) add_exit(from, l->arg1[s], l->arg2[s]);
            } else if (l->op[s] == ACT_SUBST) {
                // A zero first argument means the location the line runs in.
                int from = l->arg1[s] ? l->arg1[s] : script_location(list, i, s);
                if (from <= 0) continue;
                const int *leading;
                // Each initial exit into `from` is recorded again, now leading to the second
                // argument.
                int n = exits_leading_to(from, &leading);
                // Entries pack location and zero-based direction: with ten directions, 23 is
                // location 2, direction 4.
                for (int e = 0; e < n; e++)
                    add_exit(leading[e] / EXIT_COUNT, leading[e] % EXIT_COUNT + 1, l->arg2[s]);
            }
        }
    }
}

void script_exits_free(void)
{
    free(exits);
    exits = nullptr;
    exit_count = -1;
    exit_cap = 0;
}

int script_exits(const ScriptExit **out)
{
    if (exit_count < 0) {
        // Must precede collecting, since add_exit stores at exit_count.
        exit_count = 0;
        collect_exits('e');
        collect_exits('a');
    }
    *out = exits;
    return exit_count;
}
