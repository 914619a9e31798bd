// The command parser: case, skipped words, apostrophes, the order of verb and
// nouns, the 8 significant characters and lines that hold nothing known; accents
// typed with or without, in adventures read from UTF-8 sources only.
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
        {"take lamp", 2, 14, 5, 0, 0},
        {"TAKE Lamp", 2, 14, 5, 0, 0},
        {"please take the old lamp", 2, 14, 5, 0, 0},
        {"lamp take", 1, 14, 0, 0, 0},
        {"light light", 2, 40, 6, 0, 0},
        {"take l'ascia", 2, 14, 9, 0, 0},
        {"  get ''lamp''  ", 2, 14, 5, 0, 0},
        {"put coin in slot", 3, 30, 7, 8, 0},
        {"put coin slot key box lamp", 4, 30, 7, 8, 11},
        {"take lanternsXYZ", 2, 14, 10, 0, 0},
        {"take lantern", 1, 14, 0, 0, 0},
        {"take lam", 1, 14, 0, 0, 0},
        {"take lamp\rcoin", 2, 14, 5, 0, 0},
        {"take\nlamp", 1, 14, 0, 0, 0},
        {" ' '' ", 0, 0, 0, 0, 0},
        {"xyzzy plugh", 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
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

/* Words in code page 437, as a UTF-8 source leaves them: \x82 is é, \x90 É,
   \x93 ô, \x94 ö, \x87 ç, \x91 æ. */
struct AccentCase {
    const char *line;
    int with_accents, without; /* the noun found, accents typed or not */
};

TEST_F(ParserTest, AccentsMatchEitherWayOnlyInAdventuresThatTakeThem)
{
    append_word(&world.nouns, "cl\x82", 20);
    append_word(&world.nouns, "epee", 21);
    append_word(&world.nouns, "cote", 22);
    append_word(&world.nouns, "c\x93te", 23);
    append_word(&world.nouns, "gar\x87on", 24);
    append_word(&world.nouns, "\x91ther", 25);
    append_word(&world.verbs, "pr\x82parer", 50);
    const AccentCase cases[] = {
        {"take cl\x82", 20, 20}, /* exact, whatever the setting */
        {"take cle", 20, 0},
        {"take CL\x90", 20, 0}, /* capitals fold through their letter */
        {"take \x82p\x82\x82", 21, 0},
        {"take cote", 22, 22}, /* the exact entry wins over a folded one */
        {"take c\x93te", 23, 23},
        {"take c\x94te", 22, 0}, /* otherwise the first folded match */
        {"take garcon", 24, 0},
        {"take aether", 0, 0}, /* a ligature is no accented letter */
        {"preparer lamp", 5, 0},
        {"take cl\x82s", 0, 0}, /* still no abbreviations or extensions */
    };
    for (int accents = 1; accents >= 0; accents--) {
        world.typed_accents = accents;
        for (const AccentCase &c : cases) {
            char line[COMMAND_MAX + 1];
            strcpy(line, c.line);
            int verb = 0, noun = 0, noun2 = 0, noun3 = 0;
            parse_command(line, &verb, &noun, &noun2, &noun3);
            EXPECT_EQ(noun, accents ? c.with_accents : c.without) << c.line << " accents " << accents;
        }
    }
}

} // namespace
