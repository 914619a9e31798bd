// Whole games played through kqm-run as a separate process.  Every case of the
// data folder is three files: NAME.adv (the adventure), NAME.keys (the key stream
// on standard input) and NAME.expected (the transcript on standard output).  A
// case is played in a fresh folder, as the adventure NAME, so its saved games
// stay there; a case whose name begins with "debug-" is played with --debug.
#include "support/support.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/* Plays `name` in `dir` with the keys of `keys`; the transcript and the exit
   status come back. */
int play(const fs::path &dir, const std::string &name, const fs::path &keys, bool debug,
         std::string *transcript)
{
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    if (debug) request.args.push_back("--debug");
    request.args.push_back(name);
    request.dir = dir;
    request.input = read_file(keys);
    request.timeout = 120;
    RunResult r = run_program(request);
    *transcript = r.out;
    return r.status;
}

std::vector<std::string> case_names()
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(KQM_TEST_DATA))
        if (e.path().extension() == ".adv"
            && fs::exists(fs::path(e.path()).replace_extension(".expected")))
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
    TempDir tmp("play-" + name);
    ASSERT_FALSE(tmp.path.empty());
    const fs::path dir = tmp.path;
    fs::copy_file(data / (name + ".adv"), dir / (name + ".adv"));
    std::string transcript;
    int status = play(dir, name, data / (name + ".keys"), name.rfind("debug-", 0) == 0, &transcript);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(transcript, read_file(data / (name + ".expected")));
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
        "n",     "s",      "e",       "w",        "u",       "d",    "i",     "l",    "look",  "take ",
        "drop ", "wear ",  "remove ", "examine ", "lamp",    "key",  "cloak", "coin", "open",  "door",
        "save",  "load",   "quit",    "pull",     "lever",   "wait", "%",     "%3",   " ",     "'",
        "y",     "n",      "1",       "5",        "9",       "0",    "j",     "k",    "{Esc}", "{BS}",
        "{Up}",  "{Down}", "{F12}",   "{PrtSc}",  "{Enter}", "\n",   "\n",    "\n",   "x",
    };
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof *pieces - 1);
    TempDir tmp("play-random");
    ASSERT_FALSE(tmp.path.empty());
    const fs::path dir = tmp.path;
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
}

/* Pictures switched off for a move and on again show the new place's picture at
   once: the screen is then exactly what it is when they were never switched off. */
TEST(PicturesSwitch, OnAgainDrawsThePictureOfWhereThePlayerIs)
{
    const fs::path demo = fs::path(KQM_SOURCE_DIR) / "examples" / "demo";
    std::vector<std::string> shots;
    for (const char *keys : {"ne\n{PrtSc}", "n{F12}e\n{F12}{PrtSc}"}) {
        TempDir tmp("play-pictures");
        ASSERT_FALSE(tmp.path.empty());
        const fs::path dir = tmp.path;
        fs::copy_file(demo / "demo.adv", dir / "demo.adv");
        fs::copy_file(demo / "messages.inc", dir / "messages.inc");
        fs::copy(demo / "pics", dir / "pics", fs::copy_options::recursive);
        write_file((dir / "keys.txt").string(), keys);
        std::string log;
        EXPECT_EQ(play(dir, "demo", dir / "keys.txt", false, &log), 0);
        shots.push_back(read_file((dir / "scrshot.bmp").string()));
        ASSERT_GT(shots.back().size(), 800u * 600u) << keys;
    }
    EXPECT_TRUE(shots[0] == shots[1]);
}

} // namespace
