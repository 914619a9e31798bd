// A small world built in code for the engine's tests: locations 0 to 5, objects
// 1 to 8 and two variables, with helpers to make script lines slot by slot.
#ifndef KQM_TEST_ENGINE_FIXTURE_H
#define KQM_TEST_ENGINE_FIXTURE_H

#include "world/world.h"

#include <gtest/gtest.h>

#include <initializer_list>

struct Slot {
    int op;
    int a;
    int b;
};

inline void fill_line(ScriptLine *line, std::initializer_list<Slot> slots)
{
    int i = 0;
    for (const Slot &s : slots) {
        line->op[i] = static_cast<int8_t>(s.op);
        line->arg1[i] = static_cast<int16_t>(s.a);
        line->arg2[i] = static_cast<int16_t>(s.b);
        i++;
    }
}

inline ScriptLine make_line(char kind, std::initializer_list<Slot> slots)
{
    ScriptLine line;
    new_script_line(&line, kind);
    fill_line(&line, slots);
    return line;
}

/* Location 2 is where the player stands; its direction 1 leads to the dark
   location 3.  Object 5 lies here, 6 is carried, 7 worn, 8 is a light source in
   location 4.  Variable 1 (score) is 7, variable 2 (turns) 0. */
struct EngineTest : ::testing::Test {
    void SetUp() override
    {
        if (!pool) {
            ASSERT_EQ(pool_alloc(), 0);
        }
        init_world();
        ASSERT_EQ(grow_locations(5), 0);
        for (int l = 0; l <= 5; l++) {
            world.locations[l].name = pool_append("place", 0);
            world.locations[l].current_light = UNCHANGED;
        }
        world.locations[3].attributes = 1;
        world.locations[2].initial_exits[0] = 3;
        ASSERT_EQ(grow_objects(8), 0);
        int places[9] = {0, 1, 1, 4, 4, 2, CARRIED, WORN, 4};
        for (int o = 1; o <= 8; o++) {
            world.objects[o].name = pool_append("thing", 0);
            world.objects[o].initial_place = static_cast<int16_t>(places[o]);
        }
        world.objects[8].attributes = 4;
        ASSERT_EQ(append_word(&world.vars, "^foobar^", 0), 0);
        ASSERT_EQ(append_word(&world.vars, "score", 7), 0);
        ASSERT_EQ(append_word(&world.vars, "turns", 0), 0);
        world.current_location = 2;
        recount_carried();
    }
};

#endif
