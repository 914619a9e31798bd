// The text pool, the field splitter, the case-blind comparisons, the vocabulary
// lookups and the carried counter.
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fixture that starts each test from an empty world. The pool and the world are shared by all the
// tests here, so a test must add for itself the texts, words and slots it relies on.
struct WorldTest : ::testing::Test {
    void SetUp() override
    {
        // The pool is allocated once and kept for later tests; init_world only empties it. If the
        // allocation fails, the ASSERT ends SetUp and gtest skips the test's body.
        if (!pool) {
            ASSERT_EQ(pool_alloc(), 0);
        }
        init_world();
    }
};

TEST_F(WorldTest, PoolJoinsContinuationLines)
{
    TextRef hall = pool_append("The hall", 0);
    pool_append("is dark.", 1);
    pool_append("Exits:", 1);
    EXPECT_STREQ(text_of(hall), "The hall is dark. Exits:");

    // A final backslash suppresses the blank a join otherwise puts in, and stays in the text.
    TextRef broken = pool_append("Line\\", 0);
    pool_append("Next", 1);
    EXPECT_STREQ(text_of(broken), "Line\\Next");

    // A final 0xFF byte suppresses the blank too but is itself dropped: the text takes seven
    // letters and a NUL, which the pool_next check confirms.
    TextRef cut = pool_append("for\xff", 0);
    pool_append("ward", 1);
    EXPECT_STREQ(text_of(cut), "forward");
    EXPECT_EQ(pool_next, cut + strlen("forward") + 1);
}

TEST_F(WorldTest, ContinuationOfEmptyPoolIsNewText)
{
    // The 1 asks for a join, but with nothing to join to, the text starts at offset 1; offset 0
    // stands for failure.
    TextRef r = pool_append("first", 1);
    EXPECT_EQ(r, 1u);
    EXPECT_STREQ(text_of(r), "first");
}

TEST_F(WorldTest, PoolFillsExactlyAndRefusesOneByteMore)
{
    // Texts start at offset 1, so POOL_SIZE - 12 letters and their NUL bring pool_next to
    // POOL_SIZE - 10.
    std::string big(POOL_SIZE - 12, 'x'); /* leaves exactly 10 bytes */
    ASSERT_NE(pool_append(big.c_str(), 0), 0u);
    TextRef last = pool_append("123456789", 0); /* 9 bytes and the NUL end the pool */
    ASSERT_NE(last, 0u);
    EXPECT_EQ(pool_next, static_cast<uint32_t>(POOL_SIZE));

    init_world();
    ASSERT_NE(pool_append(big.c_str(), 0), 0u);
    EXPECT_EQ(pool_append("1234567890", 0), 0u);
    // This text's NUL sits at POOL_SIZE - 10, and a join overwrites it. Blank, nine digits and NUL
    // need 11 bytes where 10 remain; without the blank they would fit.
    TextRef prev = pool_append("", 0);
    ASSERT_NE(prev, 0u);
    EXPECT_EQ(pool_append("123456789", 1), 0u); /* a join that does not fit adds no blank */
    EXPECT_STREQ(text_of(prev), "");
}

TEST_F(WorldTest, NextFieldKeepsEmptyFields)
{
    char line[] = "#3,,x";
    char *cursor = line;
    EXPECT_STREQ(next_field(&cursor, ","), "#3");
    // An empty field gives "", so that only nullptr means the line is used up.
    EXPECT_STREQ(next_field(&cursor, ","), "");
    EXPECT_STREQ(next_field(&cursor, ","), "x");
    EXPECT_EQ(next_field(&cursor, ","), nullptr);
}

TEST_F(WorldTest, ComparisonsFoldOnlyAsciiLetters)
{
    EXPECT_EQ(compare_nocase("TAKE", "take"), 0);
    EXPECT_NE(compare_nocase("take", "tak"), 0);
    EXPECT_LT(compare_nocase("a", "b"), 0);
    // These bytes differ only in bit 0x20, as the two cases of an ASCII letter do, yet must stay
    // different.
    EXPECT_NE(compare_nocase("\xc0", "\xe0"), 0);
    EXPECT_EQ(compare_nocase_n("lanternXYZ", "lanternX", 8), 0);
    EXPECT_NE(compare_nocase_n("lanterns", "lantern", 8), 0);
}

TEST_F(WorldTest, LookupsMatchTheFirstEntryOverEightCharacters)
{
    append_word(&world.verbs, "take", 14);
    append_word(&world.verbs, "TAKE", 20);
    append_word(&world.verbs, "everything", 30);
    EXPECT_EQ(find_verb("TAKE"), 14);
    EXPECT_EQ(find_verb("t"), 0);
    EXPECT_EQ(find_verb("everything"), 30);
    // Only the first eight characters, "everythi", count; "everyth" below ends before the eighth
    // and so does not match.
    EXPECT_EQ(find_verb("everythingelse"), 30);
    EXPECT_EQ(find_verb("everyth"), 0);

    append_word(&world.nouns, "lantern", 5);
    EXPECT_EQ(find_noun("lanterns"), 0);
    append_word(&world.nouns, "lanterns", 6); /* added after the first lookup */
    EXPECT_EQ(find_noun("lanternsXYZ"), 6);

    append_word(&world.vars, "^foobar^", 0);
    append_word(&world.vars, "score", 0);
    // find_var answers with a position, not the number given to append_word: score was added with
    // 0 and gives 1. The first entry and an unknown name both give 0.
    EXPECT_EQ(find_var("Score"), 1);
    EXPECT_EQ(find_var("^foobar^"), 0);
    EXPECT_EQ(find_var("nosuch"), 0);
}

TEST_F(WorldTest, GrowthFillsSkippedSlots)
{
    ASSERT_EQ(grow_locations(5), 0);
    // Asking for less than is already there must not shrink the table.
    ASSERT_EQ(grow_locations(2), 0);
    EXPECT_EQ(world.last_location, 5);
    for (int i = 0; i <= 5; i++) {
        EXPECT_EQ(world.locations[i].name, 0u);
        EXPECT_EQ(world.locations[i].current_exits[9], UNCHANGED);
        EXPECT_EQ(world.locations[i].current_light, 1);
    }
    ASSERT_EQ(grow_objects(3), 0);
    EXPECT_EQ(world.objects[2].current_place, UNCHANGED);
}

TEST_F(WorldTest, CarriedCounterFollowsEffectivePlaces)
{
    grow_objects(3);
    world.objects[1].name = pool_append("lamp", 0);
    world.objects[1].initial_place = CARRIED;
    world.objects[2].name = pool_append("cloak", 0);
    world.objects[2].current_place = WORN;
    world.objects[3].current_place = CARRIED; /* no name: not an object */
    // The lamp counts through its initial place, as its current one is still UNCHANGED; the cloak
    // counts because WORN is carried too.
    EXPECT_EQ(recount_carried(), 2);
    EXPECT_EQ(uncount_carried(1), 1);
    EXPECT_EQ(count_carried(99), 1); /* no such object: no change */
    EXPECT_EQ(effective_place(-5), NOWHERE);
    EXPECT_EQ(effective_exit(0, 11), 0);
}

} // namespace
