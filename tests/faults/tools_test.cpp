// The authors' picture and source tools in a stranger's folder: an input that is
// no file (a FIFO without a writer, a terminal, a device, a folder) is refused at
// once instead of waited on, and the output is written as every writer writes:
// never through a link, never over a read-only file, and leaving no temporary.
// The checker and the map take a source cut at its bound for the error it is.
#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool_path(const char *name)
{
    std::string run = KQM_RUN_PATH;
    return run.substr(0, run.rfind('/') + 1) + name;
}

RunResult run_tool(const char *name, const fs::path &dir, const std::vector<std::string> &args,
                   bool quiet = true)
{
    RunRequest request;
    request.exe = tool_path(name);
    request.args = args;
    request.dir = dir;
    request.quiet = quiet;
    request.timeout = 20;
    return run_program(request);
}

/* A small picture each tool accepts: a PNG signature, a header and one image chunk
   (kqm-png only rewrites chunks, it does not decode them). */
std::string picture(void)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char *type, const std::string &data) {
        std::string body = type + data;
        uint32_t n = static_cast<uint32_t>(data.size());
        png += {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                static_cast<char>(n)};
        png += body;
        png += std::string(4, '\0'); /* the tool writes CRCs afresh */
    };
    chunk("IHDR", std::string("\0\0\1\x80\0\0\1\0\x08\0\0\0\0", 13));
    chunk("IDAT", "image data");
    chunk("IEND", "");
    return png;
}

struct Tool {
    const char *name;
    std::string input;
};

const Tool tools[] = {
    {"kqm-png", picture()},
    {"kqm-rot", "[System]\nTitle=Cave\n"},
};

std::map<std::string, uintmax_t> listing(const fs::path &dir)
{
    std::map<std::string, uintmax_t> m;
    for (const auto &e : fs::directory_iterator(dir))
        m[e.path().filename().string()] = e.is_regular_file() ? e.file_size() : 0;
    return m;
}

TEST(HostileTools, InputThatIsNoFileIsRefusedAtOnce)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    for (const Tool &t : tools) {
        for (const char *kind : {"fifo", "terminal", "device", "folder"}) {
            SCOPED_TRACE(std::string(t.name) + " reading a " + kind);
            TempDir tmp("tools-input");
            fs::path dir = tmp.path;
            std::string input = (dir / "in").string();
            if (kind == std::string("fifo")) {
                ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
            }
            if (kind == std::string("terminal")) input = terminal;
            if (kind == std::string("device")) fs::create_symlink("/dev/zero", input);
            if (kind == std::string("folder")) fs::create_directory(input);
            RunResult r = run_tool(t.name, dir, {"scramble", input, "out"});
            EXPECT_EQ(r.status, 1);
            EXPECT_FALSE(fs::exists(dir / "out"));
        }
    }
    close(master);
}

/* The output's name as a stranger left it: a link to a file elsewhere (symbolic,
   dangling or hard), a read-only file, links at the names a temporary might take,
   and a dead run's old temporary. */
TEST(HostileTools, OutputIsWrittenAsSavesAre)
{
    for (const Tool &t : tools) {
        for (const char *target : {"symbolic", "dangling", "hard", "read-only", "planted"}) {
            SCOPED_TRACE(std::string(t.name) + " writing over a " + target + " name");
            TempDir tmp("tools-output");
            fs::path dir = fs::path(tmp.path) / "work";
            fs::create_directory(dir);
            const fs::path victim = fs::path(tmp.path) / "victim";
            write_file(victim, std::string("keep"));
            write_file(dir / "in", t.input);
            const fs::path out = dir / "out";
            const std::string kind = target;
            if (kind == "symbolic") fs::create_symlink(victim, out);
            if (kind == "dangling") fs::create_symlink(fs::path(tmp.path) / "nowhere", out);
            if (kind == "hard") fs::create_hard_link(victim, out);
            if (kind == "read-only") {
                write_file(out, std::string("old"));
                ASSERT_EQ(chmod(out.c_str(), 0444), 0);
            }
            if (kind == "planted") {
                for (const char *name : {"out.tmp", "out.unfinished-", "out.unfinished-000000"})
                    fs::create_symlink(victim, dir / name);
                write_file(dir / "out.unfinished-dead00", std::string("half"));
                fs::last_write_time(dir / "out.unfinished-dead00",
                                    fs::file_time_type::clock::now() - std::chrono::hours(1));
            }
            auto expected = listing(dir);
            expected.erase("out.unfinished-dead00");
            RunResult r = run_tool(t.name, dir, {"scramble", "in", "out"});
            EXPECT_EQ(read_file(victim), "keep");
            EXPECT_FALSE(fs::exists(fs::path(tmp.path) / "nowhere"));
            if (kind == "read-only") {
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(read_file(out), "old");
            } else {
                EXPECT_EQ(r.status, 0);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
                EXPECT_GT(read_file(out).size(), 8u);
                EXPECT_EQ(fs::hard_link_count(victim), 1u);
            }
            auto after = listing(dir);
            after.erase("out");
            expected.erase("out");
            EXPECT_EQ(after, expected) << "a temporary was left, or a dead run's stayed";
        }
    }
}

TEST(HostileTools, SourceCutAtItsBoundIsAnError)
{
    TempDir tmp("tools-cut");
    fs::path dir = tmp.path;
    std::string source = "[System]\nStartLocation=1\n[Locations]\n#1,Cave,,0\nA cave.\n";
    while (source.size() <= (8u << 20)) source += "| a comment line of the adventure\n";
    write_file(dir / "cave.adv", source);
    RunResult checked = run_tool("kqm-check", dir, {"cave"}, false);
    EXPECT_EQ(checked.status, 2);
    EXPECT_NE(checked.out.find("error: the source is cut short"), std::string::npos) << checked.out;
    RunResult mapped = run_tool("kqm-map", dir, {"cave", "cave.dot"});
    EXPECT_EQ(mapped.status, 1);
    EXPECT_FALSE(fs::exists(dir / "cave.dot"));
}

/* A report that a full disk swallowed was read by nobody: each tool that writes
   one to standard output says so and ends with a failing status. */
TEST(HostileTools, AReportLostOnTheWayFailsTheRun)
{
    TempDir tmp("tools-lost");
    fs::path dir = tmp.path;
    write_file(dir / "cave.adv", "[System]\nStartLocation=1\n[Locations]\n#1,Cave,,0\nA cave.\n"
                                 "#2,Hall,,0\nA hall.\n[Verbs]\n#31,look\n");
    write_file(dir / "t.test", "> look\nA cave.\n");
    const struct {
        const char *name;
        std::vector<std::string> args;
        int status;
    } runs[] = {
        {"kqm-check", {"cave"}, 2},
        {"kqm-map", {"cave", "-"}, 1},
        {"kqm-test", {"cave", "t.test"}, 2},
        {"kqm-explore", {"cave"}, 2},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        if (!fs::exists(tool_path(r.name))) continue; /* not built here */
        std::string command = "cd " + shell_quote(dir) + " && " + shell_quote(tool_path(r.name));
        for (const std::string &a : r.args) {
            command += ' ';
            command += shell_quote(a);
        }
        std::string said = shell_output(command + " 2>&1 >/dev/full; echo \"status $?\"");
        EXPECT_NE(said.find("the report could not be written to standard output"), std::string::npos)
            << said;
        std::string status = "status ";
        status += std::to_string(r.status);
        EXPECT_NE(said.find(status + '\n'), std::string::npos) << said;
    }
}

} // namespace
