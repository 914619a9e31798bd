/*
** The checks' indexes over the trace and the world, built in one pass each right
** after the compile, so that every question a check asks (where a record or field
** was written, whether a number is declared or used, where a script line came
** from, which location a script line runs in) is answered without a scan, and a
** check costs time in proportion to the source.  Everything here is released by
** check_index_free, so one run leaves nothing behind for the next.
*/
#include "check/check.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

/* A hash from 64-bit keys to trace positions, open addressing. */
struct KeyIndex {
    uint64_t *keys;
    int *values;
    uint32_t mask;
};

enum { EMPTY_KEY = 0 }; /* no key built below is 0 */

static int key_index_make(KeyIndex *ix, int entries)
{
    uint32_t cap = 64;
    while (cap < static_cast<uint32_t>(entries) * 2u + 1u) cap *= 2;
    ix->keys = static_cast<uint64_t *>(calloc(cap, sizeof(uint64_t)));
    ix->values = static_cast<int *>(malloc(cap * sizeof(int)));
    ix->mask = cap - 1;
    return ix->keys && ix->values ? 0 : -1;
}

static void key_index_free(KeyIndex *ix)
{
    free(ix->keys);
    free(ix->values);
    memset(ix, 0, sizeof *ix);
}

static uint32_t slot_of(const KeyIndex *ix, uint64_t key)
{
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & ix->mask;
}

/* Stores `value` for `key`; an existing value is replaced only when `replace`. */
static void key_index_put(KeyIndex *ix, uint64_t key, int value, int replace)
{
    if (!ix->keys) return;
    uint32_t s = slot_of(ix, key);
    while (ix->keys[s] != EMPTY_KEY && ix->keys[s] != key) s = (s + 1) & ix->mask;
    if (ix->keys[s] == EMPTY_KEY) {
        ix->keys[s] = key;
        ix->values[s] = value;
    } else if (replace) {
        ix->values[s] = value;
    }
}

static int key_index_get(const KeyIndex *ix, uint64_t key, int none)
{
    if (!ix->keys) return none;
    for (uint32_t s = slot_of(ix, key); ix->keys[s] != EMPTY_KEY; s = (s + 1) & ix->mask)
        if (ix->keys[s] == key) return ix->values[s];
    return none;
}

/* Keys of the field index: a field by kind, number and index (the last such
   field); a record header by section and number (the last); a vocabulary or
   variable declaration by section and entry (the first). */
static uint64_t field_key(char kind, int number, int index)
{
    return static_cast<uint64_t>(static_cast<unsigned char>(kind)) << 56
           | static_cast<uint64_t>(static_cast<uint32_t>(number)) << 24
           | (static_cast<uint32_t>(index) & 0xFFFFFFu);
}

static uint64_t record_key(char section, int number)
{
    return static_cast<uint64_t>('R') << 56
           | static_cast<uint64_t>(static_cast<unsigned char>(section)) << 48
           | static_cast<uint64_t>(static_cast<uint32_t>(number)) << 16;
}

static uint64_t declaration_key(char section, int entry)
{
    return static_cast<uint64_t>('D') << 56
           | static_cast<uint64_t>(static_cast<unsigned char>(section)) << 48
           | (static_cast<uint32_t>(entry) & 0xFFFFFFu);
}

/* What a value of a 16-bit operand or word number is, as bits of `numbers`. */
enum {
    VERB_DECLARED = 1,
    NOUN_DECLARED = 2,
    VERB_TESTED = 4,
    NOUN_TESTED = 8,
    MESSAGE_SHOWN = 16,
    OBJECT_MOVED = 32,
    NOUN_OF_OBJECT = 64
};

/* Per script list: where each line came from, and where the walk back from a
   line to the conditions that govern it ends (see script_location). */
struct ListIndex {
    int *trace_line; /* list index -> trace line, -1 unknown */
    int *located;    /* script_location's answer from the lines before */
};

static struct {
    int built;
    KeyIndex fields;
    unsigned char *numbers; /* 65536 entries, by value + 32768 */
    ListIndex lists[2];
    int *by_target;    /* the initial exits (loc * 10 + d) sorted by target */
    int *target_start; /* per target location, its first in by_target */
} ix;

/* A 16-bit number's place in a table of all 65536 of them. */
static unsigned number_slot(int n) { return static_cast<uint16_t>(static_cast<int16_t>(n)) ^ 0x8000u; }

static unsigned char &number_bits(int n) { return ix.numbers[number_slot(n)]; }

static int list_which(char list) { return list == 'e' ? 0 : 1; }

static const ScriptList *list_of(int which) { return which == 0 ? &world.events : &world.actions; }

static int is_condition(char kind)
{
    return kind == KIND_IF || kind == KIND_OR || kind == KIND_AND || kind == KIND_WHILE;
}

static int is_opener(char kind)
{
    return kind == KIND_BEGIN || kind == KIND_FBEGIN || kind == KIND_SBEGIN;
}

static void index_fields(void)
{
    const CompileTrace *t = &compile_trace;
    if (key_index_make(&ix.fields, t->field_count * 2) < 0) return;
    for (int i = 0; i < t->field_count; i++) {
        const TraceField *f = &t->fields[i];
        char section = t->lines[f->line].section;
        key_index_put(&ix.fields, field_key(f->kind, f->number, f->index), i, 1);
        if (f->kind == FIELD_RECORD) key_index_put(&ix.fields, record_key(section, f->number), i, 1);
        if (f->kind == FIELD_WORD || f->kind == FIELD_VAR)
            key_index_put(&ix.fields, declaration_key(section, f->index), i, 0);
    }
}

static void mark_numbers(void)
{
    ix.numbers = static_cast<unsigned char *>(calloc(65536, 1));
    if (!ix.numbers) return;
    for (int i = 0; i < world.verbs.count; i++) number_bits(world.verbs.rows[i].value) |= VERB_DECLARED;
    for (int i = 0; i < world.nouns.count; i++) number_bits(world.nouns.rows[i].value) |= NOUN_DECLARED;
    for (int o = 1; o <= world.last_object; o++)
        if (object_defined(o)) number_bits(world.objects[o].noun) |= NOUN_OF_OBJECT;
    for (int which = 0; which < 2; which++) {
        const ScriptList *list = list_of(which);
        for (int i = 0; i < list->count; i++) {
            const ScriptLine *l = &list->rows[i];
            int condition = l->kind != KIND_DO;
            for (int s = 0; s < SCRIPT_SLOTS; s++) {
                int op = l->op[s] < 0 ? -l->op[s] : l->op[s];
                if (op == ' ') continue;
                if (condition) {
                    if (op == COND_VERB)
                        number_bits(l->arg1[s]) |= VERB_TESTED;
                    else if (op && strchr("n23y", op))
                        number_bits(l->arg1[s]) |= NOUN_TESTED;
                } else if (op == ACT_MESSAGE) {
                    number_bits(l->arg1[s]) |= MESSAGE_SHOWN;
                } else if (op && strchr("cgwps", op)) {
                    number_bits(l->arg1[s]) |= OBJECT_MOVED;
                    if (op == ACT_SWAP) number_bits(l->arg2[s]) |= OBJECT_MOVED;
                }
            }
        }
    }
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

/* For every line i, the answer of the walk that starts at line i and goes back:
   over action lines to the conditions of the entry, whose first `at` test counts;
   without one, out to the block around the entry and the conditions before it.
   The innermost opener still open at each line comes from one forward pass with
   a stack, and each answer from an earlier line's, so the whole is linear. */
static void index_locations(int which)
{
    const ScriptList *list = list_of(which);
    int n = list->count;
    size_t bytes = sizeof(int) * static_cast<size_t>(n ? n : 1);
    ListIndex *li = &ix.lists[which];
    li->located = static_cast<int *>(malloc(bytes));
    int *open = static_cast<int *>(malloc(bytes)); /* innermost opener open at i */
    int *stack = static_cast<int *>(malloc(bytes));
    int *non_action = static_cast<int *>(malloc(bytes)); /* the last line up to i that is no action */
    int *tested = static_cast<int *>(malloc(bytes)); /* the first `at` back over a run of conditions */
    int *before_run = static_cast<int *>(malloc(bytes)); /* the line before that run */
    if (li->located && open && stack && non_action && tested && before_run) {
        int depth = 0;
        for (int i = 0; i < n; i++) {
            char k = list->rows[i].kind;
            if (is_opener(k))
                stack[depth++] = i;
            else if (k == KIND_END && depth > 0)
                depth--;
            open[i] = depth > 0 ? stack[depth - 1] : -1;
            non_action[i] = k != KIND_DO ? i : i > 0 ? non_action[i - 1] : -1;
            if (is_condition(k)) {
                int run = i > 0 && is_condition(list->rows[i - 1].kind);
                int at = at_test(&list->rows[i]);
                tested[i] = at ? at : run ? tested[i - 1] : 0;
                before_run[i] = run ? before_run[i - 1] : i - 1;
            }
        }
        for (int start = 0; start < n; start++) {
            int i = non_action[start];
            int found = 0;
            if (i >= 0 && is_condition(list->rows[i].kind)) {
                found = tested[i];
                i = before_run[i];
            }
            if (!found && i >= 0) {
                int opener = open[i];
                found = opener > 0 ? li->located[opener - 1] : 0;
            }
            li->located[start] = found;
        }
    } else {
        free(li->located);
        li->located = nullptr;
    }
    free(open);
    free(stack);
    free(non_action);
    free(tested);
    free(before_run);
}

static void index_trace_lines(void)
{
    for (int which = 0; which < 2; which++) {
        int count = list_of(which)->count;
        int *table = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(count ? count : 1)));
        ix.lists[which].trace_line = table;
        if (!table) continue;
        for (int i = 0; i < count; i++) table[i] = -1;
    }
    char letters[2] = {'e', 'a'};
    for (int l = 0; l < compile_trace.line_count; l++) {
        const TraceLine *t = &compile_trace.lines[l];
        for (int which = 0; which < 2; which++)
            if (ix.lists[which].trace_line && t->list == letters[which] && t->script_index >= 0
                && t->script_index < list_of(which)->count)
                ix.lists[which].trace_line[t->script_index] = l;
    }
}

/* The initial exits grouped by the number they lead to (a location or not), in
   the order of their location and direction. */
static void index_exit_targets(void)
{
    int locations = world.last_location + 1;
    if (locations <= 0) return;
    ix.target_start = static_cast<int *>(calloc(65536 + 1, sizeof(int)));
    ix.by_target = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(locations) * EXIT_COUNT));
    int *fill = static_cast<int *>(malloc(sizeof(int) * 65536));
    if (!ix.target_start || !ix.by_target || !fill) {
        free(ix.target_start);
        free(ix.by_target);
        free(fill);
        ix.target_start = ix.by_target = nullptr;
        return;
    }
    for (int l = 0; l < locations; l++)
        for (int d = 0; d < EXIT_COUNT; d++)
            ix.target_start[number_slot(world.locations[l].initial_exits[d]) + 1]++;
    for (int t = 0; t < 65536; t++) ix.target_start[t + 1] += ix.target_start[t];
    memcpy(fill, ix.target_start, sizeof(int) * 65536);
    for (int l = 0; l < locations; l++)
        for (int d = 0; d < EXIT_COUNT; d++)
            ix.by_target[fill[number_slot(world.locations[l].initial_exits[d])]++] = l * EXIT_COUNT + d;
    free(fill);
}

void check_index_build(void)
{
    check_index_free();
    index_fields();
    index_trace_lines();
    mark_numbers();
    index_locations(0);
    index_locations(1);
    index_exit_targets();
    ix.built = 1;
}

void check_index_free(void)
{
    key_index_free(&ix.fields);
    free(ix.numbers);
    for (int which = 0; which < 2; which++) {
        free(ix.lists[which].trace_line);
        free(ix.lists[which].located);
    }
    free(ix.by_target);
    free(ix.target_start);
    memset(&ix, 0, sizeof ix);
}

const TraceField *find_field(char kind, int number, int index)
{
    int i = key_index_get(&ix.fields, field_key(kind, number, index), -1);
    return i >= 0 ? &compile_trace.fields[i] : nullptr;
}

const TraceField *record_field(char section, int n)
{
    int i = key_index_get(&ix.fields, record_key(section, n), -1);
    return i >= 0 ? &compile_trace.fields[i] : nullptr;
}

int record_line(char section, int n)
{
    const TraceField *f = record_field(section, n);
    return f ? f->line : -1;
}

const TraceField *declaration_field(char section, int entry)
{
    int i = key_index_get(&ix.fields, declaration_key(section, entry), -1);
    return i >= 0 ? &compile_trace.fields[i] : nullptr;
}

int script_trace_line(char list, int index)
{
    const ListIndex *li = &ix.lists[list_which(list)];
    int count = list_of(list_which(list))->count;
    return li->trace_line && index >= 0 && index < count ? li->trace_line[index] : -1;
}

int verb_number_declared(int n) { return ix.numbers && (number_bits(n) & VERB_DECLARED) != 0; }

int noun_number_declared(int n) { return ix.numbers && (number_bits(n) & NOUN_DECLARED) != 0; }

int verb_tested(int n) { return ix.numbers && (number_bits(n) & VERB_TESTED) != 0; }

int noun_used(int n) { return ix.numbers && (number_bits(n) & (NOUN_TESTED | NOUN_OF_OBJECT)) != 0; }

int message_shown(int n) { return ix.numbers && (number_bits(n) & MESSAGE_SHOWN) != 0; }

int object_moved(int n) { return ix.numbers && (number_bits(n) & OBJECT_MOVED) != 0; }

int script_location(char list, int index, int slot)
{
    int which = list_which(list);
    const ScriptLine *own = &list_of(which)->rows[index];
    if (slot > 0 && own->op[slot - 1] == ACT_AT) return own->arg1[slot - 1];
    for (int s = slot - 1; s >= 0; s--)
        if (own->op[s] == ACT_GO) return own->arg1[s];
    const int *located = ix.lists[which].located;
    return index > 0 && located ? located[index - 1] : 0;
}

int exits_leading_to(int target, const int **exits)
{
    if (!ix.by_target || target < -32768 || target > 32767) return 0;
    unsigned t = number_slot(target);
    *exits = ix.by_target + ix.target_start[t];
    return ix.target_start[t + 1] - ix.target_start[t];
}
