// The paths the READMEs show a newcomer: every program they name under
// build-play/ is one the build makes (the play command builds them all there),
// the examples' own READMEs name no other build folder, and the main README
// names the test command's build/ only for its benchmarks.
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(NewcomerPaths, ProgramsTheReadmesNameAreBuilt)
{
    std::string built = fs::path(KQM_RUN_PATH).parent_path().string();
    std::vector<fs::path> readmes = {fs::path(KQM_SOURCE_DIR) / "README.md"};
    for (const auto &e : fs::directory_iterator(fs::path(KQM_SOURCE_DIR) / "examples"))
        if (fs::exists(e.path() / "README.md")) readmes.push_back(e.path() / "README.md");
    const std::regex program("build-play/([A-Za-z0-9_-]+)");
    const std::regex other_build("(^|[^-\\w])build(-[a-z]+)?/");
    int named = 0;
    for (const fs::path &readme : readmes) {
        std::string text = read_file(readme.string());
        ASSERT_FALSE(text.empty()) << readme;
        for (std::sregex_iterator m(text.begin(), text.end(), program), end; m != end; ++m) {
            named++;
            EXPECT_TRUE(fs::exists(fs::path(built) / (*m)[1].str()))
                << readme << " names build-play/" << (*m)[1] << ", which the build does not make";
        }
        if (readme.parent_path().parent_path().filename() != "examples") {
            const std::regex test_build("(^|[^-\\w./])build/([\\w.-]*)");
            for (std::sregex_iterator m(text.begin(), text.end(), test_build), end; m != end; ++m)
                EXPECT_TRUE((*m)[2].str().empty() || (*m)[2].str() == "bench")
                    << readme << " names " << (*m)[0] << ", which the play command does not make";
            continue;
        }
        for (std::sregex_iterator m(text.begin(), text.end(), other_build), end; m != end; ++m)
            EXPECT_EQ((*m)[2].str(), "-play") << readme << " names a folder " << (*m)[0];
    }
    EXPECT_GT(named, 0);
    std::string play = read_file(std::string(KQM_SOURCE_DIR) + "/scripts/play.sh");
    EXPECT_EQ(play.find("--target"), std::string::npos) << "the play command builds every program";
}
