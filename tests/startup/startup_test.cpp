// The command line, run as real processes in fresh folders: options and their
// letters, the adventure name from the arguments or the program's own name, the
// choice between source and compiled file per run mode, every message byte for
// byte, the exit status, and which files a run leaves behind.
#include "advfile/advfile.h"
#include "support/support.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

/* Runs `exe` in `dir` with the given argument vector (its first element is what
   the program sees as its own path) and `input` on standard input. */
RunResult run_in(const std::string &dir, const char *exe, const std::vector<std::string> &args,
                 const std::string &input = "")
{
    RunRequest request;
    request.exe = exe;
    request.argv0 = args.empty() ? exe : args[0];
    if (!args.empty()) request.args.assign(args.begin() + 1, args.end());
    request.dir = dir;
    request.input = input;
    return run_program(request);
}

const std::string help = "K.Q.M., Korvath Quest Maker, v. 2.4\n"
                         "Graphic version\n"
                         "Written by the K.Q.M. developers\n"
                         "Options       -h, --help      : Display this page\n"
                         "              -v, --version   : Display version info\n"
                         "              -d, --debug     : Operate in debug mode\n"
                         "              -c, --compile   : Convert text to binary\n"
                         "              -t, --text      : Force text file\n"
                         "              -b, --binary    : Force binary file\n"
                         "\n"
                         "See documentation for more info.\n";
const std::string version = "K.Q.M. 2.4.0\n";

std::string neither(const std::string &name)
{
    return "Cannot find file " + name + ".adv nor file " + name + ".kqm!\n";
}

std::string missing(const std::string &path) { return "File " + path + " not found!\n"; }

const std::string clean_source = "[Locations]\n#1,Room,,0\nA room.\n";
const std::string warning_source = "stray\n[Locations]\n#1,Room,,0\n";
const std::string error_source = "[Bogus]\n";
const std::string warning_out = "Warning 1 at line 1 in file castle.adv:\nstray\n";
const std::string error_out = "Error 1 at line 1 in file castle.adv:\n[Bogus]\n";

struct StartupTest : ::testing::Test {
    TempDir tmp{"startup"};
    fs::path dir;

    void SetUp() override
    {
        ASSERT_FALSE(tmp.path.empty());
        dir = tmp.path;
        if (!pool) {
            ASSERT_EQ(pool_alloc(), 0);
        }
    }

    /* A compiled adventure made in this process: one location named after `tag`. */
    void compiled(const std::string &name, const std::string &tag)
    {
        init_world();
        grow_locations(1);
        world.locations[1].name = pool_append(tag.c_str(), 0);
        ASSERT_EQ(write_compiled_file((dir / "made.kqm").c_str()), 0);
        fs::rename(dir / "made.kqm", dir / name); /* names at the length limit too */
    }
    RunResult run(const std::vector<std::string> &args, const std::string &input = "")
    {
        std::vector<std::string> all = {KQM_RUN_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return run_in(dir, KQM_RUN_PATH, all, input);
    }
};

TEST_F(StartupTest, OptionsAndNamesWithoutFiles)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, help},
        {{"--Help"}, help},
        {{"-h"}, help},
        {{"--version"}, version},
        {{"--VERSION", "castle"}, version},
        {{"-vh"}, version},
        {{"-hv"}, help},
        {{"-dcxh"}, help},
        {{"castle", "--help"}, help},
        {{"castle", "-b", "-v"}, version},
        {{"--helpme", "castle"}, neither("castle")},
        {{"-V", "castle"}, neither("castle")},
        {{"-", "castle"}, neither("castle")},
        {{"--", "--compilex", "castle"}, neither("castle")},
        {{"castle", "-x", "other"}, neither("castle")},
        {{"Castle.ADV"}, neither("Castle")},
        {{"my.old.game"}, neither("my")},
        {{"../games/castle"}, neither("")},
        {{"games/castle"}, neither("games/castle")},
        {{"-c", "castle"}, missing("castle.adv")},
        {{"--COMPILE", "castle"}, missing("castle.adv")},
        {{"-dc", "castle"}, missing("castle.adv")},
        {{"-t", "castle"}, missing("castle.adv")},
        {{"-b", "castle"}, missing("castle.kqm")},
        {{"-cb", "castle"}, missing("castle.kqm")},
        {{"-bt", "castle"}, missing("castle.adv")},
        {{"--binary", "--text", "castle"}, missing("castle.adv")},
        {{"--text", "-b", "castle"}, missing("castle.kqm")},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        RunResult r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(StartupTest, NameFromTheProgramsOwnPath)
{
    struct Case {
        std::string argv0;
        std::string name;
    } cases[] = {
        {"/usr/games/castle", "castle"},
        {"castle.exe", "castle"},
        {"C:/games\\castle.exe", "games\\castle"},
        {"C:\\games\\castle.exe", "castle"},
        {"/opt/kqm/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argv0);
        RunResult r = run_in(dir, KQM_RUN_PATH, {c.argv0});
        EXPECT_EQ(r.out, neither(c.name));
    }
    compiled("castle.kqm", "Keep");
    RunResult r = run_in(dir, KQM_RUN_PATH, {"/usr/games/castle"});
    EXPECT_EQ(r.out.find("Cannot find"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

TEST_F(StartupTest, CompiledFileIsUsedOnlyWhenUsable)
{
    compiled("castle.kqm", "Keep");
    compiled("other.kqm", "Other");
    EXPECT_EQ(run({"castle", "-x", "other"}).out.find("Cannot find"), std::string::npos);
    EXPECT_EQ(run({"-b", "castle"}).out.find("not found"), std::string::npos);
    EXPECT_EQ(run({"-t", "castle"}).out, missing("castle.adv"));
    EXPECT_EQ(run({"-c", "castle"}).out, missing("castle.adv"));

    std::string good = read_file(dir / "castle.kqm");
    for (std::string bad : {std::string("KQBv23"), std::string("not a compiled file"),
                            good.substr(0, good.size() / 2), std::string()}) {
        write_file(dir / "castle.kqm", bad);
        EXPECT_EQ(run({"castle"}).out, neither("castle"));
        EXPECT_EQ(run({"-b", "castle"}).out, missing("castle.kqm"));
    }
}

/* Names whose paths do not fit the 256-byte buffers are not found, and a file
   named like a cut-off path is never opened in their place. */
TEST_F(StartupTest, OverlongNamesAreNotFound)
{
    std::string fits(251, 'a'), over(252, 'b'), huge(300, 'c');
    compiled(fits + ".kqm", "Fits");
    compiled(over + ".kq", "Cut");
    EXPECT_EQ(run({"-b", fits}).out.find("not found"), std::string::npos);
    EXPECT_EQ(run({"-b", over}).out, missing(over + ".kq"));
    EXPECT_EQ(run({over}).out, "Cannot find file " + over + ".ad nor file " + over + ".kq!\n");
    std::string cut(255, 'c');
    EXPECT_EQ(run({huge}).out, "Cannot find file " + cut + " nor file " + cut + "!\n");
    EXPECT_EQ(run({"-c", huge + ".adv"}).out, missing(cut));
    EXPECT_EQ(run({"-c", std::string("d.") + huge}).out, missing("d.adv"));
}

TEST_F(StartupTest, SourceComesFirstAndDecides)
{
    compiled("castle.kqm", "Old");
    std::string earlier = read_file(dir / "castle.kqm");

    write_file(dir / "castle.adv", error_source);
    EXPECT_EQ(run({"castle"}).out, error_out); /* the compiled file is not read */
    EXPECT_EQ(run({"-c", "castle"}).out, error_out);
    EXPECT_EQ(read_file(dir / "castle.kqm"), earlier);
    EXPECT_EQ(run({"-b", "castle"}).out.find("Error"), std::string::npos);

    write_file(dir / "castle.adv", warning_source);
    RunResult r = run({"-c", "castle"}); /* no wait, nothing written */
    EXPECT_EQ(r.out, warning_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "castle.kqm"), earlier);
    EXPECT_EQ(run({"-t", "castle"}, "\n").out.substr(0, warning_out.size()), warning_out);

    write_file(dir / "castle.adv", clean_source);
    r = run({"--compile", "castle"});
    EXPECT_EQ(r.out, "Conversion complete\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(read_file(dir / "castle.kqm"), earlier);
    EXPECT_FALSE(fs::exists(dir / "castle.kqm.tmp"));
    gzFile g = gzopen((dir / "castle.kqm").c_str(), "rb");
    ASSERT_NE(g, nullptr);
    char magic[7] = {};
    EXPECT_EQ(gzread(g, magic, 6), 6);
    gzclose(g);
    EXPECT_STREQ(magic, "KQBv23");
    init_world();
    ASSERT_EQ(read_compiled_file((dir / "castle.kqm").c_str()), 0);
    EXPECT_STREQ(text_of(world.locations[1].name), "Room");
    EXPECT_STREQ(text_of(world.locations[1].description), "A room.");
}

/* Nothing on standard output; the failure is in the status (and on standard error). */
TEST_F(StartupTest, FailedCompileWritesNothingAndSaysNothing)
{
    write_file(dir / "castle.adv", clean_source);
    fs::create_directory(dir / "castle.kqm"); /* cannot be replaced by a file */
    RunResult r = run({"-c", "castle"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::is_directory(dir / "castle.kqm"));
    EXPECT_FALSE(fs::exists(dir / "castle.kqm.tmp"));
}

TEST_F(StartupTest, WindowProgramPrintsTheSameStartUpMessages)
{
    std::vector<std::string> args = {KQM_PATH, "--help"};
    EXPECT_EQ(run_in(dir, KQM_PATH, args).out, help);
    args = {KQM_PATH, "-v"};
    EXPECT_EQ(run_in(dir, KQM_PATH, args).out, version);
    args = {KQM_PATH, "-c", "castle"};
    EXPECT_EQ(run_in(dir, KQM_PATH, args).out, missing("castle.adv"));
}

/* The inspector answers a line starting with '%' only for an adventure compiled
   from source in the same run; the wait after warnings takes one key first (the next one answers
   the restore question). */
TEST_F(StartupTest, DebugModeOnlyForSourcesAndTheWaitTakesOneKey)
{
    const std::string answer = "Location 1, Objects 0 / 5";
    write_file(dir / "castle.adv", clean_source);
    EXPECT_NE(run({"-d", "castle"}, "n%0\n").out.find(answer), std::string::npos);
    EXPECT_EQ(run({"castle"}, "n%0\n").out.find(answer), std::string::npos);
    ASSERT_EQ(run({"-c", "castle"}).out, "Conversion complete\n");
    EXPECT_EQ(run({"-d", "-b", "castle"}, "n%0\n").out.find(answer), std::string::npos);
    fs::remove(dir / "castle.adv");
    EXPECT_EQ(run({"--debug", "castle"}, "n%0\n").out.find(answer), std::string::npos);

    write_file(dir / "castle.adv", warning_source);
    RunResult r = run({"-d", "castle"}, "Qn%0\n");
    EXPECT_EQ(r.out.substr(0, warning_out.size()), warning_out);
    EXPECT_NE(r.out.find(answer), std::string::npos);
}

/* The README's first adventure compiles cleanly and plays: the shed is dark
   until the lamp comes along, and rubbing the lamp scores. */
TEST_F(StartupTest, FirstAdventurePlays)
{
    fs::copy_file(KQM_SOURCE_DIR "/examples/first/first.adv", dir / "first.adv");
    EXPECT_EQ(run({"-c", "first"}).out, "Conversion complete\n");
    fs::remove(dir / "first.adv");
    std::string dark = run({"first"}, "ne\nn\n").out;
    EXPECT_NE(dark.find("2|It is pitch dark. You can't see a thing.\n"), std::string::npos);
    EXPECT_EQ(dark.find("gold coin"), std::string::npos);
    std::string lit = run({"first"}, "ntake lamp\nrub lamp\ne\nn\ntake coin\ni\n").out;
    EXPECT_NE(lit.find("3|You rub the lamp. It glows brighter, and you feel lucky.\n"),
              std::string::npos);
    EXPECT_NE(lit.find("1|Score: 1\n"), std::string::npos);
    EXPECT_NE(lit.find("2|You can see: gold coin.\n"), std::string::npos);
    EXPECT_NE(lit.find("3|You are carrying: brass lamp, gold coin.\n"), std::string::npos);
}

/* A name from the command line with control bytes in it: the start-up message that
   names it shows them as escapes on a terminal and keeps them in a pipe. */
TEST(StartupMessages, ControlBytesOfANameAreShownOnATerminal)
{
    if (!on_path("script")) GTEST_SKIP() << "script (util-linux) is not installed";
    TempDir tmp("startup-terminal");
    ASSERT_FALSE(tmp.path.empty());
    const std::string run = shell_quote(KQM_RUN_PATH) + " " + shell_quote("b\x1b]0;owned\x07");
    const std::string in = "cd " + shell_quote(tmp.path) + " && ";
    std::string shown = shell_output(in + "script -qec " + shell_quote(run) + " /dev/null");
    EXPECT_NE(shown.find("b\\x1b]0;owned\\x07.adv"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_NE(shell_output(in + run).find("b\x1b]0;owned\x07.adv"), std::string::npos);
}

} // namespace
