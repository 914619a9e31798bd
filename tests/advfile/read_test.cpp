// Reading compiled files back: round trips of worlds built in code, files of the
// older versions built by hand (plain and gzipped), and the magic refusals.
#include "helpers.h"

#include "advfile/advfile.h"
#include "compiler/compiler.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

/* A deep copy of the world and the pool, compared field by field. */
struct Snapshot {
    // Only the counts and the fields held in World itself are compared from this copy; the rows
    // come from the vectors below.
    World w;
    std::vector<LocationRec> locations;
    std::vector<ObjectRec> objects;
    std::vector<ShowRec> shows;
    std::vector<TextRef> messages;
    std::vector<WordRec> verbs, nouns, vars;
    std::vector<ScriptLine> events, actions;
    std::string pool_bytes;
};

// Copies n rows. An empty table gives n = 0, from a last index of -1 plus one, and then p is not
// read at all.
template <typename T>
std::vector<T> copy_of(const T *p, int n)
{
    return n > 0 ? std::vector<T>(p, p + n) : std::vector<T>();
}

Snapshot take_snapshot()
{
    Snapshot s;
    s.w = world;
    // The last_ members are highest indexes and need the + 1; the count members further down are
    // used as they are.
    s.locations = copy_of(world.locations, world.last_location + 1);
    s.objects = copy_of(world.objects, world.last_object + 1);
    s.shows = copy_of(world.shows, world.last_show + 1);
    s.messages = copy_of(world.messages, world.last_message + 1);
    s.verbs = copy_of(world.verbs.rows, world.verbs.count);
    s.nouns = copy_of(world.nouns.rows, world.nouns.count);
    s.vars = copy_of(world.vars.rows, world.vars.count);
    s.events = copy_of(world.events.rows, world.events.count);
    s.actions = copy_of(world.actions.rows, world.actions.count);
    // Takes all POOL_SIZE bytes, not just those below pool_next, so the later comparison covers
    // the unused tail as well.
    s.pool_bytes.assign(pool, POOL_SIZE);
    return s;
}

// Compares one field byte for byte, including what follows a terminator inside a character array,
// but no padding between fields. The message prints i, so a variable of that name must be in scope
// wherever the macro is used.
#define FIELDS_EQ(a, b, f) EXPECT_EQ(0, memcmp(&(a).f, &(b).f, sizeof(a).f)) << #f << " of " << i

// The sizes are asserted first: a mismatch returns from here before a loop bounded by the saved
// sizes could run past a shorter live table.
void expect_world_equals(const Snapshot &s)
{
    const World &w = s.w;
    ASSERT_EQ(world.last_location, w.last_location);
    ASSERT_EQ(world.last_object, w.last_object);
    ASSERT_EQ(world.last_show, w.last_show);
    ASSERT_EQ(world.last_message, w.last_message);
    ASSERT_EQ(world.verbs.count, w.verbs.count);
    ASSERT_EQ(world.nouns.count, w.nouns.count);
    ASSERT_EQ(world.vars.count, w.vars.count);
    ASSERT_EQ(world.events.count, w.events.count);
    ASSERT_EQ(world.actions.count, w.actions.count);
    for (int i = 0; i <= w.last_location; i++) {
        FIELDS_EQ(world.locations[i], s.locations[i], name);
        FIELDS_EQ(world.locations[i], s.locations[i], picture);
        FIELDS_EQ(world.locations[i], s.locations[i], attributes);
        FIELDS_EQ(world.locations[i], s.locations[i], initial_exits);
        FIELDS_EQ(world.locations[i], s.locations[i], current_exits);
        FIELDS_EQ(world.locations[i], s.locations[i], current_light);
        FIELDS_EQ(world.locations[i], s.locations[i], description);
    }
    for (int i = 0; i <= w.last_object; i++) {
        FIELDS_EQ(world.objects[i], s.objects[i], name);
        FIELDS_EQ(world.objects[i], s.objects[i], initial_place);
        FIELDS_EQ(world.objects[i], s.objects[i], attributes);
        FIELDS_EQ(world.objects[i], s.objects[i], noun);
        FIELDS_EQ(world.objects[i], s.objects[i], examine);
        FIELDS_EQ(world.objects[i], s.objects[i], current_place);
    }
    for (int i = 0; i <= w.last_show; i++) {
        FIELDS_EQ(world.shows[i], s.shows[i], text);
        FIELDS_EQ(world.shows[i], s.shows[i], picture);
    }
    for (int i = 0; i <= w.last_message; i++) EXPECT_EQ(world.messages[i], s.messages[i]);
    // The live tables and their saved copies are paired by position, so both arrays must keep the
    // same order.
    const WordRec *tables[] = {world.verbs.rows, world.nouns.rows, world.vars.rows};
    const std::vector<WordRec> *saved[] = {&s.verbs, &s.nouns, &s.vars};
    for (int t = 0; t < 3; t++)
        for (size_t i = 0; i < saved[t]->size(); i++) {
            FIELDS_EQ(tables[t][i], (*saved[t])[i], name);
            FIELDS_EQ(tables[t][i], (*saved[t])[i], value);
        }
    const ScriptLine *lists[] = {world.events.rows, world.actions.rows};
    const std::vector<ScriptLine> *lines[] = {&s.events, &s.actions};
    for (int t = 0; t < 2; t++)
        for (size_t i = 0; i < lines[t]->size(); i++) {
            FIELDS_EQ(lists[t][i], (*lines[t])[i], kind);
            FIELDS_EQ(lists[t][i], (*lines[t])[i], op);
            FIELDS_EQ(lists[t][i], (*lines[t])[i], arg1);
            FIELDS_EQ(lists[t][i], (*lines[t])[i], arg2);
        }
    // Needed only because FIELDS_EQ prints i; these fields belong to no row.
    int i = 0;
    FIELDS_EQ(world, w, sysmsgs);
    FIELDS_EQ(world, w, directions);
    FIELDS_EQ(world.settings, w.settings, title);
    FIELDS_EQ(world.settings, w.settings, start_location);
    FIELDS_EQ(world.settings, w.settings, max_items);
    FIELDS_EQ(world.settings, w.settings, yes_key);
    FIELDS_EQ(world.settings, w.settings, no_key);
    FIELDS_EQ(world.settings, w.settings, prompt);
    FIELDS_EQ(world.settings, w.settings, show_exits);
    FIELDS_EQ(world.settings, w.settings, image_path);
    FIELDS_EQ(world.settings, w.settings, status_line);
    FIELDS_EQ(world.settings, w.settings, bg_colour);
    FIELDS_EQ(world.settings, w.settings, fg_colour);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole pools.
    EXPECT_TRUE(s.pool_bytes == std::string(pool, POOL_SIZE));
}

struct ReadTest : ::testing::Test {
    // Members are initialised in the order they are declared, and path is built from dir, so dir
    // has to stay first.
    TempDir dir{"advfile"};
    std::string path = dir.file("a.kqm");

    // Saves the world, writes it, clears it and reads it back, so whatever matches afterwards came
    // from the file. A failed ASSERT leaves only this method; the calling test goes on.
    void round_trip()
    {
        Snapshot s = take_snapshot();
        // The snapshot does not hold pool_next, so it is kept separately.
        uint32_t next = pool_next;
        ASSERT_EQ(write_compiled_file(path.c_str()), 0);
        fresh_world();
        ASSERT_EQ(read_compiled_file(path.c_str()), 0);
        EXPECT_EQ(pool_next, next);
        expect_world_equals(s);
    }
};

TEST_F(ReadTest, RoundTripOfSampleWorld)
{
    build_sample_world();
    round_trip();
    EXPECT_EQ(world.objects[2].examine, 0u);
    EXPECT_STREQ(text_of(world.locations[1].description), "A big hall. Very big.");
    // Names keep eight characters, so the long word is found through the stored "everythi", whose
    // value is 2.
    EXPECT_EQ(find_noun("everythingelse"), 2);
    EXPECT_EQ(find_var("score"), 1);
}

TEST_F(ReadTest, RoundTripOfFullPoolAndLargestTables)
{
    fresh_world();
    // A fresh pool already uses one byte. This text adds POOL_SIZE - 3 characters and a
    // terminator, which leaves exactly one byte free; the empty string below takes it with its own
    // terminator.
    std::string big(POOL_SIZE - 2 - 1, 'x');
    ASSERT_NE(pool_append(big.c_str(), 0), 0u);
    ASSERT_EQ(pool_next, static_cast<uint32_t>(POOL_SIZE - 1));
    ASSERT_NE(pool_append("", 0), 0u);
    ASSERT_EQ(pool_next, static_cast<uint32_t>(POOL_SIZE));
    // The file stores the last index as a signed two-byte number, and 32767 is the largest it can
    // hold.
    ASSERT_EQ(grow_shows(32767), 0);
    // The highest offset in the pool, where the empty string was just placed.
    world.shows[32767].picture = POOL_SIZE - 1;
    ASSERT_EQ(grow_locations(32766), 0);
    // Every entry has the same name: appending accepts duplicates, and the values tell the rows
    // apart.
    for (int i = 0; i < MAX_ENTRIES; i++)
        ASSERT_EQ(append_word(&world.nouns, "w", static_cast<int16_t>(i)), 0);
    for (int i = 0; i < MAX_ENTRIES; i++)
        ASSERT_NE(append_script_line(&world.actions, KIND_DO), nullptr);
    round_trip();
}

/* Compiles a source the way start-up does, from its own folder so that its
   include lines resolve; the reader's result. */
int compile_source(const std::string &folder, const std::string &name)
{
    // Both the world and the compiler's state are reset, so a second source compiled in the same
    // test starts without the first one's remains.
    fresh_world();
    reset_compiler_state();
    std::filesystem::path back = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back below before
    // returning.
    std::filesystem::current_path(folder);
    // Stays -9 when the source cannot be opened, which fails a check for 0 as well as one for at
    // least 0.
    int result = -9;
    if (FILE *f = fopen(name.c_str(), "r")) {
        result = read_source(f, name.c_str());
        fclose(f);
    }
    std::filesystem::current_path(back);
    return result;
}

TEST_F(ReadTest, RoundTripOfCompiledSources)
{
    ASSERT_EQ(compile_source(KQM_SOURCE_DIR "/examples/first", "first.adv"), 0);
    EXPECT_GT(world.last_location, 0);
    EXPECT_GT(world.actions.count, 0);
    round_trip();
    // From here on the world is the one read back, not the one the compiler built.
    EXPECT_EQ(world.locations[1].current_light, 1);
    EXPECT_EQ(find_verb("polish"), 30);

    // The demo is optional: without it the test still passes on the first example alone. Its
    // compile result may also be above 0.
    if (std::filesystem::exists(KQM_SOURCE_DIR "/examples/demo/demo.adv")) {
        ASSERT_GE(compile_source(KQM_SOURCE_DIR "/examples/demo", "demo.adv"), 0);
        round_trip();
    }
}

/* Writes a small world in an older format: two locations, one message, the
   given event and action kinds, settings without the two titles. */
std::string old_file(const std::string &magic, const std::string &events, const std::string &actions)
{
    std::string f = magic;
    // A last index of 1 gives two locations. Each is a four-byte name reference and 52 zero bytes,
    // 56 in all; only location 1 has a name, at pool offset 1.
    add_i16(f, 1);
    for (int l = 0; l < 2; l++) {
        add_u32(f, l == 1 ? 1 : 0);
        f += std::string(52, '\0');
    }
    f += std::string(40, '\0');
    add_i16(f, -1); /* shows */
    add_i16(f, 1);
    add_u32(f, 0);
    add_u32(f, 6); /* message 1: "Hello" */
    f += std::string(128, '\0');
    add_i16(f, -1); /* objects */
    add_i16(f, 0);
    add_i16(f, 0);
    for (const std::string *list : {&events, &actions}) {
        add_i16(f, static_cast<int>(list->size()));
        // Runs one step past the end to add the zero spare record, but writes nothing for an empty
        // list. "cc}c" gives a count of 4 and five records, 410 bytes.
        for (size_t i = 0; i <= list->size() && !list->empty(); i++) {
            std::string rec(82, '\0');
            rec[0] = i < list->size() ? (*list)[i] : 0;
            f += rec;
        }
    }
    add_i16(f, 0); /* vars */
    // Five numbers, two keys, 16 bytes of prompt and 32 of image path make 10 + 2 + 16 + 32 = 60
    // bytes; the pool size follows directly because the titles are left out.
    add_i16(f, 4);
    add_i16(f, 7);
    add_i16(f, 1);
    add_i16(f, 2);
    add_i16(f, 3);
    f += "jn";
    f += std::string("?\0", 2) + std::string(14, '\0');
    f += std::string("img/\0", 5) + std::string(27, '\0');
    // The length is given because the text holds zero bytes: 1 + 5 + 6 = 12, with "Room" at offset
    // 1 and "Hello" at 6, as referenced above.
    std::string p("\0Room\0Hello\0", 12);
    add_u32(f, static_cast<unsigned>(p.size()));
    return f + p;
}

std::string kinds(const ScriptLine *lines, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) s += lines[i].kind;
    return s;
}

TEST_F(ReadTest, OlderVersionsConvertTheirScripts)
{
    // Each case gives the kinds written and the kinds expected after reading. In all three
    // versions '{' becomes '/'. In KQB2 a 'c' directly after another 'c' also becomes '|', so
    // "ccoccc{" reads as "c|oc||/", while KQBv22 keeps "cc".
    struct Case {
        const char *magic;
        bool gzipped;
        const char *events, *actions;
        const char *events_read, *actions_read;
    } cases[] = {
        {"KQB2", false, "ccoccc{", "cc}c", "c|oc||/", "c|}c"},
        {"KQB2", true, "c", "cc", "c", "c|"}, /* runs do not cross lists */
        {"KQBv22", false, "cc{+", "{}", "cc/+", "/}"},
        {"KQBv21", true, "{", "", "/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.magic) + (c.gzipped ? " gzipped" : " plain"));
        // KQB2 is a four-byte magic, so its tables start at byte 4 instead of 6; the rest of the
        // layout is the same.
        std::string f = old_file(c.magic, c.events, c.actions);
        if (c.gzipped)
            write_gzip(path, f);
        else
            write_file(path, f);
        fresh_world();
        ASSERT_EQ(read_compiled_file(path.c_str()), 0);
        EXPECT_EQ(kinds(world.events.rows, world.events.count), c.events_read);
        EXPECT_EQ(kinds(world.actions.rows, world.actions.count), c.actions_read);
        EXPECT_STREQ(text_of(world.locations[1].name), "Room");
        EXPECT_STREQ(text_of(world.messages[1]), "Hello");
        // The older layout has no titles, so both must come out as empty strings.
        EXPECT_EQ(world.settings.title[0], '\0');
        EXPECT_EQ(world.settings.status_line[0], '\0');
        EXPECT_STREQ(world.settings.prompt, "?");
        EXPECT_STREQ(world.settings.image_path, "img/");
        EXPECT_EQ(world.settings.fg_colour, 3);
        EXPECT_EQ(world.settings.yes_key, 'j');
        // Equals the pool size stored in the file, so the next text would be appended right after
        // "Hello".
        EXPECT_EQ(pool_next, 12u);
    }
}

TEST_F(ReadTest, MagicDecidesWhatIsRead)
{
    build_sample_world();
    ASSERT_EQ(write_compiled_file(path.c_str()), 0);
    // The unpacked bytes serve as the base: the cases swap the first six and keep the rest, so the
    // magic alone decides the result.
    std::string good = read_gzip(path);
    // A refused magic gives -2, also when the file ends before the version digits. The literal
    // with the zero byte is split because "\03" would be read as a single octal escape.
    struct Case {
        std::string bytes;
        int result;
    } cases[] = {
        {"", -2},
        {"KQB", -2},
        {"KQBx23" + good.substr(6), -2},
        {std::string("KQBv\0"
                     "3",
                     6)
             + good.substr(6),
         -2},
        {"KQBv", -2},
        {"KQBv99" + good.substr(6), 0}, /* any later version reads as 2.3 */
        {good, 0},                      /* not compressed */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 6));
        // Replaces the compressed file with plain bytes, so each case is read uncompressed.
        write_file(path, c.bytes);
        fresh_world();
        EXPECT_EQ(read_compiled_file(path.c_str()), c.result);
        if (c.result == 0) {
            EXPECT_STREQ(world.settings.title, "The Test");
        }
    }
    // A file that is not there gives -1, distinct from the -2 for a wrong magic.
    EXPECT_EQ(read_compiled_file(dir.file("missing.kqm").c_str()), -1);
}

} // namespace
