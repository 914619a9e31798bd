// The transcript file written by the transcript key, played through kqm-run: what
// it holds (places once and again when they change, commands, answers, UTF-8),
// adding to the end on every start, refusing a planted link or pipe, and leaving
// what is drawn exactly as it was.
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* Two places, a status line that changes on every command, an object that changes
   the description when taken, and a name with the code page 437 byte of e acute. */
const char *const adventure =
    "[System]\nTitle=Caf\x82 test\nStartLocation=1\nMaxItems=4\nBoolean=yn\nPrompt=>\n"
    "ShowExits=y\nStatusLine=Turns: %turns%\n"
    "[Sysmsg]\n#1,What?\n#5,No way.\n#8,Not now.\n#10,OK.\n#11,You see:\n#12,You carry:\n"
    "#14,nothing.\n#19,Exits:\n#23,Restore?\n#24,Quit?\n#26,Again?\n"
    "[Directions]\n#1,north\n#2,south\n"
    "[Locations]\n#0,Dark,,0\nDark.\n#1,Caf\x82,,0,2\nA small caf\x82.\n#2,Street,,0,0,1\nA street.\n"
    "[Objects]\n#1,cup,1,1\n"
    "[Verbs]\n#1,n\n#2,s\n#11,i\n#12,look\n#14,take\n#23,quit\n"
    "[Nouns]\n#1,cup\n"
    "[Vars]\nturns\n"
    "[Events]\nif\nthen add turns 1\n";

struct TranscriptFileTest : ::testing::Test {
    TempDir tmp{"transcript"};

    void SetUp() override
    {
        ASSERT_FALSE(tmp.path.empty());
        ASSERT_TRUE(write_file(tmp.file("cafe.adv"), adventure));
    }

    RunResult play(const std::string &keys)
    {
        RunRequest r;
        r.exe = KQM_RUN_PATH;
        r.args = {"cafe"};
        r.dir = tmp.path;
        r.input = keys;
        r.timeout = 60;
        return run_program(r);
    }

    std::string record() { return read_file(tmp.file("cafe-transcript.txt")); }
};

/* The file without its heading lines, which hold the time. */
std::string without_headings(const std::string &text, int *headings)
{
    std::string out;
    *headings = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size() - 1;
        std::string line = text.substr(at, nl + 1 - at);
        if (line.rfind("=== Caf\xc3\xa9 test, ", 0) == 0)
            ++*headings;
        else
            out += line;
        at = nl + 1;
    }
    return out;
}

TEST_F(TranscriptFileTest, HoldsWhatAReaderFollows)
{
    RunResult r = play("n{Transcript}take cup\ntake cup\nlook\nn\ni\nquit\nynn");
    EXPECT_EQ(r.status, 0);
    int headings;
    std::string body = without_headings(record(), &headings);
    EXPECT_EQ(headings, 1);
    /* The command being typed when the key came is there whole; the first display
       after the start is shown in full; the status line alone changing shows
       nothing (the second take); look shows the place in full; the line being
       typed at the end is left out. */
    EXPECT_EQ(body,
              ">take cup\n"
              "OK.\n"
              "Caf\xc3\xa9\n"
              "Turns: 2\n"
              "A small caf\xc3\xa9.\n"
              "Exits: north.\n"
              ">take cup\n"
              ">look\n"
              "Caf\xc3\xa9\n"
              "Turns: 3\n"
              "A small caf\xc3\xa9.\n"
              "Exits: north.\n"
              ">n\n"
              "OK.\n"
              "Street\n"
              "Turns: 5\n"
              "A street.\n"
              "Exits: south.\n"
              ">i\n"
              "You carry: cup.\n"
              ">quit\n"
              "Quit?y\n"
              "(y/n)? n\n"
              "Again?n\n");
}

TEST_F(TranscriptFileTest, EachStartAddsToTheEnd)
{
    play("n{Transcript}i\n");
    std::string first = record();
    play("n{Transcript}look\n{Transcript}i\n{Transcript}n\n");
    std::string both = record();
    ASSERT_EQ(both.compare(0, first.size(), first), 0) << both;
    int headings;
    std::string body = without_headings(both, &headings);
    EXPECT_EQ(headings, 3);
    EXPECT_EQ(body.find(">i\nYou carry: nothing.\n"), 0u) << body;
    /* Stopped before "i" of the second run, so it is not there. */
    EXPECT_EQ(body.find(">i\n", 1), std::string::npos) << body;
    EXPECT_NE(body.find(">n\nOK.\nStreet\n"), std::string::npos) << body;
}

TEST_F(TranscriptFileTest, PlantedLinkOrPipeIsNeitherFollowedNorWaitedOn)
{
    const std::string victim = tmp.file("victim.txt");
    ASSERT_TRUE(write_file(victim, "keep me\n"));
    ASSERT_EQ(symlink(victim.c_str(), tmp.file("cafe-transcript.txt").c_str()), 0);
    RunResult r = play("n{Transcript}i\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(victim), "keep me\n");

    ASSERT_EQ(unlink(tmp.file("cafe-transcript.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(tmp.file("cafe-transcript.txt").c_str(), 0600), 0);
    r = play("n{Transcript}i\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("3|You carry: nothing."), std::string::npos);
}

TEST_F(TranscriptFileTest, DrawsNothingOfItsOwn)
{
    const std::string keys = "n{Transcript}take cup\nn\n{Transcript}i\n";
    std::string with_key = play(keys).out;
    std::string plain = play("ntake cup\nn\ni\n").out;
    EXPECT_EQ(with_key, plain);
}

}  // namespace
