// kqm-check over its fixtures: each shows one kind of mistake, and its .expected
// file holds the whole report and, on its last line, the exit status.  The example
// adventures check clean.  kqm-map draws a small adventure's map.
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

struct Checked {
    std::string out;
    int status;
};

Checked check(const std::string &dir, const std::string &name)
{
    RunRequest r;
    r.exe = KQM_CHECK_PATH;
    r.args = {name};
    r.dir = dir;
    r.timeout = 60;
    RunResult result = run_program(r);
    return {result.out, result.status};
}

class Fixture : public testing::TestWithParam<const char *> {};

TEST_P(Fixture, ReportsItsMistakesInPlace)
{
    std::string expected = read_file(std::string(KQM_TEST_DATA) + "/" + GetParam() + ".expected");
    ASSERT_FALSE(expected.empty());
    size_t last = expected.rfind("exit ");
    ASSERT_NE(last, std::string::npos);
    Checked c = check(KQM_TEST_DATA, GetParam());
    EXPECT_EQ(c.out, expected.substr(0, last));
    EXPECT_EQ(c.status, std::stoi(expected.substr(last + 5)));
}

INSTANTIATE_TEST_SUITE_P(Checks, Fixture,
                         testing::Values("compiler-messages", "script-words", "declared-later",
                                         "numbers", "control-bytes", "blocks", "places", "settings",
                                         "texts", "unused", "utf8-unmarked", "utf8-converted",
                                         "utf8-bom", "pictures", "sysmsgs", "message-lines", "cut",
                                         "typing", "typing-utf8", "cascade", "terminal"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(Examples, CheckClean)
{
    Checked demo = check(std::string(KQM_SOURCE_DIR) + "/examples/demo", "demo");
    EXPECT_EQ(demo.out, "demo.adv: clean: no errors, warnings or notes\n");
    EXPECT_EQ(demo.status, 0);
    Checked first = check(std::string(KQM_SOURCE_DIR) + "/examples/first", "first");
    EXPECT_EQ(first.out, "first.adv: clean: no errors, warnings or notes\n");
    EXPECT_EQ(first.status, 0);
}

TEST(Check, MissingSourceIsAnError)
{
    TempDir tmp{"check"};
    Checked c = check(tmp.path, "nosuch");
    EXPECT_EQ(c.out, "nosuch.adv:1:1: error: cannot open the source\n");
    EXPECT_EQ(c.status, 2);
}

// One include of 8 MiB that repeats one mistake: the report is eleven lines and
// the checker stays within a small multiple of the source under a memory limit
// (an address-space limit, which the sanitizers' own reservations would break).
TEST(Check, AMillionEqualMistakesStaySmall)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not suit a sanitized build";
#endif
    TempDir tmp{"check"};
    ASSERT_TRUE(write_file(tmp.file("big.adv"), "[Locations]\n#1,Room,,0\n[Events]\n@big.inc\n"));
    std::string lines;
    for (int i = 0; i < 4 * 1024 * 1024; i++) lines += "{\n";
    ASSERT_TRUE(write_file(tmp.file("big.inc"), lines));
    std::string out = shell_output(
        "cd '" + tmp.path + "' && ulimit -v 1000000 && '" KQM_CHECK_PATH "' big; echo \"exit $?\"");
    EXPECT_NE(out.find("big.inc:11:1: warning: line before the first section header (Warning 1) "
                       "(4194294 more times from here to big.inc:4194304)\n"),
              std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 13);
    EXPECT_NE(out.find("exit 1"), std::string::npos);
}

RunResult map(const std::string &out)
{
    RunRequest r;
    r.exe = KQM_MAP_PATH;
    r.args = {"map", out};
    r.dir = KQM_TEST_DATA;
    r.timeout = 60;
    return run_program(r);
}

// Two-way exits once with heads at both ends, a closed and a script-set exit
// dashed, the start marked, the dark cellar shaded, a missing location in red.
TEST(Map, DrawsLocationsAndExits)
{
    RunResult r = map("-");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, read_file(std::string(KQM_TEST_DATA) + "/map.dot"));
}

TEST(Map, DrawsSvgWithGraphviz)
{
    if (!on_path("dot")) GTEST_SKIP() << "Graphviz's dot is not installed";
    TempDir tmp{"map"};
    RunResult r = map(tmp.file("map.svg"));
    EXPECT_EQ(r.status, 0);
    std::string svg = read_file(tmp.file("map.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("3: Cellar"), std::string::npos);
}

// Graphviz decodes character references in labels: names that hold them show as
// written, and a reference to no character cannot make the SVG invalid.
TEST(Map, ShowsNamesAsWrittenWhatGraphvizWouldDecode)
{
    TempDir tmp{"map"};
    ASSERT_TRUE(write_file(tmp.file("amp.adv"), "[Locations]\n#0,Dark,,0\n#1,Salt &amp; Pepper,,0,2\n"
                                                "#2,Bad &#xD800; and &#1114112;,,0,1\n"));
    RunRequest r;
    r.exe = KQM_MAP_PATH;
    r.args = {"amp", "-"};
    r.dir = tmp.path;
    r.timeout = 60;
    RunResult dot = run_program(r);
    EXPECT_EQ(dot.status, 0);
    EXPECT_NE(dot.out.find("\"1: Salt &amp;amp; Pepper\""), std::string::npos) << dot.out;
    EXPECT_NE(dot.out.find("\"2: Bad &amp;#xD800; and &amp;#1114112;\""), std::string::npos);
    if (!on_path("dot")) GTEST_SKIP() << "Graphviz's dot is not installed";
    r.args = {"amp", "amp.svg"};
    EXPECT_EQ(run_program(r).status, 0);
    std::string svg = read_file(tmp.file("amp.svg"));
    EXPECT_NE(svg.find(">1: Salt &amp;amp; Pepper<"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">2: Bad &amp;#xD800; and &amp;#1114112;<"), std::string::npos);
}

// The map's outputs go to files of its own, moved into place once whole: a
// symbolic link (also a dangling one) or a hard link planted under the output's
// name is replaced, never written through, and a read-only output is refused.
// A FIFO under the source's name is no source, and nothing waits on it.
TEST(Map, WritesThroughNoPlantedName)
{
    namespace fs = std::filesystem;
    bool graphviz = on_path("dot");
    for (const char *out : {"map.dot", "map.svg"}) {
        if (std::string(out) == "map.svg" && !graphviz) continue;
        SCOPED_TRACE(out);
        TempDir tmp{"map"};
        fs::copy_file(std::string(KQM_TEST_DATA) + "/map.adv", tmp.file("map.adv"));
        ASSERT_TRUE(write_file(tmp.file("victim"), "keep"));
        RunRequest r;
        r.exe = KQM_MAP_PATH;
        r.args = {"map", out};
        r.dir = tmp.path;
        r.timeout = 60;
        fs::create_symlink(tmp.file("victim"), tmp.file(out));
        EXPECT_EQ(run_program(r).status, 0);
        fs::remove(tmp.file(out));
        fs::create_symlink(tmp.file("nowhere"), tmp.file(out));
        EXPECT_EQ(run_program(r).status, 0);
        EXPECT_FALSE(fs::exists(tmp.file("nowhere")));
        fs::remove(tmp.file(out));
        fs::create_hard_link(tmp.file("victim"), tmp.file(out));
        EXPECT_EQ(run_program(r).status, 0);
        EXPECT_EQ(read_file(tmp.file("victim")), "keep");
        EXPECT_FALSE(fs::is_symlink(tmp.file(out)));
        EXPECT_NE(read_file(tmp.file(out)).find("Cellar"), std::string::npos);
        fs::remove(tmp.file(out));
        ASSERT_TRUE(write_file(tmp.file(out), "mine"));
        fs::permissions(tmp.file(out), fs::perms::owner_read);
        EXPECT_EQ(run_program(r).status, 1);
        EXPECT_EQ(read_file(tmp.file(out)), "mine");
        for (const auto &entry : fs::directory_iterator(tmp.path))
            EXPECT_EQ(entry.path().filename().string().find("unfinished"), std::string::npos);
    }
    TempDir tmp{"map"};
    ASSERT_EQ(mkfifo(tmp.file("pipe.adv").c_str(), 0600), 0);
    RunRequest r;
    r.exe = KQM_MAP_PATH;
    r.args = {"pipe", "-"};
    r.dir = tmp.path;
    r.timeout = 20;
    EXPECT_EQ(run_program(r).status, 1);
    Checked c = check(tmp.path, "pipe");
    EXPECT_EQ(c.out, "pipe.adv:1:1: error: cannot open the source\n");
    EXPECT_EQ(c.status, 2);
}

} // namespace
