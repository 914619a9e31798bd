// Action lines against the fixture world: moving objects with the carried count
// kept right, the at-location rule, exits, light, variables with 16-bit wrap,
// the line results, numbers that name nothing, and the player's answers.
#include "engine/engine.h"
#include "engine_fixture.h"
#include "platform/headless/headless.h"

namespace {

// Builds one action line from its slots, hands it to exec_actions and returns the line's result.
// The slots of one call run in order on a single line, while a second call is a new line, so the
// tests can tell what lasts for a line from what stays in the world. They then read the shared
// world directly or through effective_place, effective_exit and is_dark. Steps within a test build
// on one another, so their order matters; the fixture's SetUp runs anew before each test.
int run_line(std::initializer_list<Slot> slots)
{
    ScriptLine line = make_line(KIND_DO, slots);
    return exec_actions(&line);
}

TEST_F(EngineTest, AtQualifiesOnlyTheNextSlot)
{
    run_line({{ACT_AT, 5, 0}, {ACT_CREATE, 3, 0}});
    EXPECT_EQ(effective_place(3), 5);
    // The at of the line above does not carry over, so object 3 comes to location 2, where the
    // player stands.
    run_line({{ACT_CREATE, 3, 0}});
    EXPECT_EQ(effective_place(3), 2);
    // The blank slot uses up the at, so object 4 lands in location 2 and not in 5.
    run_line({{ACT_AT, 5, 0}, {' ', 0, 0}, {ACT_CREATE, 4, 0}});
    EXPECT_EQ(effective_place(4), 2);
    // A go counts at once for the slots after it: object 1 lands in 4, not in 2 where the line
    // began.
    run_line({{ACT_GO, 4, 0}, {ACT_CREATE, 1, 0}});
    EXPECT_EQ(world.current_location, 4);
    EXPECT_EQ(effective_place(1), 4);
}

// Worn objects count as carried ones do: the 2 at the start are objects 6 and 7. A change from
// carried to worn leaves the count alone, so it runs 2, 3, 3, 3, 2, 1, 0 here.
TEST_F(EngineTest, MovesKeepTheCarriedCount)
{
    ASSERT_EQ(world.carried_count, 2);
    run_line({{ACT_GET, 3, 0}}); /* from another location, taken anyway */
    EXPECT_EQ(effective_place(3), CARRIED);
    EXPECT_EQ(world.carried_count, 3);
    run_line({{ACT_GET, 3, 0}}); /* already carried */
    EXPECT_EQ(world.carried_count, 3);
    run_line({{ACT_WEAR, 3, 0}});
    EXPECT_EQ(effective_place(3), WORN);
    EXPECT_EQ(world.carried_count, 3);
    run_line({{ACT_PUT, 3, 1}});
    EXPECT_EQ(effective_place(3), 1);
    EXPECT_EQ(world.carried_count, 2);
    run_line({{ACT_DESTROY, 6, 0}});
    EXPECT_EQ(effective_place(6), NOWHERE);
    EXPECT_EQ(world.carried_count, 1);
    run_line({{ACT_CREATE, 7, 0}}); /* worn object created here */
    EXPECT_EQ(effective_place(7), 2);
    EXPECT_EQ(world.carried_count, 0);
}

// Object 5 starts in location 2, so three objects are held afterwards while the count stays at 2.
TEST_F(EngineTest, CreateOfAHeldObjectDoesNotCountItAgain)
{
    run_line({{ACT_AT, CARRIED, 0}, {ACT_CREATE, 5, 0}});
    EXPECT_EQ(effective_place(5), CARRIED);
    EXPECT_EQ(world.carried_count, 2); /* only uncounted, never counted */
}

TEST_F(EngineTest, SwapAndMoveAll)
{
    // One held object leaves and another arrives, so the count stays at 2.
    run_line({{ACT_SWAP, 6, 5}});
    EXPECT_EQ(effective_place(6), 2);
    EXPECT_EQ(effective_place(5), CARRIED);
    EXPECT_EQ(world.carried_count, 2);

    run_line({{ACT_SWAP, 5, 99}}); /* a non-object has place 0 */
    EXPECT_EQ(effective_place(5), NOWHERE);
    EXPECT_EQ(world.carried_count, 1);

    // Source 0 of the moveall stands for the player's location. Only the worn object 7 is held by
    // now, so the count becomes 1 + 3 = 4.
    world.current_location = 4;
    run_line({{ACT_MOVEALL, 0, CARRIED}}); /* objects 3, 4 and 8 lie in location 4 */
    EXPECT_EQ(effective_place(3), CARRIED);
    EXPECT_EQ(effective_place(8), CARRIED);
    EXPECT_EQ(world.carried_count, 4);
    run_line({{ACT_MOVEALL, CARRIED, 1}}); /* the worn object 7 stays */
    EXPECT_EQ(world.carried_count, 1);
    EXPECT_EQ(effective_place(4), 1);
    EXPECT_EQ(effective_place(7), WORN);
}

TEST_F(EngineTest, ExitsAndLight)
{
    // Directions count from 1 but the array from 0: index 2 is direction 3, and index 5 is
    // direction 6.
    world.locations[4].initial_exits[2] = 2;
    world.locations[0].initial_exits[5] = 2;
    run_line({{ACT_SUBST, 0, 5}}); /* every way into location 2 leads to 5 */
    EXPECT_EQ(effective_exit(4, 3), 5);
    EXPECT_EQ(effective_exit(0, 6), 5);
    // The substitution is kept apart from the initial exit, which still says 2.
    EXPECT_EQ(world.locations[4].initial_exits[2], 2);

    // Verb 1 is direction 1, and move 2 holds where that way has no exit. The exit to 3 makes it
    // fail at first; an exit set to 0 counts as none.
    ScriptLine move2 = make_line(KIND_IF, {{COND_MOVE, 2, 0}});
    EXPECT_EQ(eval_conditions(&move2, 1, 0, 0, 0, 0), 0);
    run_line({{ACT_EXIT, 1, 0}});
    EXPECT_EQ(eval_conditions(&move2, 1, 0, 0, 0, 0), 1);
    run_line({{ACT_AT, 4, 0}, {ACT_EXIT, 10, 1}});
    EXPECT_EQ(effective_exit(4, 10), 1);

    run_line({{ACT_LIGHT, 0, 0}}); /* b = 0: the at-location */
    EXPECT_EQ(is_dark(2), 1);
    run_line({{ACT_LIGHT, 3, 1}}); /* b != 0: location a gets a */
    EXPECT_EQ(world.locations[3].current_light, 3);
    EXPECT_EQ(is_dark(3), 0);
}

// 32767 + 1 does not fit in 16 bits and becomes -32768; taking 1 away again gives 32767.
TEST_F(EngineTest, VariablesWrapInSixteenBits)
{
    run_line({{ACT_SET, 2, 32767}, {ACT_ADD, 2, 1}});
    EXPECT_EQ(world.vars.rows[2].value, -32768);
    run_line({{ACT_SUB, 2, 1}});
    EXPECT_EQ(world.vars.rows[2].value, 32767);
    run_line({{ACT_SET, 1, 0}});
    EXPECT_EQ(world.vars.rows[1].value, 0);
}

TEST_F(EngineTest, LineResults)
{
    EXPECT_EQ(run_line({}), 0);
    EXPECT_EQ(run_line({{ACT_QUIT, 0, 0}}), LINE_QUIT);
    // The later halt replaces the quit, and the set after it leaves the result as it is.
    EXPECT_EQ(run_line({{ACT_QUIT, 0, 0}, {ACT_HALT, 0, 0}, {ACT_SET, 1, 3}}), LINE_HALT);
    EXPECT_EQ(world.vars.rows[1].value, 3); /* slots after the result still run */
    EXPECT_EQ(run_line({{ACT_CONTINUE, 0, 0}}), LINE_CONTINUE);
    EXPECT_EQ(run_line({{ACT_BREAK, 0, 0}}), LINE_BREAK);
    // A minus sign negates a condition, but a negative action code does nothing and gives no
    // result.
    EXPECT_EQ(run_line({{-ACT_QUIT, 0, 0}, {-ACT_SET, 1, 9}}), 0);
    EXPECT_EQ(world.vars.rows[1].value, 3);
}

TEST_F(EngineTest, NumbersThatNameNothingDoNothing)
{
    const int held = world.carried_count;
    // The at 300 still claims the exit slot after it: were it dropped, the exit of location 2
    // would change from 3 to 4.
    run_line({{ACT_PUT, 99, CARRIED},
              {ACT_GET, -3, 0},
              {ACT_SET, 50, 1},
              {ACT_ADD, -1, 1},
              {ACT_EXIT, 11, 3},
              {ACT_EXIT, 0, 3},
              {ACT_LIGHT, 99, 1},
              {ACT_SWAP, 0, 99},
              {ACT_MESSAGE, 40, 0},
              {ACT_SYSMSG, 99, 0},
              {ACT_SHOW, -5, 0},
              {ACT_AT, 300, 0},
              {ACT_EXIT, 1, 4},
              {ACT_MOVEALL, 77, 2}});
    EXPECT_EQ(world.carried_count, held);
    EXPECT_EQ(effective_exit(2, 1), 3);

    // A go is not checked against the table, and objects can be put in such a place. The exit,
    // light, subst and redesc slots then have to cope with a current location that has no row.
    run_line({{ACT_GO, 999, 0},
              {ACT_CREATE, 1, 0},
              {ACT_EXIT, 1, 2},
              {ACT_LIGHT, 0, 0},
              {ACT_SUBST, 0, 1},
              {ACT_REDESC, 0, 0}});
    EXPECT_EQ(world.current_location, 999);
    EXPECT_EQ(effective_place(1), 999);
    EXPECT_EQ(is_dark(999), 0);
}

TEST_F(EngineTest, AnswersGoToVariables)
{
    headless_exit_at_end(0);
    // The x is no valid choice and is passed over, so 2 answers the first question and y, as 1,
    // the second. On the next line N gives 0, and Esc gives 0 for the choice, replacing the 2.
    headless_set_keys("x2yN{Esc}");
    run_line({{ACT_MCHOICHE, 1, 3}, {ACT_BCHOICHE, 2, 0}});
    EXPECT_EQ(world.vars.rows[1].value, 2);
    EXPECT_EQ(world.vars.rows[2].value, 1);
    run_line({{ACT_BCHOICHE, 2, 0}, {ACT_MCHOICHE, 1, 3}});
    EXPECT_EQ(world.vars.rows[2].value, 0);
    EXPECT_EQ(world.vars.rows[1].value, 0);
}

} // namespace
