// The game kept going between runs where the backend keeps it: the resume file
// holds the state of play and undo's records, and a later run takes both up.
#include "../engine/engine_fixture.h"

#include "platform/platform.h"
#include "play/play.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

/* This test program's backend keeps the game only while a test asks it to: the
   other tests of the program see the default, a backend that keeps nothing. */
static int keeps_play = 0;
extern "C" int plat_keeps_play(const char *) { return keeps_play; }

namespace {

struct ResumeTest : EngineTest {
    TempDir tmp{"resume"};

    void SetUp() override
    {
        EngineTest::SetUp();
        strcpy(world.adventure_name, "lighthouse");
        ASSERT_TRUE(tmp.enter());
        keeps_play = 1;
    }
    void TearDown() override { keeps_play = 0; }

    /* Three commands' worth of play: variable 1 goes 1, 2, 3 with the state before
       each kept by undo, and the game is kept before the next command line. */
    void play_three(void)
    {
        undo_clear();
        for (int v = 1; v <= 3; v++) {
            undo_push();
            world.vars.rows[1].value = static_cast<int16_t>(v);
            world.current_location = static_cast<int16_t>(v);
        }
        resume_keep();
    }
};

TEST_F(ResumeTest, ALaterRunTakesUpTheStateAndEveryUndo)
{
    world.vars.rows[1].value = 0;
    play_three();
    std::vector<unsigned char> b = read_bytes("lighthou.resume");
    ASSERT_EQ(b.size(), 10 + 4 * state_size());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "KQR1");
    EXPECT_EQ(b[4] | b[5] << 8, static_cast<int>(state_size()));
    EXPECT_EQ(b[8] | b[9] << 8, 4);

    EngineTest::SetUp(); /* the next run: a fresh world, nothing to undo */
    strcpy(world.adventure_name, "lighthouse");
    ASSERT_EQ(resume_load(), 0);
    EXPECT_EQ(world.vars.rows[1].value, 3);
    EXPECT_EQ(world.current_location, 3);
    ASSERT_EQ(undo_levels(), 3);
    for (int v = 2; v >= 0; v--) {
        ASSERT_EQ(undo_pop(), 0);
        EXPECT_EQ(world.vars.rows[1].value, v);
    }
    EXPECT_EQ(undo_levels(), 0);

    resume_forget();
    EXPECT_FALSE(std::filesystem::exists("lighthou.resume"));
}

TEST_F(ResumeTest, ABadFileLeavesTheGameAsItIs)
{
    play_three();
    const std::vector<unsigned char> good = read_bytes("lighthou.resume");
    auto with = [&](size_t at, std::initializer_list<unsigned char> bytes) {
        std::vector<unsigned char> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    const std::vector<std::vector<unsigned char>> bad = {
        with(0, {'K', 'Q', 'S', '2'}),                              /* not a resume file */
        with(8, {0, 0}),                                            /* no record */
        with(8, {5, 0}),                                            /* more records than bytes */
        with(4, {0xff, 0xff, 0xff, 0x7f}),                          /* a record larger than the file */
        with(4, {0, 0, 0, 0}),                                      /* records of no size */
        std::vector<unsigned char>(good.begin(), good.begin() + 9), /* cut short */
        {},
    };
    for (size_t i = 0; i < bad.size(); i++) {
        EngineTest::SetUp();
        undo_clear();
        strcpy(world.adventure_name, "lighthouse");
        world.vars.rows[1].value = 42;
        FILE *f = fopen("lighthou.resume", "wb");
        ASSERT_NE(f, nullptr);
        if (!bad[i].empty()) fwrite(bad[i].data(), 1, bad[i].size(), f);
        fclose(f);
        EXPECT_EQ(resume_load(), -1) << i;
        EXPECT_EQ(world.vars.rows[1].value, 42) << i;
        EXPECT_EQ(undo_levels(), 0) << i;
    }
}

TEST_F(ResumeTest, ABackendThatKeepsNothingWritesAndReadsNothing)
{
    play_three();
    keeps_play = 0;
    world.vars.rows[1].value = 9;
    resume_keep();
    EXPECT_EQ(resume_load(), -1);
    EXPECT_EQ(world.vars.rows[1].value, 9);
    resume_forget();
    EXPECT_TRUE(std::filesystem::exists("lighthou.resume"));
}

} // namespace
