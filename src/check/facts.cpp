/*
** What the checks ask of the world and the trace: whether a number names an entry,
** where a script line or a header field was written, and which location an action
** line works on, which tells the exits that scripts set or change.
*/
#include "check/check.h"

#include <cstdio>
#include <cstdlib>

int location_defined(int n)
{
    return n >= 0 && n <= world.last_location && world.locations[n].name != 0;
}

int object_defined(int n)
{
    return n >= 1 && n <= world.last_object && world.objects[n].name != 0;
}

int message_defined(int n)
{
    return n >= 1 && n <= world.last_message && world.messages[n] != 0;
}

int sysmsg_defined(int n)
{
    return n >= 1 && n < SYSMSG_COUNT && world.sysmsgs[n] != 0;
}

int show_defined(int n)
{
    return n >= 1 && n <= world.last_show && world.shows[n].picture != 0;
}

int variable_defined(int n)
{
    return n >= 1 && n < world.vars.count;
}

int verb_number_declared(int n)
{
    for (int i = 0; i < world.verbs.count; i++)
        if (world.verbs.rows[i].value == n) return 1;
    return 0;
}

int noun_number_declared(int n)
{
    for (int i = 0; i < world.nouns.count; i++)
        if (world.nouns.rows[i].value == n) return 1;
    return 0;
}

int place_valid(int n)
{
    return n == NOWHERE || n == CARRIED || n == WORN || (n >= 1 && location_defined(n));
}

const char *direction_name(int d)
{
    static char unnamed[32];
    const char *name = d >= 1 && d <= EXIT_COUNT ? text_of(world.directions[d - 1]) : nullptr;
    if (name && name[0]) return name;
    snprintf(unnamed, sizeof unnamed, "direction %d", d);
    return unnamed;
}

/* A table from list index to trace line, built once per list. */
static int *table[2];
static int sizes[2];

int script_trace_line(char list, int index)
{
    int which = list == 'e' ? 0 : 1;
    int count = which == 0 ? world.events.count : world.actions.count;
    if (sizes[which] != count || !table[which]) {
        free(table[which]);
        table[which] = static_cast<int *>(malloc(sizeof(int) * (count ? count : 1)));
        if (!table[which]) return -1;
        sizes[which] = count;
        for (int i = 0; i < count; i++) table[which][i] = -1;
        for (int l = 0; l < compile_trace.line_count; l++) {
            const TraceLine *t = &compile_trace.lines[l];
            if (t->list == list && t->script_index >= 0 && t->script_index < count)
                table[which][t->script_index] = l;
        }
    }
    return index >= 0 && index < count ? table[which][index] : -1;
}

const TraceField *find_field(char kind, int number, int index)
{
    for (int i = compile_trace.field_count - 1; i >= 0; i--) {
        const TraceField *f = &compile_trace.fields[i];
        if (f->kind == kind && f->number == number && f->index == index) return f;
    }
    return nullptr;
}

int record_line(char section, int n)
{
    for (int i = compile_trace.field_count - 1; i >= 0; i--) {
        const TraceField *f = &compile_trace.fields[i];
        if (f->kind == FIELD_RECORD && f->number == n && compile_trace.lines[f->line].section == section)
            return f->line;
    }
    return -1;
}

int words_of_line(int line, const TraceWord **first)
{
    /* Words are traced in line order: a binary search finds the line's first. */
    const TraceWord *w = compile_trace.words;
    int lo = 0, hi = compile_trace.word_count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (w[mid].line < line) lo = mid + 1;
        else hi = mid;
    }
    int n = 0;
    while (lo + n < compile_trace.word_count && w[lo + n].line == line) n++;
    *first = w + lo;
    return n;
}

static const ScriptLine *list_line(char list, int index)
{
    return list == 'e' ? &world.events.rows[index] : &world.actions.rows[index];
}

static int is_condition(char kind)
{
    return kind == KIND_IF || kind == KIND_OR || kind == KIND_AND || kind == KIND_WHILE;
}

static int is_opener(char kind)
{
    return kind == KIND_BEGIN || kind == KIND_FBEGIN || kind == KIND_SBEGIN;
}

/* The location a condition line tests for: an `at` test, else the starting place
   of an object tested to be here (objects that never move tell where the line
   runs). */
static int at_test(const ScriptLine *l)
{
    for (int s = 0; s < SCRIPT_SLOTS; s++)
        if (l->op[s] == COND_AT && l->arg1[s] > 0) return l->arg1[s];
    for (int s = 0; s < SCRIPT_SLOTS; s++)
        if (l->op[s] == COND_HERE && object_defined(l->arg1[s])
            && location_defined(world.objects[l->arg1[s]].initial_place))
            return world.objects[l->arg1[s]].initial_place;
    return 0;
}

int script_location(char list, int index, int slot)
{
    const ScriptLine *own = list_line(list, index);
    if (slot > 0 && own->op[slot - 1] == ACT_AT) return own->arg1[slot - 1];
    for (int s = slot - 1; s >= 0; s--)
        if (own->op[s] == ACT_GO) return own->arg1[s];
    /* Back over the entry's other action lines to its conditions; without an `at`
       there, out to the block around the entry and the conditions before it. */
    int i = index - 1;
    while (i >= 0) {
        while (i >= 0 && list_line(list, i)->kind == KIND_DO) i--;
        while (i >= 0 && is_condition(list_line(list, i)->kind)) {
            int at = at_test(list_line(list, i));
            if (at) return at;
            i--;
        }
        int depth = 0;
        for (; i >= 0; i--) {
            char k = list_line(list, i)->kind;
            if (k == KIND_END) depth++;
            else if (is_opener(k) && depth-- == 0) break;
        }
        i--;
    }
    return 0;
}

static ScriptExit *exits;
static int exit_count = -1;

static void add_exit(int from, int direction, int target)
{
    ScriptExit *p = static_cast<ScriptExit *>(realloc(exits, sizeof(ScriptExit) * (exit_count + 1)));
    if (!p) return;
    exits = p;
    exits[exit_count++] = ScriptExit{from, direction, target};
}

static void collect_exits(char list)
{
    int count = list == 'e' ? world.events.count : world.actions.count;
    for (int i = 0; i < count; i++) {
        const ScriptLine *l = list_line(list, i);
        if (l->kind != KIND_DO) continue;
        for (int s = 0; s < SCRIPT_SLOTS; s++) {
            if (l->op[s] == ACT_EXIT && l->arg1[s] >= 1 && l->arg1[s] <= EXIT_COUNT) {
                int from = script_location(list, i, s);
                if (from > 0) add_exit(from, l->arg1[s], l->arg2[s]);
            } else if (l->op[s] == ACT_SUBST) {
                int from = l->arg1[s] ? l->arg1[s] : script_location(list, i, s);
                if (from <= 0) continue;
                for (int loc = 0; loc <= world.last_location; loc++)
                    for (int d = 1; d <= EXIT_COUNT; d++)
                        if (world.locations[loc].initial_exits[d - 1] == from)
                            add_exit(loc, d, l->arg2[s]);
            }
        }
    }
}

int script_exits(const ScriptExit **out)
{
    if (exit_count < 0) {
        exit_count = 0;
        collect_exits('e');
        collect_exits('a');
    }
    *out = exits;
    return exit_count;
}

void forget_facts(void)
{
    for (int i = 0; i < 2; i++) {
        free(table[i]);
        table[i] = nullptr;
        sizes[i] = 0;
    }
    free(exits);
    exits = nullptr;
    exit_count = -1;
}
