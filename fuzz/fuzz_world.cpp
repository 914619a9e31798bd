/*
** Fuzz target: hostile worlds.  The input builds a world in memory: locations with
** exits to anywhere, dark or lit, objects in any place with any attributes,
** messages that expand variables, and event and action lists of script lines of
** any kind, with any codes and operands, blocks and loops that need not balance.
** The rest of the input chooses the player's keys, from commands the world's
** vocabulary knows, answers and special keys, played through whole games as
** kqm-run plays them.  Every walk must end within the runner's bounds (libFuzzer's
** time-out catches one that does not) and nothing may be read outside a table.
*/
#include "scratch.h"

#include "world/world.h"

#include <cstdio>
#include <string>

enum { MAX_LOCATIONS = 24, MAX_OBJECTS = 24, MAX_MESSAGES = 8, MAX_LINES = 48, MAX_KEYS = 10 };

/* The vocabulary, system messages and variables every world shares. */
static const char base_source[] =
    "[System]\nStartLocation=1\nMaxItems=4\n"
    "[Sysmsg]\n#1,What?\n#2,Not here.\n#3,Cannot.\n#4,Too much.\n#5,No way.\n#7,Plain.\n"
    "#8,Not now.\n#9,Hm.\n#10,Done.\n#11,You see:\n#12,You carry:\n#13, (worn)\n#14,nothing.\n"
    "#19,Exits:\n#21,Save?\n#22,Load?\n#23,Restore?\n#24,Quit?\n#25,Save first?\n#26,Again?\n"
    "#29,Disk.\n"
    "[Directions]\n#1,north\n#2,south\n#3,east\n#4,west\n#5,up\n#6,down\n"
    "[Verbs]\n#1,n\n#2,s\n#3,e\n#4,w\n#5,u\n#6,d\n#11,i\n#12,l\n#13,x\n#14,get\n#15,drop\n"
    "#16,wear\n#17,remove\n#18,hm\n#21,save\n#22,load\n#23,quit\n#30,rub\n#31,pull\n#32,wait\n"
    "[Nouns]\n#1,a\n#2,b\n#3,c\n#4,d\n#5,e\n#6,f\n#7,g\n#8,h\n"
    "[Vars]\nv0\nv1\nv2\nv3\n";

static const char *const message_texts[] = {
    "Short.",
    "Counter %v1% and %v2%.",
    "",
    ("A long text that wraps over several lines of the dialogue pane, and then goes on and "
     "on with more words so that it scrolls, and on again.\\Then a forced break."),
};

static const char *const key_pieces[] = {
    "n\n",     "s\n",     "e\n",      "w\n",      "u\n",        "d\n",     "i\n",     "l\n",
    "get a\n", "get b\n", "drop a\n", "wear b\n", "remove b\n", "x c\n",   "rub a\n", "pull d b c\n",
    "wait\n",  "hm\n",    "save\n",   "load\n",   "quit\n",     "y",       "n",       "1",
    "2",       "9",       "{Esc}",    "\n",       "%1\n",       "xyzzy\n", "{F12}",   "{PrtSc}",
    "{Up}",
};

static const char kinds[] = {
    KIND_IF, KIND_OR, KIND_AND, KIND_WHILE, KIND_DO, KIND_BEGIN, KIND_FBEGIN, KIND_SBEGIN, KIND_END,
};
static const char conditions[] = {
    COND_BEGIN, COND_VERB, COND_NOUN,    COND_NOUN2,     COND_NOUN3,   COND_ANYNOUN,
    COND_MOVE,  COND_AT,   COND_EXIST,   COND_ISIN,      COND_CARRIED, COND_WORN,
    COND_OWNED, COND_HERE, COND_PRESENT, COND_DARK,      COND_EQ,      COND_GT,
    COND_LT,    COND_FREE, COND_RANDOM,  COND_CONTINUED,
};
static const char actions[] = {
    ACT_CREATE,   ACT_DESTROY, ACT_GET,  ACT_WEAR,  ACT_PUT,      ACT_MOVEALL, ACT_SWAP,
    ACT_GO,       ACT_AT,      ACT_EXIT, ACT_SUBST, ACT_LIGHT,    ACT_MESSAGE, ACT_SYSMSG,
    ACT_SHOW,     ACT_PAUSE,   ACT_QUIT, ACT_SET,   ACT_ADD,      ACT_SUB,     ACT_MCHOICHE,
    ACT_BCHOICHE, ACT_REDESC,  ACT_CLS,  ACT_HALT,  ACT_CONTINUE, ACT_BREAK,
};

/* The input, taken a byte at a time; zeros once it has run out. */
struct Input {
    const uint8_t *data;
    size_t size;
    size_t at;
};

static unsigned take(Input *in) { return in->at < in->size ? in->data[in->at++] : 0; }

/* A number around the tables' sizes: mostly a valid entry, sometimes just beyond,
   below or far away. */
static int16_t operand(Input *in, int range)
{
    unsigned b = take(in);
    if (b >= 240) return static_cast<int16_t>((take(in) << 8) | take(in));
    return static_cast<int16_t>(static_cast<int>(b % (range + 4)) - 2);
}

static TextRef text(const char *t) { return pool_append(t, 0); }

static void build_places(Input *in)
{
    int locations = 2 + static_cast<int>(take(in) % (MAX_LOCATIONS - 1));
    int objects = static_cast<int>(take(in) % MAX_OBJECTS);
    grow_locations(locations - 1);
    for (int l = 0; l < locations; l++) {
        LocationRec *r = &world.locations[l];
        char name[16];
        snprintf(name, sizeof name, "Room %d", l);
        r->name = text(name);
        r->description = text(message_texts[take(in) % 4]);
        if (take(in) % 4 == 0) r->picture = text("missing.png");
        r->attributes = static_cast<int16_t>(take(in) & 1);
        for (int d = 0; d < EXIT_COUNT; d++)
            r->initial_exits[d] = take(in) % 3 ? 0 : operand(in, locations);
    }
    if (objects > 0) grow_objects(objects);
    for (int o = 1; o <= objects; o++) {
        ObjectRec *r = &world.objects[o];
        if (take(in) % 8 == 0) continue; /* a gap in the table */
        char name[16];
        snprintf(name, sizeof name, "thing %d", o);
        r->name = text(name);
        r->initial_place = operand(in, locations);
        r->attributes = static_cast<int16_t>(take(in) & 7);
        r->noun = static_cast<int16_t>(1 + take(in) % 8);
        if (take(in) & 1) r->examine = text(message_texts[take(in) % 4]);
    }
    int messages = static_cast<int>(take(in) % MAX_MESSAGES);
    if (messages > 0) grow_messages(messages);
    for (int m = 1; m <= messages; m++) world.messages[m] = text(message_texts[take(in) % 4]);
}

static void build_script(Input *in, ScriptList *list)
{
    int count = static_cast<int>(take(in) % MAX_LINES);
    if (count == 0
        || world_reserve(reinterpret_cast<void **>(&list->rows), &list->cap, count + 1,
                         sizeof(ScriptLine))
               != 0)
        return;
    int range = world.last_location > world.last_object ? world.last_location : world.last_object;
    for (int i = 0; i < count; i++) {
        ScriptLine *line = &list->rows[i];
        unsigned k = take(in);
        new_script_line(line, k >= 250 ? static_cast<char>(take(in)) : kinds[k % sizeof kinds]);
        int is_action = line->kind == KIND_DO;
        int is_condition = line->kind == KIND_IF || line->kind == KIND_OR || line->kind == KIND_AND
                           || line->kind == KIND_WHILE;
        if (!is_action && !is_condition) continue;
        int slots = static_cast<int>(take(in) % 4);
        for (int s = 0; s < slots; s++) {
            unsigned c = take(in);
            int code = is_action ? actions[c % sizeof actions] : conditions[c % sizeof conditions];
            line->op[s] = static_cast<int8_t>(is_condition && (c & 0x80) ? -code : code);
            line->arg1[s] = operand(in, range);
            line->arg2[s] = operand(in, range);
        }
    }
    list->count = static_cast<int16_t>(count);
}

int fuzz_world(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static int written = 0;
    if (!written) {
        fuzz_write_file("base.adv", reinterpret_cast<const uint8_t *>(base_source),
                        sizeof base_source - 1);
        written = 1;
    }
    fuzz_compile_clean("base.adv");
    snprintf(world.adventure_name, sizeof world.adventure_name, "world");

    Input in = {data, size, 0};
    build_places(&in);
    build_script(&in, &world.events);
    build_script(&in, &world.actions);
    fuzz_touch_world();

    static std::string keys;
    keys.clear();
    for (int k = 0; k < MAX_KEYS && in.at < in.size; k++)
        keys += key_pieces[take(&in) % (sizeof key_pieces / sizeof key_pieces[0])];
    fuzz_play_keys(keys.data(), keys.size());
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_world(data, size);
}
#endif
