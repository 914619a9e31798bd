// Long scenes that end by themselves, played by the real kqm-run: however long a
// finite walk is, however many pauses the player skips, however much it draws or
// however many rounds its loops take, every line of it runs, and so does the
// command after it.  (The endless walks that are cut off are in hostile_test.)
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char HEAD[] = "[System]\nStartLocation=1\n[Sysmsg]\n#1,What?\n#23,Restore?\n"
                    "[Locations]\n#0,Dark,,0\nDark.\n#1,Hall,,0\nA hall.\n"
                    "[Objects]\n#1,bell,0,1\n"
                    "[Verbs]\n#30,act\n#31,tally\n[Vars]\nscore\nn\nm\nv\n";

/* The scene of one verb, with messages 1 to 4 as verses and the tally after it. */
std::string adventure(const std::string &messages, const std::string &scene)
{
    return std::string(HEAD)
           + "[Messages]\n#1,First verse.\n#2,Second verse.\n#3,Third verse.\n"
             "#4,Fourth verse.\n#5,Line %n%.\n#6,Score %score%, rounds %m%, bell %v%.\n"
           + messages + "[Actions]\nif verb tally\nthen message 6\nif verb act\nbegin\n" + scene
           + "end\n";
}

std::string times(int count, const std::string &piece)
{
    std::string out;
    for (int i = 0; i < count; i++) out += piece;
    return out;
}

TEST(LongWalks, FiniteScenesRunToTheirEnd)
{
    const struct {
        const char *what;
        std::string source;
        std::string keys;
        std::vector<std::string> shown; /* pieces of the transcript, in order */
    } scenes[] = {
        /* Four verses joined by continue, each pausing as long as a line can, the
           last scoring: the player skips every pause. */
        {"verses with long pauses",
         adventure("", "then message 1 pause 32767 continue\nthen message 2 pause 32767 continue\n"
                       "then message 3 pause 32767 continue\nthen message 4 pause 32767 add score 10\n"),
         "nact\ntally\n",
         {"3|First verse.\n3|Second verse.\n3|Third verse.\n3|Fourth verse.\n",
          "3|Score 10, rounds 0, bell 0.\n"}},
        /* Three hundred lines of a scene, a dozen of them pausing half a minute, then
           a change to the world. */
        {"a long scene with a dozen pauses",
         adventure("", times(12, times(25, "then add n 1 message 5\n") + "then pause 30000\n")
                           + "then create 1 set v 1\n"),
         "nact\ntally\n",
         {"3|Line 300.\n", "3|Score 0, rounds 0, bell 1.\n"}},
        /* Far more rounds of a loop than any earlier bound let through. */
        {"many rounds",
         adventure("", "then set m 0\nwhile lt m 5\nbegin\nthen set n -32768\nwhile lt n 32767\n"
                       "then add n 1\nthen add m 1\nend\n"),
         "nact\ntally\n",
         {"3|Score 0, rounds 5, bell 0.\n"}},
        /* Twelve thousand lines scrolled through the dialogue pane in one walk. */
        {"much drawing",
         adventure("", "then set n 0\nwhile lt n 12000\nthen add n 1 message 5\nthen set v 2\n"),
         "nact\ntally\n",
         {"3|Line 12000.\n", "3|Score 0, rounds 0, bell 2.\n"}},
        /* A loop that asks until the player chooses 1: the same answer twice over is
           no endless loop. */
        {"a question in a loop",
         adventure("#7,Choose.\n", "then set v 2\nwhile gt v 1\nthen message 7 mchoiche v 3\n"),
         "nact\n2232221tally\n",
         {"3|Score 0, rounds 0, bell 1.\n"}},
    };
    for (const auto &s : scenes) {
        SCOPED_TRACE(s.what);
        TempDir tmp("long-walk");
        ASSERT_FALSE(tmp.path.empty());
        write_file(tmp.file("scene.adv"), s.source);
        RunRequest request;
        request.exe = KQM_RUN_PATH;
        request.args = {"scene"};
        request.dir = tmp.path;
        request.input = s.keys;
        request.timeout = 120;
        RunResult r = run_program(request);
        EXPECT_EQ(r.status, 0);
        size_t at = 0;
        for (const std::string &piece : s.shown) {
            at = r.out.find(piece, at);
            ASSERT_NE(at, std::string::npos)
                << piece << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
        }
    }
}

} // namespace

namespace {

/* The most objects a world can hold, the player in the dark, and an action list of
   two thousand dark tests that every command goes through: each test looks
   through every object, and still the built-in commands answer, as in a small
   world. */
TEST(LongWalks, TheLargestWorldStillAnswersItsCommands)
{
    std::string source =
        "[System]\nStartLocation=1\n[Sysmsg]\n#1,What?\n#12,You carry:\n#14,nothing.\n#23,Restore?\n"
        "[Locations]\n#0,Dark,,0\nDark.\n#1,Cellar,,1\nA cellar.\n[Objects]\n";
    for (int o = 1; o <= 32766; o++) {
        source += '#';
        source += std::to_string(o);
        source += ",stone,0,0\n";
    }
    source += "[Verbs]\n#11,i\n[Vars]\nn\n[Actions]\n";
    for (int i = 0; i < 2000; i++) source += "if dark\nand eq n 5\nthen add n 1\n";
    TempDir tmp("largest-world");
    ASSERT_FALSE(tmp.path.empty());
    write_file(tmp.file("big.adv"), source);
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.args = {"big"};
    request.dir = tmp.path;
    request.input = "ni\n";
    request.timeout = 120;
    RunResult r = run_program(request);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("3|>i\n3|You carry: nothing.\n"), std::string::npos) << r.out.substr(0, 600);
}

} // namespace
