// A long stream of random keys played twice through whole games of the tower
// adventure, in process: the same keys with the same random seed give the same
// pane log, and before every key the game asks for the world is sound (the
// carried count is the number of objects carried or worn, the player is at a
// location, every object is in a place).
#include "watch.h"

#include "compiler/compiler.h"
#include "console/console.h"
#include "play/play.h"
#include "platform/headless/headless.h"
#include "support/support.h"
#include "textstream/textstream.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

/* Commands the tower knows, answers to its questions (its yes and no keys are j
   and k), and every special key, in a random order; now and then a key of any
   code. */
std::string random_keys(int count)
{
    const char *pieces[] = {
        "n\n",
        "s\n",
        "e\n",
        "w\n",
        "u\n",
        "d\n",
        "i\n",
        "l\n",
        "take lamp\n",
        "take key\n",
        "take cloak\n",
        "take coin\n",
        "drop lamp\n",
        "drop key\n",
        "drop cloak\n",
        "drop coin\n",
        "wear cloak\n",
        "remove cloak\n",
        "examine lamp\n",
        "open door\n",
        "pull lever\n",
        "wait\n",
        "save\n",
        "load\n",
        "quit\n",
        "%0\n",
        "%3\n",
        "hm\n",
        "j",
        "k",
        "1",
        "5",
        "9",
        "{Esc}",
        "{BS}",
        "{Up}",
        "{Down}",
        "{F12}",
        "{PrtSc}",
        "{Undo}",
        "{PgUp}",
        "x",
        "\n",
    };
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof *pieces - 1);
    std::string keys;
    for (int n = 0; n < count; n++) {
        if (rng() % 50 == 0) {
            keys += '{';
            keys += std::to_string(rng() % 400);
            keys += '}';
        } else {
            keys += pieces[pick(rng)];
        }
    }
    return keys;
}

/* One whole run in a fresh folder: the tower compiled anew, the seed fixed, the
   keys played until they run out; the transcript comes back. */
std::string play_tower(const std::string &keys)
{
    TempDir tmp("watched");
    EXPECT_TRUE(tmp.enter());
    fs::copy_file(fs::path(KQM_SOURCE_DIR) / "tests/play/data/random/tower.adv", "tower.adv");
    init_world();
    reset_compiler_state();
    FILE *f = fopen("tower.adv", "rb");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    EXPECT_EQ(read_source(f, "tower.adv"), 0);
    fclose(f);
    strcpy(world.adventure_name, "tower");
    world.debug_mode = 1;
    srand(7);
    headless_set_key_bytes(keys.data(), keys.size());
    jmp_buf ended;
    headless_end_jump(&ended);
    headless_before_key(watch_world);
    ::testing::internal::CaptureStdout();
    if (setjmp(ended) == 0) game_loop();
    stream_flush();
    headless_before_key(nullptr);
    headless_end_jump(nullptr);
    return ::testing::internal::GetCapturedStdout();
}

TEST(RandomKeys, SameKeysSameTranscriptAndTheWorldStaysSound)
{
    ASSERT_EQ(pool_alloc(), 0);
    const std::string keys = random_keys(6000);
    const std::string first = play_tower(keys);
    const WatchReport report = watch_report;
    const std::string second = play_tower(keys);
    EXPECT_GT(report.checks, 5000);
    EXPECT_EQ(report.failures, 0) << report.first;
    EXPECT_GT(first.size(), 50000u);
    EXPECT_TRUE(first == second)
        << "the pane logs part at byte "
        << std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    pool_free();
}

} // namespace
