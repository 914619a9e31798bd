/*
** The commands worth trying in a state.  Every verb the vocabulary declares and
** every noun, in every place, would be thousands a state; most of them cannot
** differ, and only one of each kind needs trying:
**
** - Verbs that are no built-in command and that no condition names all act alike:
**   the scripts' lines without a verb test see them, and nothing else does.
** - For a verb, a condition line that tests another verb (and not this one) fails
**   whatever the nouns, so only the nouns tested in the other lines tell commands
**   of this verb apart.  Every other noun acts alike, except for the built-in
**   object commands (examine, get, drop, wear, remove), where the noun picks the
**   object they act on: nouns that find the same object, nouns whose objects are
**   all out of reach, and nouns that name no object each act alike.
** - A second noun matters only where a line tests it (noun2, or anynoun in a line
**   that tests more than one noun), and only its tested values.
** Each kind is tried with the first word the parser reads back to its numbers, so
** every command can be typed.
*/
#include "explore/internal.h"

#include <cstdlib>
#include <cstring>

enum { VERB_EXAMINE = 13, VERB_REMOVE = 17 };

/* Per verb number tried: the nouns its lines test, first and second. */
struct VerbPlan {
    int verb;
    int16_t *nouns;
    int noun_count;
    int16_t *seconds;
    int second_count;
};

static VerbPlan *plans = nullptr;
static int plan_count = 0;
static Command *commands = nullptr;
static int command_cap = 0;
static int16_t *typeable_nouns = nullptr; /* noun numbers with a word, ascending */
static uint32_t *object_tried = nullptr;  /* per object: the verb's generation that tried it */
static uint32_t generation = 0;
static int typeable_count = 0;

static int word_typeable(const WordRec *w)
{
    int n = 0;
    for (; n < 8 && w->name[n]; n++) {
        unsigned char c = static_cast<unsigned char>(w->name[n]);
        if (c <= 32 || c >= 127 || c == '\'' || c == '{') return 0;
    }
    return n > 0;
}

/* The first word of the table that the parser reads back to number n; nullptr
   when none does. */
static const WordRec *word_for(const WordTable *t, int n, int verbs)
{
    for (int i = 0; i < t->count; i++) {
        const WordRec *w = &t->rows[i];
        if (w->value != n || !word_typeable(w)) continue;
        char word[9];
        memcpy(word, w->name, 8);
        word[8] = '\0';
        if ((verbs ? find_verb(word) : find_noun(word)) == n) return w;
    }
    return nullptr;
}

int command_words(const Command *c, char *out, int size)
{
    int16_t parts[4] = {c->verb, c->noun, c->noun2, c->noun3};
    int at = 0;
    out[0] = '\0';
    for (int i = 0; i < 4 && parts[i]; i++) {
        const WordRec *w = word_for(i == 0 ? &world.verbs : &world.nouns, parts[i], i == 0);
        if (!w) return -1;
        int n = snprintf(out + at, static_cast<size_t>(size - at), "%s%.8s", i ? " " : "", w->name);
        if (n < 0 || n >= size - at) return -1;
        at += n;
    }
    return 0;
}

static int add_value(int16_t **list, int *count, int v)
{
    for (int i = 0; i < *count; i++)
        if ((*list)[i] == v) return 0;
    void *p = realloc(*list, sizeof(int16_t) * static_cast<size_t>(*count + 1));
    if (!p) return -1;
    *list = static_cast<int16_t *>(p);
    (*list)[(*count)++] = static_cast<int16_t>(v);
    return 0;
}

static int verb_tested(int v)
{
    for (int i = 0; i < world.actions.count; i++) {
        const ScriptLine *l = &world.actions.rows[i];
        if (l->kind == KIND_DO) continue;
        for (int s = 0; s < SCRIPT_SLOTS; s++)
            if ((l->op[s] == COND_VERB || l->op[s] == -COND_VERB) && l->arg1[s] == v) return 1;
    }
    return 0;
}

/* Whether a condition line fails for verb v whatever the nouns. */
static int line_excludes(const ScriptLine *l, int v)
{
    int other = 0;
    for (int s = 0; s < SCRIPT_SLOTS; s++) {
        int code = l->op[s];
        if (code != COND_VERB && code != -COND_VERB) continue;
        if (l->arg1[s] == v) return 0;
        if (code == COND_VERB) other = 1;
    }
    return other;
}

static void plan_verb(VerbPlan *p)
{
    for (int i = 0; i < world.actions.count; i++) {
        const ScriptLine *l = &world.actions.rows[i];
        if (l->kind == KIND_DO || l->kind == KIND_BEGIN || l->kind == KIND_FBEGIN
            || l->kind == KIND_SBEGIN || l->kind == KIND_END || line_excludes(l, p->verb))
            continue;
        int noun_tests = 0;
        for (int s = 0; s < SCRIPT_SLOTS; s++) {
            int code = abs(l->op[s]);
            if (code == COND_NOUN || code == COND_ANYNOUN || code == COND_NOUN2) noun_tests++;
        }
        for (int s = 0; s < SCRIPT_SLOTS; s++) {
            int code = abs(l->op[s]);
            int a = l->arg1[s];
            if (code == COND_NOUN || code == COND_ANYNOUN) add_value(&p->nouns, &p->noun_count, a);
            if (code == COND_NOUN2 || code == COND_NOUN3 || (code == COND_ANYNOUN && noun_tests > 1))
                add_value(&p->seconds, &p->second_count, a);
        }
    }
}

void commands_release(void)
{
    for (int i = 0; i < plan_count; i++) {
        free(plans[i].nouns);
        free(plans[i].seconds);
    }
    free(plans);
    free(commands);
    free(typeable_nouns);
    free(object_tried);
    object_tried = nullptr;
    plans = nullptr;
    commands = nullptr;
    typeable_nouns = nullptr;
    plan_count = command_cap = typeable_count = 0;
}

static int builtin_verb(int v) { return (v >= 1 && v <= 18) || (v >= 21 && v <= 23); }

void commands_prepare(void)
{
    commands_release();
    object_tried =
        static_cast<uint32_t *>(calloc(static_cast<size_t>(world.last_object + 2), sizeof(uint32_t)));
    int plain_taken = 0;
    for (int i = 0; i < world.verbs.count; i++) {
        int v = world.verbs.rows[i].value;
        int known = 0;
        for (int k = 0; k < plan_count; k++) known |= plans[k].verb == v;
        if (known || v <= 0 || !word_for(&world.verbs, v, 1)) continue;
        if (!builtin_verb(v) && !verb_tested(v)) {
            if (plain_taken) continue;
            plain_taken = 1;
        }
        void *p = realloc(plans, sizeof(VerbPlan) * static_cast<size_t>(plan_count + 1));
        if (!p) return;
        plans = static_cast<VerbPlan *>(p);
        plans[plan_count] = VerbPlan{v, nullptr, 0, nullptr, 0};
        plan_verb(&plans[plan_count]);
        plan_count++;
    }
    for (int n = 1; n <= MAX_ENTRIES; n++) {
        if (!word_for(&world.nouns, n, 0)) continue;
        add_value(&typeable_nouns, &typeable_count, n);
    }
}

static int add_command(int count, int verb, int noun, int noun2)
{
    if (count == command_cap) {
        int cap = command_cap ? command_cap * 2 : 256;
        void *p = realloc(commands, sizeof(Command) * static_cast<size_t>(cap));
        if (!p) return count;
        commands = static_cast<Command *>(p);
        command_cap = cap;
    }
    commands[count] =
        Command{static_cast<int16_t>(verb), static_cast<int16_t>(noun), static_cast<int16_t>(noun2), 0};
    return count + 1;
}

static int listed(const int16_t *list, int count, int v)
{
    for (int i = 0; i < count; i++)
        if (list[i] == v) return 1;
    return 0;
}

/* What the built-in object command of verb v does with noun n: the object it
   acts on, -1 when objects carry the noun but none is in reach, -2 when none. */
static int object_kind(int v, int n)
{
    int here = world.current_location, named = 0;
    for (int o = 0; o <= world.last_object; o++) {
        if (world.objects[o].noun != n) continue;
        named = 1;
        int p = effective_place(o);
        int reach = v == VERB_EXAMINE ? (p == here || p == CARRIED || p == WORN)
                    : v == 14         ? p == here
                    : v == 15         ? (p == CARRIED || p == WORN)
                    : v == 16         ? p == CARRIED
                                      : p == WORN;
        if (reach) return o;
    }
    return named ? -1 : -2;
}

int commands_for_state(const Command **out)
{
    int count = 0;
    for (int k = 0; k < plan_count; k++) {
        const VerbPlan *p = &plans[k];
        int v = p->verb;
        int object_verb = v >= VERB_EXAMINE && v <= VERB_REMOVE;
        count = add_command(count, v, 0, 0);
        int first = count;
        /* The kinds of untested nouns already tried: objects found, out of reach,
           no object. */
        int kinds_seen[3] = {0, 0, 0};
        generation++;
        for (int i = 0; i < typeable_count; i++) {
            int n = typeable_nouns[i];
            if (!listed(p->nouns, p->noun_count, n)) {
                int kind = object_verb ? object_kind(v, n) : -2;
                if (kind >= 0) {
                    if (object_tried[kind] == generation) continue;
                    object_tried[kind] = generation;
                } else {
                    if (kinds_seen[-kind]) continue;
                    kinds_seen[-kind] = 1;
                }
            }
            count = add_command(count, v, n, 0);
        }
        int last = count;
        for (int j = first; j < last && p->second_count; j++)
            for (int s = 0; s < p->second_count; s++)
                if (p->seconds[s] != 0 && word_for(&world.nouns, p->seconds[s], 0))
                    count = add_command(count, v, commands[j].noun, p->seconds[s]);
    }
    *out = commands;
    return count;
}
