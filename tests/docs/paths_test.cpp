// The paths the READMEs show a newcomer: every program they name under
// build-play/ is one the build makes (the play command builds them all there),
// the examples' own READMEs name no other build folder, and the main README
// names the test command's build/ only for its benchmarks.
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

/* A build folder a text names: "build", its suffix ("-play", or empty), then '/'
   and the name after it, as far as file names go. */
struct Mention {
    std::string suffix;
    std::string name;
};

bool word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/* Every mention whose "build" stands after the start, or after a character that is
   neither a word character nor one of `not_after`. */
std::vector<Mention> mentions(const std::string &text, std::string_view not_after)
{
    std::vector<Mention> found;
    for (size_t at = text.find("build"); at != std::string::npos; at = text.find("build", at + 1)) {
        if (at > 0
            && (word_char(text[at - 1]) || not_after.find(text[at - 1]) != std::string_view::npos))
            continue;
        size_t p = at + 5, suffix = p;
        if (p < text.size() && text[p] == '-') {
            while (++p < text.size() && text[p] >= 'a' && text[p] <= 'z') {
            }
            if (p == suffix + 1) continue;
        }
        if (p >= text.size() || text[p] != '/') continue;
        size_t name = ++p;
        while (p < text.size() && (word_char(text[p]) || text[p] == '.' || text[p] == '-')) p++;
        found.push_back({text.substr(suffix, name - 1 - suffix), text.substr(name, p - name)});
    }
    return found;
}

} // namespace

TEST(NewcomerPaths, ProgramsTheReadmesNameAreBuilt)
{
    std::string built = fs::path(KQM_RUN_PATH).parent_path().string();
    std::vector<fs::path> readmes = {fs::path(KQM_SOURCE_DIR) / "README.md"};
    for (const auto &e : fs::directory_iterator(fs::path(KQM_SOURCE_DIR) / "examples"))
        if (fs::exists(e.path() / "README.md")) readmes.push_back(e.path() / "README.md");
    int named = 0;
    for (const fs::path &readme : readmes) {
        std::string text = read_file(readme.string());
        ASSERT_FALSE(text.empty()) << readme;
        for (const Mention &m : mentions(text, "-")) {
            std::string program = m.name.substr(0, m.name.find('.'));
            if (m.suffix != "-play" || program.empty()) continue;
            named++;
            EXPECT_TRUE(fs::exists(fs::path(built) / program))
                << readme << " names build-play/" << program << ", which the build does not make";
        }
        if (readme.parent_path().parent_path().filename() != "examples") {
            for (const Mention &m : mentions(text, "-./"))
                EXPECT_TRUE(!m.suffix.empty() || m.name.empty() || m.name == "bench")
                    << readme << " names build/" << m.name << ", which the play command does not make";
            continue;
        }
        for (const Mention &m : mentions(text, "-"))
            EXPECT_EQ(m.suffix, "-play") << readme << " names a folder build" << m.suffix << "/";
    }
    EXPECT_GT(named, 0);
    std::string play = read_file(std::string(KQM_SOURCE_DIR) + "/scripts/play.sh");
    EXPECT_EQ(play.find("--target"), std::string::npos) << "the play command builds every program";
}
