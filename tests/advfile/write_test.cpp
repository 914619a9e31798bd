// A compiled file is replaced only by a complete new one: whichever write or the
// close fails, the result is -1, the earlier file is intact and no temporary
// file stays behind.
#include "helpers.h"

#include "advfile/advfile.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(WriteTest, AnyFailedStepKeepsTheEarlierFile)
{
    TempDir dir{"advfile"};
    std::string path = dir.file("game.kqm");
    fresh_world();
    ASSERT_EQ(write_compiled_file(path.c_str()), 0);
    std::string earlier = read_file(path);
    build_sample_world();
    int step = 1;
    for (;; step++) {
        advfile_fail_step(step);
        int r = write_compiled_file(path.c_str());
        if (r == 0) break;
        EXPECT_EQ(r, -1);
        EXPECT_EQ(read_file(path), earlier) << "failed at step " << step;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "failed at step " << step;
        ASSERT_LT(step, 100);
    }
    advfile_fail_step(0);
    EXPECT_GT(step, 8); /* every block and the close were tried */
    std::string now = read_file(path);
    EXPECT_NE(now, earlier);
    EXPECT_EQ(read_gzip(path).substr(0, 6), "KQBv23");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(WriteTest, UncreatableFileFails)
{
    TempDir dir{"advfile"};
    fresh_world();
    EXPECT_EQ(write_compiled_file(dir.file("no/such/folder/game.kqm").c_str()), -1);
    std::filesystem::create_directory(dir.file("taken.kqm")); /* cannot be replaced */
    EXPECT_EQ(write_compiled_file(dir.file("taken.kqm").c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("taken.kqm.tmp")));
}

} // namespace
