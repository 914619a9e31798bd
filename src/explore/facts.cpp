/*
** Facts a search records, one index per message, system message, show, location
** description and examine text, per location entered, object seen and object
** taken, and per script line: how often each came about and the first command
** that brought it, the earliest sequence winning.  What a command brings is kept
** aside while it runs and set down once its choices are known.
*/
#include "explore/internal.h"

#include <cstdlib>
#include <cstring>

int fact_base[FACT_KINDS + 1];
int fact_total = 0;
FactTable facts = {nullptr, nullptr};
Hit current_hit;

enum { PENDING_MAX = 4096 };
static int pending[PENDING_MAX];
static int pending_count = 0;

void facts_layout(void)
{
    int sizes[FACT_KINDS] = {
        world.last_message + 1,  SYSMSG_COUNT,          world.last_show + 1,
        world.last_location + 1, world.last_object + 1, world.last_location + 1,
        world.last_object + 1,   world.last_object + 1, world.events.count,
        world.actions.count,
    };
    int at = 0;
    for (int k = 0; k < FACT_KINDS; k++) {
        fact_base[k] = at;
        at += sizes[k] > 0 ? sizes[k] : 0;
    }
    fact_base[FACT_KINDS] = at;
    fact_total = at;
}

int fact_index(int kind, int n)
{
    if (n < 0 || fact_base[kind] + n >= fact_base[kind + 1]) return -1;
    return fact_base[kind] + n;
}

int facts_alloc(void)
{
    facts_release();
    size_t n = fact_total > 0 ? static_cast<size_t>(fact_total) : 1;
    facts.first = static_cast<Hit *>(malloc(n * sizeof(Hit)));
    facts.count = static_cast<uint64_t *>(calloc(n, sizeof(uint64_t)));
    if (!facts.first || !facts.count) {
        facts_release();
        return -1;
    }
    for (size_t i = 0; i < n; i++) {
        memset(&facts.first[i], 0, sizeof(Hit));
        facts.first[i].depth = UINT32_MAX;
    }
    return 0;
}

void facts_release(void)
{
    free(facts.first);
    free(facts.count);
    facts.first = nullptr;
    facts.count = nullptr;
}

int facts_quiet = 0;

void note_fact(int index)
{
    if (index < 0 || !facts.count || facts_quiet) return;
    facts.count[index]++;
    if (facts.first[index].depth <= current_hit.depth) return;
    if (pending_count < PENDING_MAX) pending[pending_count++] = index;
}

void note_pending_reset(void) { pending_count = 0; }

static int command_before(const Command &a, const Command &b)
{
    if (a.verb != b.verb) return a.verb < b.verb;
    if (a.noun != b.noun) return a.noun < b.noun;
    if (a.noun2 != b.noun2) return a.noun2 < b.noun2;
    return a.noun3 < b.noun3;
}

int hit_before(const Hit *a, const Hit *b)
{
    if (a->depth != b->depth) return a->depth < b->depth;
    if (a->state != b->state) return a->state < b->state;
    if (command_before(a->command, b->command)) return 1;
    if (command_before(b->command, a->command)) return 0;
    return strcmp(a->choices, b->choices) < 0;
}

void note_pending_commit(const char *choices)
{
    Hit h = current_hit;
    snprintf(h.choices, sizeof h.choices, "%s", choices);
    for (int i = 0; i < pending_count; i++) {
        Hit *f = &facts.first[pending[i]];
        if (hit_before(&h, f)) *f = h;
    }
    pending_count = 0;
}
