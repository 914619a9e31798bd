// Condition lines against the fixture world: every test with and without "not",
// the -1 rule of named command words, operands that name nothing, and darkness.
#include "engine/engine.h"
#include "engine_fixture.h"

#include <cstdlib>

namespace {

// Pairs a condition line with the command it is judged against and the result eval_conditions must
// give. The table test runs its rows over one fixture world, and the tests after it change limits,
// places or light first and then ask again. A line joins its slots with "and", and a negative code
// negates a slot. Darkness is asked both through is_dark, for a given location, and through the
// dark condition, for where the player stands.
struct CondCase {
    // Printed when the row fails, as the numbers alone would not tell which one it was.
    const char *what;
    ScriptLine line;
    // The mode is 0 for an ordinary pass, 1 for the start pass, where begin holds, and 2 after a
    // continue, where continued holds.
    int verb, noun, noun2, noun3, mode;
    // 1 means the line holds and 0 that it fails. -1 also means failure, but of a line that named
    // both the verb and the noun of the command; the walk of the action list can then still leave
    // the command to the built-ins.
    int expected;
};

TEST_F(EngineTest, ConditionTable)
{
    // Verbs 1 to 10 serve as directions for the move rows, so 0 and 11 fail whatever the operand.
    // The only exit of location 2 is direction 1, hence verb 1 for "an exit is" and verb 4 for
    // "none is". Numbers beyond a table differ by test: an object 99 has place 0, so isin 0 holds
    // for it, while a comparison with a missing variable fails even where 0 would be equal.
    const CondCase cases[] = {
        {"all slots empty", make_line(KIND_IF, {}), 0, 0, 0, 0, 0, 1},
        {"begin in the start pass", make_line(KIND_IF, {{COND_BEGIN, 0, 0}}), 0, 0, 0, 0, 1, 1},
        {"begin before a command", make_line(KIND_IF, {{COND_BEGIN, 0, 0}}), 0, 0, 0, 0, 0, 0},
        {"verb only matches", make_line(KIND_IF, {{COND_VERB, 14, 0}, {COND_NOUN, 5, 0}}), 14, 6, 0, 0,
         0, 0},
        {"verb and noun named, later test fails",
         make_line(KIND_IF, {{COND_VERB, 14, 0}, {COND_NOUN, 5, 0}, {COND_CARRIED, 5, 0}}), 14, 5, 0, 0,
         0, -1},
        {"negated verb still marks the words",
         make_line(KIND_IF, {{-COND_VERB, 14, 0}, {COND_NOUN, 5, 0}}), 14, 5, 0, 0, 0, -1},
        {"noun2 never marks the noun",
         make_line(KIND_IF, {{COND_VERB, 14, 0}, {COND_NOUN2, 5, 0}, {COND_CARRIED, 5, 0}}), 14, 0, 5, 0,
         0, 0},
        {"noun3 and anynoun", make_line(KIND_IF, {{COND_NOUN3, 9, 0}, {COND_ANYNOUN, 9, 0}}), 1, 0, 0, 9,
         0, 1},
        {"move 0 without an exit", make_line(KIND_IF, {{COND_MOVE, 0, 0}}), 4, 0, 0, 0, 0, 1},
        {"move 1 where an exit is", make_line(KIND_IF, {{COND_MOVE, 1, 0}}), 1, 0, 0, 0, 0, 1},
        {"move 2 where an exit is", make_line(KIND_IF, {{COND_MOVE, 2, 0}}), 1, 0, 0, 0, 0, 0},
        {"move 2 where none is", make_line(KIND_IF, {{COND_MOVE, 2, 0}}), 4, 0, 0, 0, 0, 1},
        {"move 3 is never true", make_line(KIND_IF, {{COND_MOVE, 3, 0}}), 1, 0, 0, 0, 0, 0},
        {"move with verb 0", make_line(KIND_IF, {{COND_MOVE, 0, 0}}), 0, 0, 0, 0, 0, 0},
        {"move with verb 11", make_line(KIND_IF, {{COND_MOVE, 0, 0}}), 11, 0, 0, 0, 0, 0},
        {"at", make_line(KIND_IF, {{COND_AT, 2, 0}, {-COND_AT, 3, 0}}), 0, 0, 0, 0, 0, 1},
        {"exist", make_line(KIND_IF, {{COND_EXIST, 5, 0}}), 0, 0, 0, 0, 0, 1},
        {"exist of object 0", make_line(KIND_IF, {{COND_EXIST, 0, 0}}), 0, 0, 0, 0, 0, 0},
        {"isin 0 of an object beyond the table", make_line(KIND_IF, {{COND_ISIN, 99, 0}}), 0, 0, 0, 0, 0,
         1},
        {"isin", make_line(KIND_IF, {{COND_ISIN, 3, 4}, {-COND_ISIN, 3, 2}}), 0, 0, 0, 0, 0, 1},
        {"carried, worn, owned",
         make_line(KIND_IF, {{COND_CARRIED, 6, 0},
                             {COND_WORN, 7, 0},
                             {COND_OWNED, 6, 0},
                             {COND_OWNED, 7, 0},
                             {-COND_CARRIED, 7, 0},
                             {-COND_OWNED, 5, 0}}),
         0, 0, 0, 0, 0, 1},
        {"here and present",
         make_line(KIND_IF, {{COND_HERE, 5, 0},
                             {-COND_HERE, 6, 0},
                             {COND_PRESENT, 5, 0},
                             {COND_PRESENT, 6, 0},
                             {COND_PRESENT, 7, 0},
                             {-COND_PRESENT, 3, 0}}),
         0, 0, 0, 0, 0, 1},
        {"dark in a lit place", make_line(KIND_IF, {{COND_DARK, 0, 0}}), 0, 0, 0, 0, 0, 0},
        {"dark with an operand, negated", make_line(KIND_IF, {{-COND_DARK, 7, 0}}), 0, 0, 0, 0, 0, 1},
        {"eq gt lt",
         make_line(
             KIND_IF,
             {{COND_EQ, 1, 7}, {COND_GT, 1, 6}, {COND_LT, 1, 8}, {-COND_GT, 1, 7}, {-COND_LT, 1, 7}}),
         0, 0, 0, 0, 0, 1},
        {"eq of a variable beyond the table", make_line(KIND_IF, {{COND_EQ, 3, 0}}), 0, 0, 0, 0, 0, 0},
        {"lt of a negative variable number", make_line(KIND_IF, {{COND_LT, -1, 5}}), 0, 0, 0, 0, 0, 0},
        {"free with two held of five", make_line(KIND_IF, {{COND_FREE, 0, 0}}), 0, 0, 0, 0, 0, 1},
        {"random 0 of 5", make_line(KIND_IF, {{COND_RANDOM, 0, 5}}), 0, 0, 0, 0, 0, 0},
        {"random 5 of 5", make_line(KIND_IF, {{COND_RANDOM, 5, 5}}), 0, 0, 0, 0, 0, 1},
        {"random 3 of -3", make_line(KIND_IF, {{COND_RANDOM, 3, -3}}), 0, 0, 0, 0, 0, 1},
        {"random of 0", make_line(KIND_IF, {{COND_RANDOM, 1, 0}}), 0, 0, 0, 0, 0, 0},
        {"continued in mode 2", make_line(KIND_IF, {{COND_CONTINUED, 0, 0}}), 0, 0, 0, 0, 2, 1},
        {"continued in mode 0", make_line(KIND_IF, {{COND_CONTINUED, 0, 0}}), 0, 0, 0, 0, 0, 0},
        {"unknown code holds, so negated it fails", make_line(KIND_IF, {{'Z', 0, 0}, {-128, 0, 0}}), 0,
         0, 0, 0, 0, 0},
    };
    // Expectations that fail do not stop the loop, so one run reports every wrong row.
    for (const CondCase &c : cases)
        EXPECT_EQ(eval_conditions(&c.line, c.verb, c.noun, c.noun2, c.noun3, c.mode), c.expected)
            << c.what;
}

TEST_F(EngineTest, FreeFailsAtTheLimit)
{
    // Two objects are held, one of them worn. The limit itself is already too many: 2 of 5 leaves
    // room, 2 of 2 does not.
    world.settings.max_items = 2;
    ScriptLine line = make_line(KIND_IF, {{COND_FREE, 0, 0}});
    EXPECT_EQ(eval_conditions(&line, 0, 0, 0, 0, 0), 0);
}

TEST_F(EngineTest, RandomHalfHoldsSometimes)
{
    // A fixed seed makes the draws the same on each run with the same C library.
    srand(1);
    ScriptLine line = make_line(KIND_IF, {{COND_RANDOM, 1, 2}});
    int held = 0;
    // Each result is 0 or 1, so the sum counts the draws that held. About 500 of 1000 are expected
    // with a standard deviation near 16, so the bounds of 400 and 600 leave ample room for another
    // random sequence.
    for (int i = 0; i < 1000; i++) held += eval_conditions(&line, 0, 0, 0, 0, 0);
    EXPECT_GT(held, 400);
    EXPECT_LT(held, 600);
}

TEST_F(EngineTest, DarknessAndLightSources)
{
    // Location 3 has the dark attribute and location 2 has not; neither has a light set by a
    // script yet, and the light source lies in 4.
    EXPECT_EQ(is_dark(3), 1);
    EXPECT_EQ(is_dark(2), 0);
    EXPECT_EQ(is_dark(99), 0); /* beyond the table: no settings, lit */

    world.objects[8].current_place = 3; /* a light source lying there */
    EXPECT_EQ(is_dark(3), 0);
    world.objects[8].current_place = 1; /* lying elsewhere lights nothing */
    EXPECT_EQ(is_dark(3), 1);
    // A worn light source lights location 3 although the player stands in 2: being held is enough,
    // wherever the question is asked about.
    world.objects[8].current_place = WORN;
    EXPECT_EQ(is_dark(3), 0);

    // The light source goes out of the way first, so that the result rests on the location's own
    // light. That value beats the attribute both ways: nonzero lights a dark place, and 0 darkens
    // a lit one.
    world.objects[8].current_place = 1;
    world.locations[3].current_light = 3; /* lit by a script despite the attribute */
    EXPECT_EQ(is_dark(3), 0);
    world.locations[2].current_light = 0; /* darkened by a script */
    EXPECT_EQ(is_dark(2), 1);

    // The condition has no location operand to go by; it looks at location 2, just darkened, where
    // the player is.
    ScriptLine dark = make_line(KIND_IF, {{COND_DARK, 0, 0}});
    EXPECT_EQ(eval_conditions(&dark, 0, 0, 0, 0, 0), 1);
    // UNCHANGED hands the decision back to the attribute, which makes location 2 lit again. What
    // holds the condition true below is therefore location 0 alone.
    world.locations[2].current_light = UNCHANGED;
    world.locations[0].attributes = 1; /* a dark location 0 makes every test dark */
    EXPECT_EQ(eval_conditions(&dark, 0, 0, 0, 0, 0), 1);
}

} // namespace
