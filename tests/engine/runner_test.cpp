// The walk of the action and event lists, traced through variable 1 (each action
// line adds its own amount): which lines ran, where the command ended, whether
// the built-in commands got their turn, and that no script can loop for ever.
#include "engine/engine.h"
#include "engine_fixture.h"

namespace {

enum { SCORE = 1, TURNS = 2, CMD = 30 };

void script(ScriptList *list, std::initializer_list<ScriptLine> lines)
{
    for (const ScriptLine &l : lines) {
        ScriptLine *line = append_script_line(list, l.kind);
        ASSERT_NE(line, nullptr);
        *line = l;
    }
}

ScriptLine if_verb(int verb) { return make_line(KIND_IF, {{COND_VERB, verb, 0}}); }
ScriptLine add(int amount) { return make_line(KIND_DO, {{ACT_ADD, SCORE, amount}}); }
ScriptLine block(char kind) { return make_line(kind, {}); }

int score() { return world.vars.rows[SCORE].value - 7; }

TEST_F(EngineTest, TopLevelEntriesEndTheCommand)
{
    script(&world.actions, {add(1), add(10), if_verb(CMD), add(100)});
    EXPECT_EQ(run_actions(CMD, 0, 0, 0), 0);
    EXPECT_EQ(score(), 1); /* a first line without a condition runs and ends it */
}

TEST_F(EngineTest, OrAfterAnActionLineKeepsItTrueAndLikeAnIf)
{
    script(&world.actions, {if_verb(99), add(1), make_line(KIND_OR, {{COND_VERB, 98, 0}}), add(10)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(score(), 10);
}

TEST_F(EngineTest, ContinueLetsTheWalkGoOnWithContinuedTrue)
{
    script(&world.actions, {if_verb(1), make_line(KIND_DO, {{ACT_ADD, SCORE, 1}, {ACT_CONTINUE, 0, 0}}),
                            make_line(KIND_IF, {{COND_CONTINUED, 0, 0}}), add(10)});
    EXPECT_EQ(run_actions(1, 0, 0, 0), 0);
    EXPECT_EQ(score(), 11);
    EXPECT_EQ(world.current_location, 2); /* the built-in move did not run */
}

TEST_F(EngineTest, ContinueAloneLeavesTheCommandToTheBuiltins)
{
    script(&world.actions,
           {if_verb(1), make_line(KIND_DO, {{ACT_ADD, SCORE, 1}, {ACT_CONTINUE, 0, 0}})});
    EXPECT_EQ(run_actions(1, 0, 0, 0), 1);
    EXPECT_EQ(world.current_location, 3);
}

TEST_F(EngineTest, HaltAndQuit)
{
    script(&world.actions, {if_verb(2), make_line(KIND_DO, {{ACT_QUIT, 0, 0}}), if_verb(1),
                            make_line(KIND_DO, {{ACT_HALT, 0, 0}}), add(10)});
    EXPECT_EQ(run_actions(1, 0, 0, 0), 0);
    EXPECT_EQ(world.current_location, 2);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(run_actions(2, 0, 0, 0), -1);
}

TEST_F(EngineTest, FailedEntryStillLetsTheBuiltinRun)
{
    /* take lamp while the lamp lies here: the entry fails but named the words */
    world.objects[5].noun = 5;
    world.objects[5].attributes = 1;
    script(&world.actions,
           {make_line(KIND_IF, {{COND_VERB, 14, 0}, {COND_NOUN, 5, 0}, {COND_CARRIED, 5, 0}}), add(1)});
    EXPECT_EQ(run_actions(14, 5, 0, 0), 1);
    EXPECT_EQ(effective_place(5), CARRIED);
    EXPECT_EQ(score(), 0);
}

struct BlockCase {
    const char *what;
    char kind;
    int first_verb, second_verb;
    int expected_score;
};

TEST_F(EngineTest, BlockKinds)
{
    /* A block of two entries followed by a top-level line adding 100. */
    const BlockCase cases[] = {
        {"begin, nothing inside runs: walk goes on", KIND_BEGIN, 99, 99, 100},
        {"begin, both entries run, ends at the end", KIND_BEGIN, CMD, CMD, 11},
        {"begin, second entry runs", KIND_BEGIN, 99, CMD, 10},
        {"fbegin, nothing inside runs: ends anyway", KIND_FBEGIN, 99, 99, 0},
        {"sbegin, first holding entry only", KIND_SBEGIN, CMD, CMD, 1},
        {"sbegin, nothing holds: walk goes on", KIND_SBEGIN, 99, 99, 100},
    };
    for (const BlockCase &c : cases) {
        SetUp();
        script(&world.actions, {block(c.kind), if_verb(c.first_verb), add(1), if_verb(c.second_verb),
                                add(10), block(KIND_END), add(100)});
        EXPECT_EQ(run_actions(CMD, 0, 0, 0), 0) << c.what;
        EXPECT_EQ(score(), c.expected_score) << c.what;
    }
}

TEST_F(EngineTest, SkippedBlockAndNestedSbegin)
{
    script(&world.actions, {if_verb(99), block(KIND_BEGIN), add(1), block(KIND_END), block(KIND_BEGIN),
                            block(KIND_SBEGIN), add(10), add(20), block(KIND_END), add(100),
                            block(KIND_END), add(1000)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(score(), 10); /* the sbegin line's first action ends the whole command */
}

TEST_F(EngineTest, ContinueInsideABlockKeepsItFromEnding)
{
    script(&world.actions,
           {block(KIND_BEGIN), make_line(KIND_DO, {{ACT_ADD, SCORE, 1}, {ACT_CONTINUE, 0, 0}}),
            block(KIND_END), make_line(KIND_IF, {{-COND_CONTINUED, 0, 0}}), add(10)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(score(), 11); /* and the block end set the pass mode back */
}

TEST_F(EngineTest, WhileRepeatsALineThenTheWalkGoesOn)
{
    script(&world.actions, {make_line(KIND_WHILE, {{COND_LT, TURNS, 3}}),
                            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}}), if_verb(CMD), add(1)});
    EXPECT_EQ(run_actions(CMD, 0, 0, 0), 0);
    EXPECT_EQ(world.vars.rows[TURNS].value, 3);
    EXPECT_EQ(score(), 1);
}

TEST_F(EngineTest, WhileRepeatsABlockUntilBreak)
{
    script(&world.actions,
           {make_line(KIND_WHILE, {{COND_LT, TURNS, 10}}), block(KIND_BEGIN),
            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}}), make_line(KIND_IF, {{COND_EQ, TURNS, 3}}),
            make_line(KIND_DO, {{ACT_BREAK, 0, 0}}), add(1), block(KIND_END), add(100)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(world.vars.rows[TURNS].value, 3);
    /* Twice through in full, then out after the break; the line after the loop
       has no condition of its own and runs once, without going back. */
    EXPECT_EQ(score(), 2 + 100);
}

TEST_F(EngineTest, LoopAtTopLevelLeavesTheCommandToTheBuiltins)
{
    script(&world.actions,
           {make_line(KIND_WHILE, {{COND_LT, TURNS, 2}}), make_line(KIND_DO, {{ACT_ADD, TURNS, 1}})});
    EXPECT_EQ(run_actions(1, 0, 0, 0), 1);
    EXPECT_EQ(world.current_location, 3);
}

TEST_F(EngineTest, FinishedLoopsAreNotReturnedTo)
{
    /* An action line without its own condition after a loop: it runs once. */
    script(&world.actions, {make_line(KIND_WHILE, {{COND_LT, TURNS, 3}}),
                            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}}), add(1), add(10)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(world.vars.rows[TURNS].value, 3);
    EXPECT_EQ(score(), 1);

    /* A later block at the level of a finished loop over a block. */
    SetUp();
    script(&world.actions,
           {make_line(KIND_WHILE, {{COND_LT, TURNS, 2}}), block(KIND_BEGIN),
            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}, {ACT_CONTINUE, 0, 0}}), block(KIND_END),
            block(KIND_BEGIN), make_line(KIND_DO, {{ACT_ADD, SCORE, 1}, {ACT_CONTINUE, 0, 0}}),
            block(KIND_END)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(world.vars.rows[TURNS].value, 2);
    EXPECT_EQ(score(), 1);

    /* A while line left recorded in a closed block, and a later block at the same
       depth. */
    SetUp();
    script(&world.events, {block(KIND_BEGIN), make_line(KIND_WHILE, {{COND_LT, TURNS, 2}}),
                           block(KIND_END), block(KIND_BEGIN), add(1), block(KIND_END)});
    run_events(0);
    EXPECT_EQ(score(), 1);
}

TEST_F(EngineTest, LongLoopsFinishAndEndlessOnesAreCutOff)
{
    /* Through every 16-bit value: far more than any game needs, still whole. */
    world.vars.rows[TURNS].value = -32768;
    script(&world.actions, {make_line(KIND_WHILE, {{COND_LT, TURNS, 32767}}),
                            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}})});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(world.vars.rows[TURNS].value, 32767);

    /* The same over a block of sixteen entries: every round and the line after
       the loop still run. */
    SetUp();
    world.vars.rows[TURNS].value = -32768;
    script(&world.actions, {make_line(KIND_WHILE, {{COND_LT, TURNS, 32767}}), block(KIND_BEGIN),
                            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}})});
    for (int i = 1; i < 16; i++) script(&world.actions, {if_verb(CMD), add(0)});
    script(&world.actions, {block(KIND_END), add(1)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(world.vars.rows[TURNS].value, 32767);
    EXPECT_EQ(score(), 1);

    SetUp();
    script(&world.events, {make_line(KIND_WHILE, {{COND_EQ, TURNS, 0}}), add(0)});
    EXPECT_EQ(run_events(0), 1);
    script(&world.actions, {make_line(KIND_WHILE, {}), make_line(KIND_DO, {{ACT_CONTINUE, 0, 0}})});
    EXPECT_EQ(run_actions(CMD, 0, 0, 0), 0);

    /* An endless loop over a block as long as a list can hold ends as soon. */
    SetUp();
    script(&world.events, {make_line(KIND_WHILE, {}), block(KIND_BEGIN)});
    for (int i = 0; i < MAX_ENTRIES - 4; i++) script(&world.events, {if_verb(99)});
    script(&world.events, {block(KIND_END), add(1)});
    run_events(0);
    EXPECT_EQ(score(), 0);
}

TEST_F(EngineTest, LoopsThatRepeatAStateAreEndlessAndOthersRunOn)
{
    /* Counting turns back and forth comes back to the same state every 65536
       rounds: endless, and cut off there, not at its first repeat of a value. */
    script(&world.actions, {if_verb(CMD), block(KIND_BEGIN), make_line(KIND_WHILE, {}),
                            make_line(KIND_DO, {{ACT_ADD, TURNS, 1}}), block(KIND_END)});
    EXPECT_EQ(run_actions(CMD, 0, 0, 0), CMD_DONE);

    /* Five times through every 16-bit value: each inner round ends where it
       began, but the outer count differs every time. */
    SetUp();
    script(&world.actions,
           {if_verb(CMD), block(KIND_BEGIN), make_line(KIND_WHILE, {{COND_LT, SCORE, 12}}),
            block(KIND_BEGIN), make_line(KIND_DO, {{ACT_SET, TURNS, -32768}}),
            make_line(KIND_WHILE, {{COND_LT, TURNS, 32767}}), make_line(KIND_DO, {{ACT_ADD, TURNS, 1}}),
            add(1), block(KIND_END), block(KIND_END)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(score(), 5);

    /* A loop of random draws never repeats for sure: only the budget of work
       ends it, lowered here from hours. */
    SetUp();
    long long limit = walk_step_limit;
    walk_step_limit = 1000000;
    script(&world.actions, {if_verb(CMD), block(KIND_BEGIN), make_line(KIND_WHILE, {}),
                            block(KIND_BEGIN), make_line(KIND_IF, {{COND_RANDOM, 1, 2}}), add(0),
                            block(KIND_END), block(KIND_END), add(1)});
    EXPECT_EQ(run_actions(CMD, 0, 0, 0), CMD_DONE);
    EXPECT_EQ(score(), 0);
    walk_step_limit = limit;
}

TEST_F(EngineTest, BlockDepthLimit)
{
    /* The sixteenth opener is passed over, so the failed condition before it
       skips only the next line instead of a whole new level, and its end line
       closes level 15. */
    for (int i = 0; i < 15; i++) script(&world.events, {block(KIND_BEGIN)});
    script(&world.events, {if_verb(99), block(KIND_BEGIN), add(1), add(10), block(KIND_END), add(100)});
    for (int i = 0; i < 15; i++) script(&world.events, {block(KIND_END)});
    script(&world.events, {block(KIND_END), add(1000)});
    run_events(0);
    EXPECT_EQ(score(), 1110);
}

TEST_F(EngineTest, EventList)
{
    /* begin holds through the whole start pass, also after a block end */
    script(&world.events, {block(KIND_BEGIN), block(KIND_END), make_line(KIND_IF, {{COND_BEGIN, 0, 0}}),
                           add(1), add(10), block(KIND_BEGIN), make_line(KIND_DO, {{ACT_BREAK, 0, 0}}),
                           add(100), block(KIND_END), add(1000)});
    EXPECT_EQ(run_events(1), 1);
    EXPECT_EQ(score(), 1011); /* action lines do not end the event walk; break leaves the block */
    EXPECT_EQ(run_events(0), 1);
    EXPECT_EQ(score(), 1011 + 1010);

    SetUp();
    script(&world.events, {make_line(KIND_DO, {{ACT_QUIT, 0, 0}}), add(1)});
    EXPECT_EQ(run_events(0), -1);
    EXPECT_EQ(score(), 0);

    SetUp();
    script(&world.events, {make_line(KIND_DO, {{ACT_HALT, 0, 0}}), add(1)});
    run_events(0);
    EXPECT_EQ(score(), 0);
}

TEST_F(EngineTest, LinesOfUnknownKindArePassedOver)
{
    script(&world.actions, {make_line('x', {{ACT_ADD, SCORE, 1}}), add(10)});
    run_actions(CMD, 0, 0, 0);
    EXPECT_EQ(score(), 10);
}

} // namespace
