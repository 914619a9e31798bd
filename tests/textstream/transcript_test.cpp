// The transcript file written by the transcript key, played through kqm-run and
// kqm-text: what it holds (places once and again when they change, commands,
// answers, UTF-8), adding to the end on every start, refusing what saves refuse
// under its name, stopping and saying so when a write fails, and leaving what is
// drawn exactly as it was.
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

    RunResult play(const std::string &keys, const char *exe = KQM_RUN_PATH,
                   unsigned long long file_size_limit = 0)
    {
        RunRequest r;
        r.exe = exe;
        r.args = {"cafe"};
        r.dir = tmp.path;
        r.input = keys;
        r.timeout = 60;
        r.file_size_limit = file_size_limit;
        return run_program(r);
    }

    /* kqm-text, whose output shows the notes the window shows in its title. */
    RunResult play_text(const std::string &keys, unsigned long long file_size_limit = 0)
    {
        return play(keys, KQM_TEXT_PATH, file_size_limit);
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
        if (line.rfind("=== ", 0) == 0)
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
    EXPECT_EQ(body, ">take cup\n"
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
                    "[The game is over]\n"
                    "Again?n\n");
}

/* A description and a message longer than their panes' lines, two objects, an
   undo: each text is one paragraph, a take tells only the objects line, the undo
   tells the place in full. */
TEST_F(TranscriptFileTest, ReadsAsProse)
{
    const std::string description =
        "A long hall of grey stone, its walls hung with faded banners of houses long "
        "gone, and a cold draught coming from somewhere beyond the stairs.";
    const std::string shout =
        "You shout as loud as you can, and the echo rolls down the hall, up the stairs and "
        "back again, until the whole house seems to be shouting with you.";
    ASSERT_TRUE(write_file(
        tmp.file("hall.adv"),
        "[System]\nTitle=Hall\nStartLocation=1\nMaxItems=4\nBoolean=yn\nPrompt=>\nShowExits=y\n"
        "[Sysmsg]\n#1,What?\n#10,OK.\n#11,You see:\n#12,You carry:\n#14,nothing.\n#19,Exits:\n"
        "#23,Restore?\n#24,Quit?\n#26,Again?\n"
        "[Directions]\n#1,north\n#2,south\n"
        "[Locations]\n#0,Dark,,0\nDark.\n#1,Hall,,0,2\n"
            + description
            + "\n#2,Yard,,0,0,1\nA yard.\n"
              "[Objects]\n#1,cup,1,1\n#2,spoon,1,1\n"
              "[Messages]\n#1,"
            + shout
            + "\n"
              "[Verbs]\n#1,n\n#2,s\n#11,i\n#12,look\n#14,take\n#23,quit\n#30,shout\n"
              "[Nouns]\n#1,cup\n#2,spoon\n"
              "[Actions]\nif verb shout\nthen message 1\n"));
    RunRequest r;
    r.exe = KQM_RUN_PATH;
    r.args = {"hall"};
    r.dir = tmp.path;
    r.input = "n{Transcript}look\ntake cup\nshout\n{Undo}quit\nynn";
    r.timeout = 60;
    EXPECT_EQ(run_program(r).status, 0);
    int headings;
    std::string body = without_headings(read_file(tmp.file("hall-transcript.txt")), &headings);
    EXPECT_EQ(body, ">look\n"
                    "Hall\n"
                        + description
                        + "\n"
                          "You see: cup, spoon.\n"
                          "Exits: north.\n"
                          ">take cup\n"
                          "OK.\n"
                          "You see: spoon.\n"
                          ">shout\n"
                        + shout
                        + "\n"
                          ">\n"
                          "Hall\n"
                        + description
                        + "\n"
                          "You see: spoon.\n"
                          "Exits: north.\n"
                          ">quit\n"
                          "Quit?y\n"
                          "(y/n)? n\n"
                          "[The game is over]\n"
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

int count_of(const std::string &s, const std::string &part)
{
    int n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) n++;
    return n;
}

/* What may stand under the file's name: each is refused as a save refuses it,
   nothing is written through it or waited on, and the player is told. */
TEST_F(TranscriptFileTest, RefusesWhatSavesRefuse)
{
    enum Plant { SYMBOLIC_LINK, DANGLING_LINK, HARD_LINK, READ_ONLY, PIPE };
    const struct {
        Plant plant;
        const char *what;
    } cases[] = {
        {SYMBOLIC_LINK, "a symbolic link"},
        {DANGLING_LINK, "a link to nothing"},
        {HARD_LINK, "a second name of another file"},
        {READ_ONLY, "a read-only file"},
        {PIPE, "a pipe"},
    };
    const std::string name = tmp.file("cafe-transcript.txt");
    const std::string victim = tmp.file("victim.txt");
    const std::string nowhere = tmp.file("nowhere.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unlink(name.c_str());
        ASSERT_TRUE(write_file(victim, "keep me\n"));
        switch (c.plant) {
        case SYMBOLIC_LINK: ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0); break;
        case DANGLING_LINK: ASSERT_EQ(symlink(nowhere.c_str(), name.c_str()), 0); break;
        case HARD_LINK: ASSERT_EQ(link(victim.c_str(), name.c_str()), 0); break;
        case READ_ONLY:
            ASSERT_TRUE(write_file(name, "keep me\n"));
            ASSERT_EQ(chmod(name.c_str(), 0444), 0);
            break;
        case PIPE: ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); break;
        }
        RunResult r = play_text("n{Transcript}i\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("[The transcript cannot be written]\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("You carry: nothing."), std::string::npos) << r.out;
        EXPECT_EQ(read_file(victim), "keep me\n");
        EXPECT_NE(access(nowhere.c_str(), F_OK), 0);
        if (c.plant == READ_ONLY) {
            EXPECT_EQ(read_file(name), "keep me\n");
        }
    }
}

/* A disk that fills up while the file is written: the file stops, the player is
   told once, and the game goes on. */
TEST_F(TranscriptFileTest, AFailedWriteStopsTheFileAndSaysSo)
{
    const unsigned long long room = 1024;
    std::string keys = "n{Transcript}";
    for (int i = 0; i < 30; i++) keys += "look\n";
    keys += "i\n";
    RunResult r = play_text(keys, room);
    EXPECT_EQ(r.status, 0);
    const std::string stopped = "[The transcript stopped: the file could not be written]\n";
    EXPECT_EQ(count_of(r.out, "[Transcript to cafe-transcript.txt]\n"), 1) << r.out;
    EXPECT_EQ(count_of(r.out, stopped), 1) << r.out;
    EXPECT_LT(r.out.find(stopped), r.out.find("You carry: nothing.")) << r.out;
    std::string file = record();
    EXPECT_GT(file.size(), 0u);
    EXPECT_LE(file.size(), room);
    EXPECT_EQ(file.find(">i\n"), std::string::npos);
}

TEST_F(TranscriptFileTest, DrawsNothingOfItsOwn)
{
    const std::string keys = "n{Transcript}take cup\nn\n{Transcript}i\n";
    std::string with_key = play(keys).out;
    std::string plain = play("ntake cup\nn\ni\n").out;
    EXPECT_EQ(with_key, plain);
}

} // namespace
