// kqm-test as an author runs it, in a folder holding a small adventure: the forms
// of its checks, what a failure reports, questions answered in the file, tests
// that start from another's state, the seed, --update, --junit and --watch; and
// the trace and seed options of kqm-run (and the seed of kqm-text).
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A folder holding lab.adv, where test files are written and kqm-test is run.
struct Lab {
    TempDir tmp{"playtest"};
    Lab() { fs::copy_file(fs::path(KQM_TEST_DATA) / "lab.adv", tmp.file("lab.adv")); }

    RunResult run(const std::vector<std::string> &args) const
    {
        RunRequest request;
        request.exe = KQM_TEST_PATH;
        request.args = args;
        request.dir = tmp.path;
        request.timeout = 60;
        return run_program(request);
    }

    // Writes t.test and runs kqm-test on it.
    RunResult test(const std::string &body, std::vector<std::string> args = {}) const
    {
        write_file(tmp.file("t.test"), body);
        args.push_back("t.test");
        return run(args);
    }
};

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST(KqmTest, EachFormOfCheckPassesAndFails)
{
    Lab lab;
    struct Case {
        const char *body;
        int status;
    };
    const Case cases[] = {
        {"=Restore?n\n> take bell\nOK.\n", 0},
        {"> take bell\nGone.\n", 1},
        // A text the pane wrapped is found across its lines.
        {"> look\nof a description that the pane has to wrap over two lines\n", 0},
        {"> take bell\n!Eh?\n", 0},
        {"> xyzzy\n!Eh?\n", 1},
        {"> xyzzy\n\\!Eh?\n", 1}, // a plain text that starts with a mark
        {"> take bell\n=OK.\n", 0},
        {"> take bell\n=OK\n", 1}, // a whole line, not a part of one
        {"> look\n~Moves [0-9]+\n", 0},
        {"> look\n~^Moves 9$\n", 1},
        {"> take bell\n[dialogue] OK.\n", 0},
        {"> take bell\n[description] OK.\n", 1},
        {"> take bell\n[status] =Moves 1\n[name] =Hall\n[description] Exits: north.\n", 0},
        {"> take bell\n[status] Hall\n", 1},
        {"> n\n$ location 2\n$ location Yard\n$ coin is at Hall\n$ moves = 1\n", 0},
        {"> take bell\n$ brass bell is carried\n$ coin is here\n$ carrying 1\n$ moves >= 1\n", 0},
        {"> take bell\n$ moves > 1\n", 1},
        {"> take bell\n$ pick != 0\n", 1},
        {"> take bell\n$ coin is carried\n", 1},
        {"| a comment\n\n> take bell\n> {Undo}\n[status] Moves 0\n$ brass bell is here\n", 0},
    };
    for (const Case &c : cases) {
        RunResult r = lab.test(c.body);
        EXPECT_EQ(r.status, c.status) << c.body << r.out;
    }
}

TEST(KqmTest, AFailureSaysWhereWhatAndWhy)
{
    Lab lab;
    RunResult r = lab.test("> take bell\n> ring bell\n? y\nBong!\n> take coin\nGone.\n"
                           "> xyzzy\nSomething.\n");
    EXPECT_EQ(r.status, 1);
    const std::string &o = r.out;
    // The test's line, its command, what was expected and what was shown.
    EXPECT_TRUE(has(o, "t.test:4: > ring bell\n    expected: Bong!\n")) << o;
    EXPECT_TRUE(has(o, "      Ding!\n")) << o;
    // The script line that handled it, with the trace of the walk.
    EXPECT_TRUE(has(o, "handled by: lab.adv:88: then message 1\n")) << o;
    EXPECT_TRUE(has(o, "lab.adv:84: if verb ring noun bell carried 1 -- held\n")) << o;
    // A built-in command, and nothing at all.
    EXPECT_TRUE(has(o, "t.test:6: > take coin\n")) << o;
    EXPECT_TRUE(has(o, "handled by: the built-in command of verb 14 (get)\n")) << o;
    EXPECT_TRUE(has(o, "handled by: nothing; system message 1 was shown\n")) << o;
    EXPECT_TRUE(has(o, "kqm-test: 1 test, 0 passed, 1 failed")) << o;
}

TEST(KqmTest, WhatTheReportShowsCannotWorkTheTerminal)
{
    Lab lab;
    // A message with an escape sequence that would retitle a terminal.
    std::string source = read_file(lab.tmp.file("lab.adv"));
    size_t at = source.find("#1,Ding!");
    ASSERT_NE(at, std::string::npos);
    source.replace(at, 8, "#1,Ding\x1b]0;owned\x07!");
    write_file(lab.tmp.file("lab.adv"), source);
    RunResult r = lab.test("> take bell\n> ring bell\n? y\nBong \x1b[2J\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    EXPECT_TRUE(has(r.out, "expected: Bong \\x1b[2J")) << r.out;
    EXPECT_TRUE(has(r.out, "Ding\xe2\x86\x90]0;owned")) << r.out; // ESC drawn as the font's arrow
}

TEST(KqmTest, QuestionsAreAnsweredInTheFile)
{
    Lab lab;
    struct Case {
        const char *body;
        int status;
        const char *shown;
    };
    const Case cases[] = {
        {"> take bell\n> ring bell\n? y\n=(y/n)? y\nDing!\n", 0, ""},
        {"> take bell\n> ring bell\n? no\nYou leave it.\n", 0, ""},
        {"> paint\n? 3\nColour 3.\n", 0, ""},
        {"> paint\n? 7\n? 2\nColour 2.\n", 0, ""}, // 7 is ignored, 2 answers
        // The restore question is the author's to answer when the file says so.
        {"? y\n? Esc\n=Restore?y\n=Slot?\n> look\n", 0, ""},
        // A question the test does not answer stops play, naming it.
        {"> take bell\n> ring bell\n> look\n", 1, "the game asked \"(y/n)?\""},
        {"> take bell\n? y\n", 1, "? y: the game asked no question for this answer"},
        {"> quit\n? y\n? n\n> look\n", 1, "the game asked \"Again?\""},
        {"> quit\n? y\n? n\n? n\n> look\n", 1,
         "t.test:5: > look\n    play stopped: the game ended before this command"},
    };
    for (const Case &c : cases) {
        RunResult r = lab.test(c.body);
        EXPECT_EQ(r.status, c.status) << c.body << r.out;
        EXPECT_TRUE(has(r.out, c.shown)) << c.body << r.out;
    }
}

TEST(KqmTest, ATestCanStartWhereAnotherLeftTheGame)
{
    Lab lab;
    write_file(lab.tmp.file("first.test"), "> take bell\n> n\nThis fails here only.\n");
    RunResult r = lab.test("< first.test\n$ location Yard\n$ brass bell is carried\n"
                           "[status] Moves 2\n> s\n$ location Hall\n");
    EXPECT_EQ(r.status, 0) << r.out;
    RunResult both = lab.run({"first.test", "t.test"});
    EXPECT_EQ(both.status, 1) << both.out;
    EXPECT_TRUE(has(both.out, "first.test:3: > n")) << both.out;
}

TEST(KqmTest, WhatCannotRunEndsWithStatusTwo)
{
    Lab lab;
    write_file(lab.tmp.file("loop.test"), "< loop2.test\n");
    write_file(lab.tmp.file("loop2.test"), "< loop.test\n");
    struct Case {
        std::vector<std::string> args;
        const char *body;
        const char *said;
    };
    const Case cases[] = {
        {{"missing.test"}, "", "missing.test: cannot be read"},
        {{"t.test"}, "[pane] x\n", "t.test:1: a pane is"},
        {{"t.test"}, "> look\n? maybe\n", "t.test:2: an answer is"},
        {{"t.test"}, "> look\n< other.test\n", "'<' must come before the first command"},
        {{"loop.test"}, "", "starts from itself"},
        {{"t.test"}, "> look\n[status]\n", "t.test:2: the line gives nothing to look for"},
        {{"t.test"}, "> look\n~(\n", "t.test:2: the pattern cannot be read"},
        {{"t.test"}, "> look\n$ nosuch is here\n", "t.test:2: no object is named 'nosuch'"},
        {{"t.test"}, "> look\n$ nosuch = 1\n", "t.test:2: no variable is named 'nosuch'"},
        {{"t.test"}, "> look\n$ location Atlantis\n", "no location is named 'Atlantis'"},
        {{"t.test"}, "> look\n$ score\n", "t.test:2: a state check reads"},
        {{"nosuch", "t.test"}, "> look\n", ""},
    };
    for (const Case &c : cases) {
        write_file(lab.tmp.file("t.test"), c.body);
        RunResult r = lab.run(c.args);
        EXPECT_EQ(r.status, 2) << c.body << r.out;
        EXPECT_TRUE(has(r.out, c.said)) << c.body << r.out;
    }
    // A FIFO named as a test file is no file: nothing waits for a writer.
    ASSERT_EQ(mkfifo(lab.tmp.file("fifo.test").c_str(), 0600), 0);
    RunResult fifo = lab.run({"fifo.test"});
    EXPECT_EQ(fifo.status, 2) << fifo.out;
    EXPECT_TRUE(has(fifo.out, "fifo.test: cannot be read")) << fifo.out;
    // A source with errors cannot be played.
    write_file(lab.tmp.file("lab.adv"), "[Locations]\n#1,Hall\n[Nonsense]\n");
    EXPECT_EQ(lab.test("> look\n").status, 2);
}

/* The trace file is written only where a file of its own can be: a planted link,
   hard link or read-only file is refused, with a message and status 1, and what
   it named is left as it was; a plain file is written afresh. */
TEST(KqmTest, TheTraceFileIsWrittenOnlyAsAFileOfItsOwn)
{
    Lab lab;
    write_file(lab.tmp.file("other"), "kept");
    fs::create_symlink(lab.tmp.file("other"), lab.tmp.file("link.trace"));
    fs::create_hard_link(lab.tmp.file("other"), lab.tmp.file("hard.trace"));
    write_file(lab.tmp.file("locked.trace"), "kept");
    fs::permissions(lab.tmp.file("locked.trace"), fs::perms::owner_read);
    for (const char *name : {"link.trace", "hard.trace", "locked.trace"}) {
        RunRequest request;
        request.exe = KQM_RUN_PATH;
        request.args = {std::string("--trace=") + name, "lab"};
        request.dir = lab.tmp.path;
        request.input = "nlook\n";
        request.timeout = 60;
        request.quiet = true;
        RunResult r = run_program(request);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(read_file(lab.tmp.file("other")), "kept") << name;
    }
    EXPECT_EQ(read_file(lab.tmp.file("locked.trace")), "kept");
    write_file(lab.tmp.file("plain.trace"), std::string(5000, 'x'));
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.args = {"--trace=plain.trace", "lab"};
    request.dir = lab.tmp.path;
    request.input = "nlook\n";
    request.timeout = 60;
    EXPECT_EQ(run_program(request).status, 0);
    std::string trace = read_file(lab.tmp.file("plain.trace"));
    EXPECT_EQ(trace.find('x'), std::string::npos) << trace.substr(0, 200);
    EXPECT_FALSE(trace.empty());
}

TEST(KqmTest, TheSeedMakesEveryRunTheSame)
{
    Lab lab;
    std::string flips = "> take coin\n";
    for (int i = 0; i < 16; i++) flips += "> flip coin\n";
    auto shown = [&](const std::string &seed) {
        write_file(lab.tmp.file("t.test"), flips);
        std::vector<std::string> args = {"--update", "t.test"};
        if (!seed.empty()) args.insert(args.begin(), seed);
        EXPECT_EQ(lab.run(args).status, 0);
        return read_file(lab.tmp.file("t.test"));
    };
    const std::string first = shown("");
    EXPECT_TRUE(has(first, "Heads.") && has(first, "Tails.")) << first;
    EXPECT_EQ(shown(""), first);
    EXPECT_EQ(shown("--seed=1"), first);
    EXPECT_EQ(shown("--seed=77"), shown("--seed=77"));
    bool differs = false;
    for (int s = 2; s < 10 && !differs; s++) differs = shown("--seed=" + std::to_string(s)) != first;
    EXPECT_TRUE(differs);
    // The updated file passes as it stands, with the seed it was written with.
    EXPECT_EQ(shown(""), first);
    EXPECT_EQ(lab.run({"t.test"}).status, 0);
}

TEST(KqmTest, UpdateReplacesPlainTextsAndKeepsTheRest)
{
    Lab lab;
    RunResult r = lab.test("| take it\n> take bell\nSomething stale.\n!Eh?\n$ carrying 1\n"
                           "> ring bell\n? y\nBong!\n",
                           {"--update"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(lab.tmp.file("t.test")),
              "| take it\nRestore?n\n> take bell\nOK.\n!Eh?\n$ carrying 1\n"
              "> ring bell\n? y\nRing it really?\n(y/n)? y\nDing!\n");
    EXPECT_EQ(lab.run({"t.test"}).status, 0);
    // A test that stops before its end keeps every line it had.
    const std::string stops = "> take bell\n> ring bell\n> look\nA bare hall.\n";
    r = lab.test(stops, {"--update"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(has(r.out, "t.test: not updated, since play stopped before its end")) << r.out;
    EXPECT_EQ(read_file(lab.tmp.file("t.test")), stops);
}

TEST(KqmTest, JunitReportHoldsEachTestAndItsFailure)
{
    Lab lab;
    write_file(lab.tmp.file("good.test"), "> take bell\nOK.\n");
    write_file(lab.tmp.file("t.test"), "> take bell\na <nope> & more\n");
    RunResult r = lab.run({"--junit=report.xml", "good.test", "t.test"});
    EXPECT_EQ(r.status, 1);
    const std::string xml = read_file(lab.tmp.file("report.xml"));
    EXPECT_TRUE(has(xml, "<testsuite name=\"kqm-test\" tests=\"2\" failures=\"1\"")) << xml;
    EXPECT_TRUE(has(xml, "<testcase classname=\"lab\" name=\"good.test\"")) << xml;
    EXPECT_TRUE(has(xml, "name=\"t.test\"")) << xml;
    EXPECT_TRUE(has(xml, "expected: a &lt;nope&gt; &amp; more")) << xml;
}

TEST(KqmTest, WatchRunsAgainOnAChangeAndShowsOnlyWhatChanged)
{
    Lab lab;
    write_file(lab.tmp.file("t.test"), "> take bell\nOK.\n");
    RunResult r;
    std::thread watcher([&] { r = lab.run({"--watch=3", "t.test"}); });
    auto change = [&](const std::string &body) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        write_file(lab.tmp.file("t.test"), body);
    };
    change("> take bell\nGone.\n");
    change("> take bell\nOK!\n");
    watcher.join();
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string &o = r.out;
    EXPECT_TRUE(has(o, "kqm-test: 1 test, 1 passed, 0 failed")) << o;
    EXPECT_TRUE(has(o, "a file changed; run 2\nt.test:2: > take bell\n    expected: Gone.\n")) << o;
    // The third run fails the same way but expects another text: only that is new,
    // and the failure of the second run that went away is told as fixed.
    size_t third = o.find("run 3\n");
    ASSERT_NE(third, std::string::npos) << o;
    const std::string last = o.substr(third);
    EXPECT_TRUE(has(last, "    expected: OK!\n")) << o;
    EXPECT_FALSE(has(last, "t.test:2: > take bell\n    expected")) << o;
    EXPECT_FALSE(has(last, "kqm-test: 1 test")) << o; // the same summary as before
    EXPECT_TRUE(has(o, "run 3\n")) << o;
}

TEST(KqmRun, TraceGoesBesideTheTranscriptAndTheSeedRepeats)
{
    Lab lab;
    const std::string keys = "ntake bell\nring bell\ny";
    auto play = [&](std::vector<std::string> args) {
        RunRequest request;
        request.exe = KQM_RUN_PATH;
        args.push_back("lab");
        request.args = args;
        request.dir = lab.tmp.path;
        request.input = keys;
        request.timeout = 60;
        return run_program(request).out;
    };
    const std::string plain = play({});
    EXPECT_EQ(play({"--trace=trace.txt"}), plain);
    const std::string trace = read_file(lab.tmp.file("trace.txt"));
    EXPECT_TRUE(has(trace, "actions for verb 30 (ring), noun 1 (bell):\n")) << trace;
    EXPECT_TRUE(has(trace, "  lab.adv:84: if verb ring noun bell carried 1 -- held\n")) << trace;
    EXPECT_TRUE(has(trace, "  lab.adv:88: then message 1 -- ran (message 1)\n")) << trace;
    EXPECT_TRUE(has(trace, "  lab.adv:86: then message 4 bchoiche pick -- ran (message 4, pick=1)\n"))
        << trace;
    EXPECT_TRUE(has(trace, "  lab.adv:81: then add moves 1 -- ran (moves=2)\n")) << trace;
    EXPECT_TRUE(has(trace, "  built-in command, verb 14 (get): carried it out\n")) << trace;
    const std::string to_stderr =
        shell_output("cd " + shell_quote(lab.tmp.path) + " && printf 'nlook\\n' | "
                     + shell_quote(KQM_RUN_PATH) + " --trace lab 2>&1 >/dev/null");
    EXPECT_TRUE(has(to_stderr, "actions for verb 12 (look), noun 0:\n")) << to_stderr;

    std::string flips = "ntake coin\n";
    for (int i = 0; i < 16; i++) flips += "flip coin\n";
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.dir = lab.tmp.path;
    request.input = flips;
    request.args = {"--seed=3", "lab"};
    const std::string a = run_program(request).out, b = run_program(request).out;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(has(a, "Heads.") && has(a, "Tails.")) << a;
    // kqm-text takes the seed too, reading the same keys from a pipe.
    request.exe = KQM_TEXT_PATH;
    const std::string c = run_program(request).out, d = run_program(request).out;
    EXPECT_EQ(c, d);
    EXPECT_TRUE(has(c, "Heads.") && has(c, "Tails.")) << c;
}

} // namespace
