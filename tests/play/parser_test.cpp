// The command parser: case, skipped words, apostrophes, the order of verb and
// nouns, the 8 significant characters and lines that hold nothing known.
#include "play/play.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ParserTest : ::testing::Test {
    void SetUp() override
    {
        if (!pool) {
            ASSERT_EQ(pool_alloc(), 0);
        }
        init_world();
        append_word(&world.verbs, "take", 14);
        append_word(&world.verbs, "get", 14);
        append_word(&world.verbs, "put", 30);
        append_word(&world.verbs, "light", 40);
        append_word(&world.nouns, "lamp", 5);
        append_word(&world.nouns, "light", 6);
        append_word(&world.nouns, "coin", 7);
        append_word(&world.nouns, "slot", 8);
        append_word(&world.nouns, "ascia", 9);
        append_word(&world.nouns, "lanterns", 10);
        append_word(&world.nouns, "key", 11);
        append_word(&world.nouns, "box", 12);
    }
};

struct ParseCase {
    const char *line;
    int count, verb, noun, noun2, noun3;
};

TEST_F(ParserTest, Table)
{
    const ParseCase cases[] = {
        { "take lamp", 2, 14, 5, 0, 0 },
        { "TAKE Lamp", 2, 14, 5, 0, 0 },
        { "please take the old lamp", 2, 14, 5, 0, 0 },
        { "lamp take", 1, 14, 0, 0, 0 },
        { "light light", 2, 40, 6, 0, 0 },
        { "take l'ascia", 2, 14, 9, 0, 0 },
        { "  get ''lamp''  ", 2, 14, 5, 0, 0 },
        { "put coin in slot", 3, 30, 7, 8, 0 },
        { "put coin slot key box lamp", 4, 30, 7, 8, 11 },
        { "take lanternsXYZ", 2, 14, 10, 0, 0 },
        { "take lantern", 1, 14, 0, 0, 0 },
        { "take lam", 1, 14, 0, 0, 0 },
        { "take lamp\rcoin", 2, 14, 5, 0, 0 },
        { "take\nlamp", 1, 14, 0, 0, 0 },
        { " ' '' ", 0, 0, 0, 0, 0 },
        { "xyzzy plugh", 0, 0, 0, 0, 0 },
        { "", 0, 0, 0, 0, 0 },
    };
    for (const ParseCase &c : cases) {
        char line[COMMAND_MAX + 1];
        strcpy(line, c.line);
        int verb = -9, noun = -9, noun2 = -9, noun3 = -9;
        EXPECT_EQ(parse_command(line, &verb, &noun, &noun2, &noun3), c.count) << c.line;
        EXPECT_EQ(verb, c.verb) << c.line;
        EXPECT_EQ(noun, c.noun) << c.line;
        EXPECT_EQ(noun2, c.noun2) << c.line;
        EXPECT_EQ(noun3, c.noun3) << c.line;
    }
}

TEST_F(ParserTest, LineEndsAtFirstLineBreak)
{
    char line[] = "take lamp\r\ncoin";
    int v, n, n2, n3;
    parse_command(line, &v, &n, &n2, &n3);
    EXPECT_STREQ(line, "take lamp");
}

}
