// The paths the READMEs show a newcomer: every program they name under
// build-play/ is one the build makes (the play command builds them all there),
// and the examples' own READMEs name no other build folder.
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
        if (readme.parent_path().parent_path().filename() != "examples") continue;
        for (std::sregex_iterator m(text.begin(), text.end(), other_build), end; m != end; ++m)
            EXPECT_EQ((*m)[2].str(), "-play") << readme << " names a folder " << (*m)[0];
    }
    EXPECT_GT(named, 0);
    std::string play = read_file(std::string(KQM_SOURCE_DIR) + "/scripts/play.sh");
    EXPECT_EQ(play.find("--target"), std::string::npos) << "the play command builds every program";
}
