// kqm-explore over a small vault: the shortest win with its answer, the dead end
// of a broken key, a random reply found on its lucky outcome, the texts and the
// place no command reaches, the same report whatever the number of workers, and
// key files that kqm-run plays to the end.  The demo, from a saved game late in
// the walkthrough: the shortest way to its winning text.
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each wrapper below goes through here with its own program and time limit, so a change to how
// programs are started belongs in this one place.
RunResult run(const char *exe, const std::string &dir, const std::vector<std::string> &args,
              const std::string &input, int timeout)
{
    RunRequest r;
    r.exe = exe;
    r.args = args;
    r.dir = dir;
    r.input = input;
    r.timeout = timeout;
    return run_program(r);
}

// The explorer gets no input and a limit of 120, twice that of the other two programs, because it
// searches instead of following one line of play.
RunResult explore(const std::string &dir, const std::vector<std::string> &args)
{
    return run(KQM_EXPLORE_PATH, dir, args, "", 120);
}

RunResult kqm_test(const std::string &dir, const std::vector<std::string> &args)
{
    return run(KQM_TEST_PATH, dir, args, "", 60);
}

// The world's name is the only argument and the keys go in as input unchanged, so the contents of
// a key file can be passed as they stand.
RunResult play(const std::string &dir, const std::string &name, const std::string &keys)
{
    return run(KQM_RUN_PATH, dir, {name}, keys, 60);
}

// The report without its line of figures, which hold the time taken.
std::string without_figures(const std::string &report)
{
    // The cut runs from the marker up to the newline, which stays: "A\nSearch: x\nB" becomes
    // "A\n\nB". A report without the marker comes back whole. The line of figures has to end in a
    // newline, since substr throws when given npos as its start.
    size_t at = report.find("Search: ");
    if (at == std::string::npos) return report;
    size_t end = report.find('\n', at);
    return report.substr(0, at) + report.substr(end);
}

TEST(Vault, FindsTheWinTheDeadEndTheLuckyReplyAndWhatNoOneReaches)
{
    RunResult r = explore(KQM_TEST_DATA, {"-j", "1", "--quiet", "vault"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string &out = r.out;
    // The notes below that something is never shown, entered or run can only be relied on when the
    // search covered everything, so completeness is checked first.
    EXPECT_NE(out.find("Search: complete:"), std::string::npos) << out;
    EXPECT_NE(out.find("States leave out the variables no condition reads: moves\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Goal: score 10, the highest score reached\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Shortest win: 3 commands: get key, open door [y], north\n"), std::string::npos)
        << out;
    // The score reaches 10 as the door opens, one command before going north ends the game, hence
    // 2 commands here and 3 for the win. The [y] is an answer to a question and does not count as
    // a command.
    EXPECT_NE(out.find("The goal first holds after 2 commands: get key, open door [y]\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  won: 12 ways; the shortest, 3 commands: get key, open door [y], north\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  lost: never\n"), std::string::npos) << out;
    // One string holds the whole list, so the order is checked too, with the shorter sequence
    // first. The two counts of 3 add up to the 6 states.
    EXPECT_NE(
        out.find(
            "Dead ends: 6 states from which the goal cannot be reached, by 2 steps\n"
            "  1. break key at Hall (3 times); the shortest, 2 commands: get key, break key\n"
            "  2. break key at Garden (3 times); the shortest, 3 commands: get key, east, break key\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("vault.adv:43:1: note: message 5 is never shown\n"
                       "vault.adv:44:1: note: message 6 is never shown\n"),
              std::string::npos)
        << out;
    // The game ends on entering the vault, before it is described.
    EXPECT_NE(out.find("vault.adv:26:1: note: the description of location 2 is never shown\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("vault.adv:30:1: note: location 4 is never entered\n"), std::string::npos) << out;
    EXPECT_NE(out.find("vault.adv:72:6: note: event line 5 never runs\n"), std::string::npos) << out;
    EXPECT_NE(out.find("vault.adv:86:6: note: action line 11 never runs\n"), std::string::npos) << out;
    // These two look for the text without a file position, so a note about either message fails
    // the test wherever the message stands in the source.
    EXPECT_EQ(out.find("message 3 is never"), std::string::npos) << out;
    EXPECT_EQ(out.find("message 4 is never"), std::string::npos) << out;

    // The report made with one worker is the reference. Three workers must give the same text,
    // order included, apart from the figures.
    RunResult many = explore(KQM_TEST_DATA, {"-j", "3", "--quiet", "vault"});
    EXPECT_EQ(without_figures(many.out), without_figures(out));

    RunResult json = explore(KQM_TEST_DATA, {"-j", "2", "--json", "vault"});
    // The bird sings only on the lucky outcome of its random test.
    EXPECT_NE(json.out.find("{\"what\": \"message\", \"number\": 3, \"place\": \"vault.adv:41:1\", "
                            "\"times\": 96, \"sequence\": {\"commands\": [{\"words\": \"wait\", "
                            "\"choices\": \"T\"}], \"keys\": \"nwait\\n\", \"needs_chance\": true}}"),
              std::string::npos)
        << json.out;
}

TEST(Vault, KeyAndTestFilesReplay)
{
    // The explorer writes its key and test files to ".", so it works on a copy of the world in a
    // folder of its own.
    TempDir dir("explore");
    ASSERT_TRUE(write_file(dir.file("vault.adv"), read_file(std::string(KQM_TEST_DATA) + "/vault.adv")));
    RunResult r = explore(dir.path, {"--quiet", "--keys", ".", "--tests", ".", "vault"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string win = read_file(dir.file("win.keys"));
    // Commands end in a newline while answers are single keys without one: n at the start, y after
    // "open door", running straight into "north", and a last n for "Again?".
    EXPECT_EQ(win, "nget key\nopen door\nynorth\nn");
    RunResult played = play(dir.path, "vault", win);
    EXPECT_NE(played.out.find("3|You found the treasure!"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("3|Again?n"), std::string::npos) << played.out;
    std::string dead = read_file(dir.file("dead-end-1.keys"));
    // No closing n here: breaking the key does not end the game, so "Again?" is not asked.
    EXPECT_EQ(dead, "nget key\nbreak key\n");
    EXPECT_NE(play(dir.path, "vault", dead).out.find("3|The key snaps in two."), std::string::npos);
    EXPECT_EQ(read_file(dir.file("vault.sv1")), "");
    // A test file puts answers on lines of their own, spelled out after "?", and ends by checking
    // the score. Its count of 3 again leaves the answers out.
    EXPECT_EQ(read_file(dir.file("win.test")),
              "| win.test: the shortest win kqm-explore found, 3 commands.\n"
              "> get key\n> open door\n? yes\n> north\n? no\n$ score = 10\n");
    RunResult tested = kqm_test(dir.path, {"vault", "win.test", "dead-end-1.test", "dead-end-2.test"});
    EXPECT_EQ(tested.status, 0) << tested.out;
}

TEST(Coin, ALuckyWinComesWithTheSeedThatGivesIt)
{
    TempDir dir("explore-coin");
    ASSERT_TRUE(write_file(dir.file("coin.adv"), read_file(std::string(KQM_TEST_DATA) + "/coin.adv")));
    RunResult r = explore(dir.path, {"--quiet", "--tests", ".", "coin"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Shortest win (the game goes on): 1 commands: dig [+]\n"), std::string::npos)
        << r.out;
    std::string test = read_file(dir.file("win.test"));
    // The whole option, from "--seed=" to the end of its line, is taken from the test file and
    // handed to kqm-test. The win hangs on a random outcome, marked [+], so the replay needs that
    // seed.
    size_t at = test.find("--seed=");
    ASSERT_NE(at, std::string::npos) << test;
    std::string seed = test.substr(at, test.find('\n', at) - at);
    EXPECT_EQ(kqm_test(dir.path, {seed, "coin", "win.test"}).status, 0) << seed;
}

} // namespace

namespace {

TEST(Demo, FromASavedGameTheShortestWinReachesTheWinningText)
{
    TempDir dir("explore-demo");
    std::string demo = std::string(KQM_SOURCE_DIR) + "/examples/demo/";
    ASSERT_TRUE(write_file(dir.file("demo.adv"), read_file(demo + "demo.adv")));
    ASSERT_TRUE(write_file(dir.file("messages.inc"), read_file(demo + "messages.inc")));
    // The walkthrough up to the wick fitted in the great lamp, then a save in slot 1.
    std::string walk = read_file(demo + "walkthrough.keys");
    // The 9 added to this position below is the length of "fit wick" and its newline, so the
    // walkthrough is cut just after that command. The 1 after "save" picks the slot and needs no
    // newline.
    size_t at = walk.find("fit wick\n");
    ASSERT_NE(at, std::string::npos);
    play(dir.path, "demo", walk.substr(0, at + 9) + "save\n1");
    ASSERT_FALSE(read_file(dir.file("demo.sv1")).empty());

    // The depth equals the length of the expected win, 5 commands, so a change to the demo that
    // makes the win longer puts it out of reach of this search.
    RunResult r =
        explore(dir.path, {"--quiet", "--from-save", "demo.sv1", "--depth", "5", "--keys", ".", "demo"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(
                  "Shortest win: 5 commands: wear coat, light lamp, wind clockwor, east, clean glass\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find(
            "  1. east at The lamp room (120 times), the game ends; the shortest, 1 commands: east\n"),
        std::string::npos)
        << r.out;
    std::string win = read_file(dir.file("win.keys"));
    // A win found from a save starts by restoring it: y accepts and 1 names the slot, where a win
    // from the beginning starts with n. It therefore has to be played in the folder that holds
    // demo.sv1.
    EXPECT_EQ(win.substr(0, 2), "y1");
    RunResult played = play(dir.path, "demo", win);
    EXPECT_NE(played.out.find("You have saved the Petrel! Final score 100 of 100"), std::string::npos)
        << played.out;
}

} // namespace

namespace {

TEST(Demo, FromTheEndOfATestFileTheWinIsATestThatPasses)
{
    TempDir out("explore-tests");
    std::string demo = std::string(KQM_SOURCE_DIR) + "/examples/demo";
    // The run takes place in the demo's own folder, where the relative path of the test file
    // resolves, while the results go to the temporary folder.
    RunResult r = explore(demo, {"--quiet", "--from-test", "tests/07-lamp.test", "--depth", "4",
                                 "--tests", out.path, "--keys", out.path, "demo"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Shortest win: 3 commands: wear coat, east, clean glass\n"), std::string::npos)
        << r.out;
    std::string test = read_file(out.file("win.test"));
    // The match begins partway through the path because what comes before it depends on where the
    // sources lie. Only the commands after the end of the earlier test are listed.
    EXPECT_NE(test.find("/examples/demo/tests/07-lamp.test\n> wear coat\n> east\n> clean glass\n? no\n"
                        "$ score = 100\n"),
              std::string::npos)
        << test;
    RunResult tested = kqm_test(demo, {"demo", out.file("win.test")});
    EXPECT_EQ(tested.status, 0) << tested.out;
    // The key file gets no help from the earlier test: play passes just the world's name and the
    // keys, so the keys alone must lead to the winning text.
    RunResult played = play(demo, "demo", read_file(out.file("win.keys")));
    EXPECT_NE(played.out.find("You have saved the Petrel!"), std::string::npos);
}

} // namespace
