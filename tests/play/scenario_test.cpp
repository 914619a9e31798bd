// Whole games played through kqm-run as a separate process.  Every case of the
// data folder is three files: NAME.adv (the adventure), NAME.keys (the key stream
// on standard input) and NAME.expected (the transcript on standard output).  A
// case is played in a fresh folder, as the adventure NAME, so its saved games
// stay there; a case whose name begins with "debug-" is played with --debug.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path fresh_folder(const std::string &name)
{
    fs::path dir = fs::temp_directory_path() /
                   ("kqm-play-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

/* Plays `name` in `dir` with the keys of `keys`; the transcript and the exit
   status come back. */
int play(const fs::path &dir, const std::string &name, const fs::path &keys, bool debug,
         std::string *transcript)
{
    std::string cmd = "cd '" + dir.string() + "' && timeout 120 '" KQM_RUN_PATH "' " +
                      (debug ? "--debug " : "") + name + " < '" + keys.string() + "' > out.txt";
    int status = system(cmd.c_str());
    *transcript = read_all(dir / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> case_names()
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(KQM_TEST_DATA))
        if (e.path().extension() == ".adv" && fs::exists(fs::path(e.path()).replace_extension(".expected")))
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Scenario : ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

TEST_P(Scenario, TranscriptMatches)
{
    const std::string name = GetParam();
    const fs::path data(KQM_TEST_DATA);
    fs::path dir = fresh_folder(name);
    fs::copy_file(data / (name + ".adv"), dir / (name + ".adv"));
    std::string transcript;
    int status = play(dir, name, data / (name + ".keys"), name.rfind("debug-", 0) == 0, &transcript);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(transcript, read_all(data / (name + ".expected")));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, Scenario, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string> &i) {
                             std::string s = i.param;
                             for (char &c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

/* Keys the player might press, weighted towards the adventure's own words so the
   stream reaches deep into the game, with every special key mixed in. */
TEST(RandomKeys, LongStreamEndsCleanly)
{
    const char *pieces[] = {
        "n", "s", "e", "w", "u", "d", "i", "l", "look", "take ", "drop ", "wear ", "remove ",
        "examine ", "lamp", "key", "cloak", "coin", "open", "door", "save", "load", "quit",
        "pull", "lever", "wait", "%", "%3", " ", "'", "y", "n", "1", "5", "9", "0",
        "j", "k", "{Esc}", "{BS}", "{Up}", "{Down}", "{F12}", "{PrtSc}", "{Enter}", "\n", "\n", "\n", "x",
    };
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof *pieces - 1);
    fs::path dir = fresh_folder("random");
    std::ofstream keys(dir / "keys.txt", std::ios::binary);
    for (int count = 0; count < 20000;) {
        if (rng() % 50 == 0) {
            keys << "{" << (rng() % 400) << "}";
            count++;
            continue;
        }
        const char *piece = pieces[pick(rng)];
        keys << piece;
        count += piece[0] == '{' ? 1 : static_cast<int>(strlen(piece));
    }
    keys.close();
    fs::copy_file(fs::path(KQM_TEST_DATA) / "random" / "tower.adv", dir / "tower.adv");
    std::string transcript;
    EXPECT_EQ(play(dir, "tower", dir / "keys.txt", true, &transcript), 0);
    EXPECT_FALSE(transcript.empty());
    fs::remove_all(dir);
}

}
