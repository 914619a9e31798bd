// Implementation of the compiled-file test helpers.
#include "helpers.h"

#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

// Supplies the compiled-file tests with raw bytes, a known world and checks on the world after a
// load. The integer helpers work low byte first, appending to a string or reading at an offset.
// fresh_world resets the global world and pool that all the other world helpers share, and
// build_sample_world begins with it, so whatever was loaded before is lost. The two checking
// functions only read that state and expect the pool to be allocated. Reading a gzip file that
// cannot be opened gives an empty string, so callers should check the size.
std::string read_gzip(const std::string &path)
{
    std::string out;
    gzFile g = gzopen(path.c_str(), "rb");
    if (!g) return out;
    char buf[4096];
    int n;
    while ((n = gzread(g, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    gzclose(g);
    return out;
}

void write_gzip(const std::string &path, const std::string &bytes)
{
    gzFile g = gzopen(path.c_str(), "wb");
    // A failed ASSERT only leaves this function; the calling test runs on.
    ASSERT_NE(g, nullptr);
    if (!bytes.empty()) gzwrite(g, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(g);
}

void add_i16(std::string &s, int v)
{
    // Negative values come out in two's complement: -300 is 0xfed4 and is stored as d4 fe.
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

void add_u32(std::string &s, unsigned v)
{
    for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

int i16_at(const std::string &s, size_t at)
{
    // The unsigned char casts stop a byte such as d4 from spreading its sign over the high byte;
    // the outer cast then turns 0xfed4 back into -300. Both bytes must exist in s.
    return static_cast<int16_t>(static_cast<unsigned char>(s[at])
                                | (static_cast<unsigned char>(s[at + 1]) << 8));
}

unsigned u32_at(const std::string &s, size_t at)
{
    unsigned v = 0;
    for (int i = 0; i < 4; i++)
        v |= static_cast<unsigned>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

void fresh_world()
{
    // The pool is allocated once and reused by later calls; init_world only clears it.
    if (!pool) {
        ASSERT_EQ(pool_alloc(), 0);
    }
    init_world();
}

// Appends one script line from a flat list of code, first argument, second argument. The list
// length must be a multiple of three, because the iterator steps by three until it equals the end,
// and at most SCRIPT_SLOTS groups fit. Slots not given stay blank.
static ScriptLine *line(ScriptList *list, char kind, std::initializer_list<int> slots)
{
    ScriptLine *l = append_script_line(list, kind);
    int i = 0;
    for (auto it = slots.begin(); it != slots.end(); it += 3, i++) {
        l->op[i] = static_cast<int8_t>(it[0]);
        l->arg1[i] = static_cast<int16_t>(it[1]);
        l->arg2[i] = static_cast<int16_t>(it[2]);
    }
    return l;
}

void build_sample_world()
{
    fresh_world();
    grow_locations(2);
    world.locations[0].name = pool_append("Darkness", 0);
    LocationRec *hall = &world.locations[1];
    hall->name = pool_append("Hall", 0);
    hall->picture = pool_append("hall.png", 0);
    hall->attributes = 1;
    hall->initial_exits[0] = 2;
    // Needs both bytes and a sign, so a reader that loses either shows up.
    hall->initial_exits[9] = -300;
    hall->description = pool_append("A big hall.", 0);
    // Join mode extends the text stored last, so this must directly follow the description. The
    // terminator after "hall." becomes a blank, and the description's reference now covers "A big
    // hall. Very big."
    pool_append("Very big.", 1);
    world.locations[2].name = pool_append("Garden", 0);
    world.locations[2].initial_exits[1] = 1;
    world.directions[0] = pool_append("north", 0);
    world.directions[9] = pool_append("out", 0);
    grow_shows(1);
    world.shows[1].text = pool_append("Welcome", 0);
    world.shows[1].picture = pool_append("", 0);
    world.sysmsgs[1] = pool_append("What?", 0);
    world.sysmsgs[31] = pool_append("Last.", 0);
    grow_objects(2);
    ObjectRec *lamp = &world.objects[1];
    lamp->name = pool_append("lamp", 0);
    lamp->initial_place = 1;
    // OBJECT_TAKEABLE plus OBJECT_LIGHT.
    lamp->attributes = 5;
    lamp->noun = 1;
    lamp->examine = pool_append("A brass lamp.", 0);
    world.objects[2].name = pool_append("coin", 0); /* no examine text */
    world.objects[2].initial_place = CARRIED;
    world.objects[2].noun = 2;
    append_word(&world.verbs, "take", 4);
    append_word(&world.verbs, "get", 4);
    append_word(&world.verbs, "examine", 5);
    append_word(&world.nouns, "lamp", 1);
    // Longer than the 8 characters a word row keeps, so it is stored cut.
    append_word(&world.nouns, "everything", 2);
    // Exactly 8 characters, so the stored name has no terminator.
    append_word(&world.vars, "^foobar^", 0);
    append_word(&world.vars, "score", 7);
    // A negated code means "not": at location 1 and not carrying object 2.
    line(&world.events, KIND_IF, {COND_AT, 1, 0, -COND_CARRIED, 2, 0});
    line(&world.events, KIND_DO, {ACT_MESSAGE, 3, 0, ACT_ADD, 1, -5});
    line(&world.actions, KIND_FBEGIN, {});
    line(&world.actions, KIND_END, {});
    Settings *s = &world.settings;
    strcpy(s->title, "The Test");
    strcpy(s->prompt, "What now?");
    strcpy(s->image_path, "pics/");
    strcpy(s->status_line, "Score %score%");
    s->start_location = 2;
    s->max_items = 3;
    s->yes_key = 's';
    s->no_key = 'x';
    s->show_exits = 0;
    s->bg_colour = 1;
    s->fg_colour = 14;
}

bool world_is_empty()
{
    if (world.last_location != -1 || world.last_object != -1 || world.last_show != -1
        || world.last_message != -1 || world.verbs.count || world.nouns.count || world.vars.count
        || world.events.count || world.actions.count || pool_next != 1)
        return false;
    for (int i = 0; i < SYSMSG_COUNT; i++)
        if (world.sysmsgs[i]) return false;
    static const char zeros[POOL_SIZE] = {};
    if (memcmp(pool, zeros, POOL_SIZE) != 0) return false;
    // The prompt tells init_world's result from that of free_world alone, which leaves the prompt
    // zeroed.
    return strcmp(world.settings.prompt, ">") == 0 && world.settings.title[0] == 0;
}

// Besides lying below pool_next, a reference must reach a NUL before pool_next, or reading its
// text would run past the loaded part. The range test comes first so that the length given to
// memchr cannot wrap.
static bool inside(TextRef r) { return r == 0 || (r < pool_next && memchr(pool + r, 0, pool_next - r)); }

bool refs_are_sound()
{
    for (TextRef r : world.directions)
        if (!inside(r)) return false;
    for (TextRef r : world.sysmsgs)
        if (!inside(r)) return false;
    // Last indexes of -1 skip these loops, so an empty world passes. Words and script lines hold
    // no text references and need no visit.
    for (int i = 0; i <= world.last_message; i++)
        if (!inside(world.messages[i])) return false;
    for (int i = 0; i <= world.last_location; i++) {
        const LocationRec &l = world.locations[i];
        if (!inside(l.name) || !inside(l.picture) || !inside(l.description)) return false;
    }
    for (int i = 0; i <= world.last_show; i++)
        if (!inside(world.shows[i].text) || !inside(world.shows[i].picture)) return false;
    for (int i = 0; i <= world.last_object; i++)
        if (!inside(world.objects[i].name) || !inside(world.objects[i].examine)) return false;
    return true;
}
