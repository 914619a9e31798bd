// Saved games in process: the slot file's bytes, the round trip, adventures whose
// tables grew or shrank, every way a load or save can fail (the game and the
// earlier save must come through untouched), slot names and the quit question.
#include "../engine/engine_fixture.h"

#include "console/console.h"
#include "play/play.h"
#include "platform/headless/headless.h"
#include "support/support.h"
#include "textstream/panelog/panelog.h"
#include "textstream/textstream.h"

#include <gmock/gmock.h>


#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

/* Objects 1..8, variables 0..2 and locations 0..5 of the engine fixture: the
   sizes of the file it saves. */
const size_t fixture_save_size = 4 + 2 + 9 * 2 + 2 + 3 * 2 + 2 + 6 * 22 + 4;

struct SaveTest : EngineTest {
    TempDir tmp{"save"};
    fs::path dir;

    void SetUp() override
    {
        EngineTest::SetUp();
        world.sysmsgs[21] = pool_append("Save to?", 0);
        world.sysmsgs[22] = pool_append("Load from?", 0);
        world.sysmsgs[24] = pool_append("Really quit?", 0);
        world.sysmsgs[25] = pool_append("Save first?", 0);
        world.sysmsgs[29] = pool_append("No good.", 0);
        strcpy(world.adventure_name, "castle");
        ASSERT_TRUE(tmp.enter());
        dir = tmp.path;
        headless_exit_at_end(0);
        pane_log_on = 1;
    }

    void TearDown() override { pane_log_on = 0; }

    /* Runs one operation with the given keys and returns what the dialogue showed. */
    template <typename F>
    std::string with_keys(const char *keys, F op)
    {
        headless_set_keys(keys);
        ::testing::internal::CaptureStdout();
        op();
        stream_flush();
        return ::testing::internal::GetCapturedStdout();
    }

    void change_everything()
    {
        world.objects[5].current_place = CARRIED;
        world.objects[6].current_place = 3;
        world.vars.rows[1].value = -5;
        world.locations[4].current_exits[9] = 1;
        world.locations[2].current_light = 0;
        world.current_location = 4;
    }
};

#if !defined(__SANITIZE_ADDRESS__)
/* Lets this process have only `margin` bytes of address space beyond what it uses
   now, so that the next allocations fail; 0, or -1.  The address sanitizer needs
   room of its own, so its build skips the tests that use this. */
int limit_memory(rlim_t margin)
{
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    int read = fscanf(statm, "%ld", &pages);
    fclose(statm);
    if (read != 1) return -1;
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + margin;
    return setrlimit(RLIMIT_AS, &limit);
}

/* Runs `body` in a child whose memory is limited to `margin` bytes beyond what it
   uses now; the child must end by itself with status 0 (the status `body` returns),
   not by a signal. */
template <typename F>
void expect_clean_end_short_of_memory(rlim_t margin, F body)
{
    fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(limit_memory(margin) != 0 ? 3 : body());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

int i16(const std::vector<unsigned char> &b, size_t at)
{
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

TEST_F(SaveTest, FileLayout)
{
    world.objects[6].current_place = 4;
    world.vars.rows[2].value = -2;
    world.locations[5].current_exits[0] = 3;
    ASSERT_EQ(with_keys("7", [] { EXPECT_EQ(save_game(), 0); }).find("No good."), std::string::npos);
    std::vector<unsigned char> b = read_bytes("castle.sv7");
    ASSERT_EQ(b.size(), fixture_save_size);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "KQS2");
    EXPECT_EQ(i16(b, 4), 8);         /* last object */
    EXPECT_EQ(i16(b, 6), UNCHANGED); /* object 0 */
    EXPECT_EQ(i16(b, 6 + 2 * 6), 4); /* object 6 */
    EXPECT_EQ(i16(b, 24), 3);        /* variable count */
    EXPECT_EQ(i16(b, 26 + 2 * 2), -2);
    EXPECT_EQ(i16(b, 32), 5);                       /* last location */
    EXPECT_EQ(i16(b, 34 + 5 * 22), 3);              /* location 5, direction 1 */
    EXPECT_EQ(i16(b, 34 + 5 * 22 + 20), UNCHANGED); /* its light */
    EXPECT_EQ(i16(b, b.size() - 4), 2);             /* location */
    EXPECT_EQ(i16(b, b.size() - 2), 2);             /* carried count */
}

TEST_F(SaveTest, RoundTripRestoresEverythingPlayChanges)
{
    change_everything();
    with_keys("3", [] { save_game(); });
    const int carried = world.carried_count;
    std::vector<int16_t> places;
    for (int o = 0; o <= world.last_object; o++) places.push_back(world.objects[o].current_place);

    EngineTest::SetUp(); /* a fresh game of the same adventure */
    strcpy(world.adventure_name, "castle");
    world.sysmsgs[22] = pool_append("Load from?", 0);
    std::string shown = with_keys("x3", [] { EXPECT_EQ(load_game(), 0); });
    EXPECT_THAT(shown, HasSubstr("Load from?"));
    for (int o = 0; o <= world.last_object; o++)
        EXPECT_EQ(world.objects[o].current_place, places[o]) << o;
    EXPECT_EQ(world.vars.rows[1].value, -5);
    EXPECT_EQ(effective_exit(4, 10), 1);
    EXPECT_EQ(world.locations[2].current_light, 0);
    EXPECT_EQ(world.current_location, 4);
    EXPECT_EQ(world.carried_count, carried);
}

TEST_F(SaveTest, LoadRecountsTheCarriedObjects)
{
    with_keys("1", [] { save_game(); });
    std::vector<unsigned char> b = read_bytes("castle.sv1");
    b[b.size() - 2] = 99; /* a stored count that is wrong */
    write_file("castle.sv1", b);
    with_keys("1", [] { load_game(); });
    EXPECT_EQ(world.carried_count, 2);
}

TEST_F(SaveTest, TablesThatGrewOrShrank)
{
    /* Saved with objects 1..8; the adventure now has 11: 9 to 11 go back to
       their initial places.  Variables added since keep their values. */
    world.vars.rows[2].value = 4;
    with_keys("1", [] { save_game(); });
    ASSERT_EQ(grow_objects(11), 0);
    world.objects[10].name = pool_append("new", 0);
    world.objects[10].initial_place = 3;
    world.objects[10].current_place = CARRIED;
    ASSERT_EQ(append_word(&world.vars, "extra", 0), 0);
    world.vars.rows[3].value = 17;
    ASSERT_EQ(grow_locations(7), 0);
    world.locations[7].current_exits[0] = 5;
    world.vars.rows[2].value = 0;
    with_keys("1", [] { EXPECT_EQ(load_game(), 0); });
    EXPECT_EQ(world.objects[10].current_place, UNCHANGED);
    EXPECT_EQ(effective_place(10), 3);
    EXPECT_EQ(world.vars.rows[2].value, 4);
    EXPECT_EQ(world.vars.rows[3].value, 17);
    EXPECT_EQ(world.locations[7].current_exits[0], UNCHANGED);
    EXPECT_EQ(world.carried_count, 2);

    /* Saved with the larger tables, loaded into the fixture: the surplus is
       skipped and the rest of the file still lines up. */
    world.objects[10].current_place = 1;
    world.vars.rows[3].value = 9;
    world.locations[7].current_light = 0;
    world.locations[3].current_light = 6;
    world.current_location = 3;
    with_keys("2", [] { save_game(); });
    EngineTest::SetUp();
    strcpy(world.adventure_name, "castle");
    with_keys("2", [] { EXPECT_EQ(load_game(), 0); });
    EXPECT_EQ(world.vars.rows[2].value, 4);
    EXPECT_EQ(world.locations[3].current_light, 6);
    EXPECT_EQ(world.current_location, 3);
}

TEST_F(SaveTest, BadSlotFilesLeaveTheGameUnchanged)
{
    with_keys("1", [] { save_game(); });
    std::vector<unsigned char> good = read_bytes("castle.sv1");
    std::vector<std::vector<unsigned char>> bad;
    for (size_t n = 0; n < good.size(); n++) /* every shortened file */
        bad.push_back(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n)));
    std::vector<unsigned char> magic = good;
    magic[3] = '1';
    bad.push_back(magic);
    std::vector<unsigned char> negative = good;
    negative[4] = 0xFE; /* last object -2 */
    negative[5] = 0xFF;
    bad.push_back(negative);
    std::vector<unsigned char> huge = good;
    huge[24] = 0xFF; /* 32767 variables promised */
    huge[25] = 0x7F;
    bad.push_back(huge);

    change_everything();
    const int before_place = world.objects[6].current_place, before_value = world.vars.rows[1].value;
    for (size_t i = 0; i < bad.size(); i++) {
        write_file("castle.sv1", bad[i]);
        std::string shown = with_keys("1", [] { EXPECT_EQ(load_game(), -1); });
        EXPECT_THAT(shown, HasSubstr("No good.")) << i;
        EXPECT_EQ(world.objects[6].current_place, before_place) << i;
        EXPECT_EQ(world.vars.rows[1].value, before_value) << i;
        EXPECT_EQ(world.current_location, 4) << i;
    }

    std::vector<unsigned char> longer = good; /* trailing bytes are ignored */
    longer.insert(longer.end(), 10, 0xAB);
    write_file("castle.sv1", longer);
    EXPECT_THAT(with_keys("1", [] { EXPECT_EQ(load_game(), 0); }), Not(HasSubstr("No good.")));
    EXPECT_EQ(world.current_location, 2);
}

TEST_F(SaveTest, MissingFileAndEscape)
{
    EXPECT_THAT(with_keys("5", [] { EXPECT_EQ(load_game(), -1); }), HasSubstr("No good."));
    change_everything();
    EXPECT_THAT(with_keys("{Esc}", [] { EXPECT_EQ(load_game(), -1); }), Not(HasSubstr("No good.")));
    EXPECT_THAT(with_keys("{Esc}", [] { EXPECT_EQ(save_game(), -1); }), Not(HasSubstr("No good.")));
    EXPECT_FALSE(fs::exists("castle.sv1"));
    EXPECT_EQ(world.current_location, 4);
}

TEST_F(SaveTest, FailedSaveKeepsTheEarlierOne)
{
    with_keys("1", [] { save_game(); });
    std::vector<unsigned char> earlier = read_bytes("castle.sv1");
    change_everything();
    chmod("castle.sv1", 0444); /* a read-only slot is not replaced */
    EXPECT_THAT(with_keys("1", [] { EXPECT_EQ(save_game(), -1); }), HasSubstr("No good."));
    EXPECT_EQ(read_bytes("castle.sv1"), earlier);

    fs::create_directory("castle.sv2"); /* the slot cannot be replaced */
    EXPECT_THAT(with_keys("2", [] { EXPECT_EQ(save_game(), -1); }), HasSubstr("No good."));
    for (const auto &e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().rfind("castle.sv2.", 0), std::string::npos) << e.path();

    strcpy(world.adventure_name, "nowhere/castle");
    EXPECT_THAT(with_keys("3", [] { EXPECT_EQ(save_game(), -1); }), HasSubstr("No good."));
}

/* Eight characters of the adventure's own name; a folder given with the name is
   kept whole, so adventures side by side in one folder never share a slot. */
TEST_F(SaveTest, SlotNamesUseEightCharactersOfTheOwnName)
{
    fs::create_directories("games/long folder name");
    const char *names[][2] = {
        {"adventure", "adventur.sv1"},
        {"chronicle2", "chronicl.sv1"},
        {"cave", "cave.sv1"},
        {"games/castle", "games/castle.sv1"},
        {"games/cave", "games/cave.sv1"},
        {"games/long folder name/adventure", "games/long folder name/adventur.sv1"},
        {"./chronicle1", "./chronicl.sv1"},
    };
    for (auto &n : names) {
        strcpy(world.adventure_name, n[0]);
        with_keys("1", [] { save_game(); });
        EXPECT_TRUE(fs::exists(n[1])) << n[0];
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("games"), fs::directory_iterator()), 3);
    /* Each loads its own game: the castle's save is not the cave's. */
    strcpy(world.adventure_name, "games/castle");
    world.current_location = 4;
    with_keys("2", [] { save_game(); });
    strcpy(world.adventure_name, "games/cave");
    world.current_location = 2;
    with_keys("2", [] { save_game(); });
    strcpy(world.adventure_name, "games/castle");
    with_keys("2", [] { EXPECT_EQ(load_game(), 0); });
    EXPECT_EQ(world.current_location, 4);
}

TEST_F(SaveTest, QuitQuestions)
{
    std::string shown = with_keys("n", [] { EXPECT_EQ(confirm_quit(), 0); });
    EXPECT_THAT(shown, HasSubstr("Really quit?"));
    EXPECT_THAT(shown, Not(HasSubstr("Save first?")));
    EXPECT_EQ(with_keys("yn", [] { EXPECT_EQ(confirm_quit(), 1); }).find("Save to?"), std::string::npos);
    with_keys("yy{Esc}", [] { EXPECT_EQ(confirm_quit(), 1); });
    EXPECT_TRUE(fs::is_empty(dir));
    with_keys("yy4", [] { EXPECT_EQ(confirm_quit(), 1); });
    EXPECT_TRUE(fs::exists("castle.sv4"));
}

/* Under an address-space limit that leaves no room for a new mapping, a restore
   and a save still work or fail with the message: the game never aborts.  The
   limit is set in a child process, which reports how it went in its status. */
TEST_F(SaveTest, NoAbortWhenMemoryRunsShort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs address space of its own";
#else
    change_everything();
    with_keys("2", [] { EXPECT_EQ(save_game(), 0); });
    world.vars.rows[1].value = 0;
    world.current_location = 1;
    expect_clean_end_short_of_memory(65536, [] {
        headless_set_keys("22");
        if (load_game() != 0 || world.vars.rows[1].value != -5 || world.current_location != 4) return 1;
        save_game();
        return 0;
    });
#endif
}

/* The undo store grows with checked allocations: when memory runs out it forgets
   what it kept instead of ending the program, and the last command can still be
   taken back. */
TEST_F(SaveTest, UndoStoreSurvivesMemoryRunningShort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs address space of its own";
#else
    char name[16];
    for (int v = 3; v < 20000; v++) {
        snprintf(name, sizeof name, "v%d", v);
        ASSERT_EQ(append_word(&world.vars, name, 0), 0);
    }
    undo_clear();
    expect_clean_end_short_of_memory(1 << 20, [] {
        /* Every variable changes each turn, so each level keeps a whole 40 KB record. */
        for (int turn = 1; turn <= UNDO_LEVELS; turn++) {
            for (int v = 0; v < world.vars.count; v++)
                world.vars.rows[v].value = static_cast<int16_t>(turn);
            undo_push();
        }
        if (undo_levels() < 1 || undo_levels() >= UNDO_LEVELS) return 1;
        world.vars.rows[7].value = 0;
        if (undo_pop() != 0 || world.vars.rows[7].value != UNDO_LEVELS) return 2;
        return 0;
    });
#endif
}

} // namespace
