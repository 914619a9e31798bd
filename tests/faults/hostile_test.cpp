// A stranger's folder or world played by the real kqm-run: special files where the
// program expects files, sources that would cost without end, worlds whose scripts
// keep working, control bytes for the user's terminal, and a transcript that
// cannot be written.  Every run has a time limit, so a relapse into blocking or
// endless work fails its test instead of hanging the suite.
#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char PLAYABLE[] =
    "[System]\nStartLocation=1\n[Sysmsg]\n#22,Load from?\n#23,Restore?\n#29,Cannot.\n"
    "[Locations]\n#1,Cave,,0\nA cave.\n[Verbs]\n#22,load\n";

RunResult play(const fs::path &dir, const std::vector<std::string> &args, const std::string &keys,
               unsigned timeout = 10)
{
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.args = args;
    request.dir = dir;
    request.input = keys;
    request.timeout = timeout;
    request.quiet = true;
    return run_program(request);
}

/* What stands where the program looks for a file. */
enum Special { FIFO, FOLDER, DEVICE };

void make_special(const fs::path &path, Special kind)
{
    if (kind == FIFO) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    } else if (kind == FOLDER) {
        fs::create_directory(path);
    } else {
        fs::create_symlink("/dev/zero", path);
    }
}

/* A FIFO blocked the open for ever; a device or folder was read as a file. */
TEST(HostileFolder, SpecialFilesCountAsMissing)
{
    const struct {
        const char *what;
        const char *name;   /* the special file, in the folder */
        const char *source; /* cave.adv, when there is one */
        std::vector<std::string> args;
        const char *keys;
        const char *expected; /* in the transcript */
    } cases[] = {
        {"source", "cave.adv", nullptr, {"cave"}, "", "Cannot find file cave.adv nor file cave.kqm!\n"},
        {"include",
         "part",
         "[System]\n@part\n",
         {"--compile", "cave"},
         "",
         "Error 3 at line 2 in file cave.adv:\n@part\n"},
        {"compiled", "cave.kqm", nullptr, {"--binary", "cave"}, "", "File cave.kqm not found!\n"},
        {"slot", "cave.sv1", PLAYABLE, {"cave"}, "nload\n1", "3|Load from?1\n3|Cannot.\n"},
    };
    for (const auto &c : cases) {
        for (Special kind : {FIFO, FOLDER, DEVICE}) {
            SCOPED_TRACE(std::string(c.what) + " as special file " + std::to_string(kind));
            TempDir tmp("hostile-special");
            fs::path dir = tmp.path;
            if (c.source) write_file(dir / "cave.adv", std::string(c.source));
            make_special(dir / c.name, kind);
            RunResult r = play(dir, c.args, c.keys);
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
        }
    }
}

/* A file of the size given, all zero bytes, taking no room on the disk. */
void sparse_file(const fs::path &path, off_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

/* A source that would cost without end is cut off, and a cut source is an error
   with a failure status: a huge file of one endless line, and files that include
   each other over and over.  A file that merely fails, as a device, is an
   ordinary error. */
TEST(HostileFolder, SourcesCostABoundedAmount)
{
    TempDir tmp("hostile-source");
    fs::path dir = tmp.path;
    sparse_file(dir / "zeros", 64LL << 30);
    write_file(dir / "cave.adv", std::string("[System]\n@zeros\n"));
    RunResult r = play(dir, {"--compile", "cave"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error 1 at line 2 in file cave.adv:\n@zeros\n");

    /* Devices named outright are not read at all. */
    write_file(dir / "cave.adv", std::string("[System]\n@/dev/zero\n@/dev/urandom\n"));
    r = play(dir, {"--compile", "cave"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Error 3 at line 2 in file cave.adv:\n@/dev/zero\n"
                     "Error 3 at line 3 in file cave.adv:\n@/dev/urandom\n");

    /* Four includes of itself per level, 32 levels deep. */
    write_file(dir / "cave.adv", std::string("@cave.adv\n@cave.adv\n@cave.adv\n@cave.adv\n"));
    r = play(dir, {"--compile", "cave"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error 3 at line 1 in file cave.adv:\n@cave.adv\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "cave.kqm"));
}

/* A source cut at the bound on one file's size: nothing is written or played, the
   run fails, and standard error says why once, with the file's name made safe
   for a terminal.  The same source one line shorter compiles. */
TEST(HostileFolder, SourceCutAtItsBoundFailsTheRun)
{
    TempDir tmp("hostile-cut");
    fs::path dir = tmp.path;
    std::string line = "| a comment line of the adventure, as long as many are\n";
    std::string body;
    while (body.size() + line.size() <= (8u << 20)) body += line;
    const std::string name = "part\x1b]0;owned\x07";
    write_file(dir / "cave.adv", std::string(PLAYABLE) + "@" + name + "\n");
    write_file(dir / name, body);
    const std::string in_dir = "cd " + shell_quote(dir) + " && ";
    EXPECT_EQ(shell_output(in_dir + shell_quote(KQM_RUN_PATH) + " --compile cave 2>/dev/null; echo $?"),
              "Conversion complete\n0\n");
    write_file(dir / name, body + line);
    fs::remove(dir / "cave.kqm");
    for (const char *program : {KQM_RUN_PATH, KQM_PATH}) {
        for (const char *args : {"--compile cave", "cave"}) {
            SCOPED_TRACE(std::string(program) + " " + args);
            std::string said = shell_output(in_dir + "echo n | timeout 30 " + shell_quote(program) + " "
                                            + args + " 2>&1 >/dev/null; echo \"status $?\"");
            EXPECT_EQ(said, "kqm: part\\x1b]0;owned\\x07: too much source (a file may hold 8 MiB, a "
                            "compilation 64 MiB); the rest is not read\nstatus 1\n");
            EXPECT_FALSE(fs::exists(dir / "cave.kqm"));
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
/* The largest world compiled with less and less memory: at every limit the
   compile either completes or fails with one message and a failure status, never
   a message for every line that no longer fits.  (The address sanitizer needs
   room of its own, so its build skips this.) */
TEST(HostileFolder, CompileShortOfMemorySaysSoOnce)
{
    TempDir tmp("hostile-memory");
    fs::path dir = tmp.path;
    std::string source = "[System]\nStartLocation=1\n[Locations]\n";
    for (const char *record : {",L,,0\n", ",o,1,0\n"}) {
        for (int i = 1; i <= 32766; i++) {
            source += '#';
            source += std::to_string(i);
            source += record;
        }
        source += "[Objects]\n";
    }
    for (const char *list : {"[Events]\n", "[Actions]\n"}) {
        source += list;
        for (int i = 0; i < 32767; i++) source += "if at 1 then message 1\n";
    }
    write_file(dir / "huge.adv", source);
    int short_of_tables = 0, completed = 0;
    for (int megabytes = 4; megabytes <= 40; megabytes += 2) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        fs::remove(dir / "huge.kqm");
        std::string said = shell_output(
            "cd " + shell_quote(dir) + " && (ulimit -v " + std::to_string(megabytes * 1024)
            + "; timeout 60 " + shell_quote(KQM_RUN_PATH) + " --compile huge 2>&1; echo \"status $?\")");
        if (said == "Conversion complete\nstatus 0\n") {
            completed++;
            EXPECT_TRUE(fs::exists(dir / "huge.kqm"));
            continue;
        }
        EXPECT_FALSE(fs::exists(dir / "huge.kqm"));
        size_t lines = 0;
        for (char c : said) lines += c == '\n';
        /* The program may be too short of memory even to start. */
        if (said.find("status 1\n") == std::string::npos) continue;
        EXPECT_EQ(lines, 2u) << said.substr(0, 300);
        short_of_tables += said.rfind("kqm: not enough memory for the adventure's tables", 0) == 0;
    }
    EXPECT_GT(short_of_tables, 0) << "no limit ran out of memory for the tables";
    EXPECT_GT(completed, 0);
}
#endif

/* The compiler's output on a terminal: a pseudo-terminal stands in for one. */
std::string output_on_terminal(const fs::path &dir, const std::vector<std::string> &args)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
    std::string slave_name = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        int null = open("/dev/null", O_RDWR);
        if (slave < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(slave, 1);
        dup2(null, 2);
        alarm(30);
        std::vector<char *> argv = {const_cast<char *>(KQM_RUN_PATH)};
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(KQM_RUN_PATH, argv.data());
        _exit(127);
    }
    std::string out;
    for (;;) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        char chunk[512];
        ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) break; /* the program has ended: the slave side is closed */
        out.append(chunk, static_cast<size_t>(n));
    }
    waitpid(pid, nullptr, 0);
    close(master);
    return out;
}

/* Escape, bell and the other control bytes of a source reach a terminal as visible
   escapes; a pipe still gets every byte as it stands. */
TEST(HostileFolder, CompilerMessagesShowControlBytesOnATerminal)
{
    TempDir tmp("hostile-terminal");
    fs::path dir = tmp.path;
    write_file(dir / "cave.adv", std::string("[Bad\x1b]0;owned\x07\x1b[2J\x9b"
                                             "1m\n"));
    std::string shown = output_on_terminal(dir, {"--compile", "cave"});
    EXPECT_EQ(shown, "Error 1 at line 1 in file cave.adv:\r\n"
                     "[Bad\\x1B]0;owned\\x07\\x1B[2J\\x9B1m\r\n");
    RunResult piped = play(dir, {"--compile", "cave"}, "");
    EXPECT_EQ(piped.out, "Error 1 at line 1 in file cave.adv:\n[Bad\x1b]0;owned\x07\x1b[2J\x9b"
                         "1m\n");
}

/* kqm-run with its standard output on a full device or closed. */
TEST(HostileFolder, TranscriptThatCannotBeWrittenFailsTheRun)
{
    TempDir tmp("hostile-full");
    fs::path dir = tmp.path;
    write_file(dir / "cave.adv", std::string(PLAYABLE));
    for (const char *output : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(output);
        std::string said =
            shell_output("cd " + shell_quote(dir) + " && echo n | timeout 30 "
                         + shell_quote(KQM_RUN_PATH) + " cave 2>&1 " + output + "; echo \"status $?\"");
        EXPECT_EQ(said, "kqm-run: the transcript could not be written to standard output\nstatus 1\n");
    }
    EXPECT_EQ(shell_output("cd " + shell_quote(dir) + " && echo n | timeout 30 "
                           + shell_quote(KQM_RUN_PATH) + " cave >/dev/null; echo \"status $?\""),
              "status 0\n");
    /* The window program's messages go to standard output too. */
    EXPECT_EQ(shell_output("cd " + shell_quote(dir) + " && timeout 30 " + shell_quote(KQM_PATH)
                           + " --compile cave 2>&1 >/dev/full; echo \"status $?\""),
              "kqm: messages could not be written to standard output\nstatus 1\n");
}

/* A compile that cannot write its file says why on standard error and fails;
   standard output stays as it was. */
TEST(HostileFolder, CompileThatCannotWriteSaysWhy)
{
    TempDir tmp("hostile-compile");
    fs::path dir = tmp.path;
    write_file(dir / "cave.adv", std::string(PLAYABLE));
    write_file(dir / "cave.kqm", std::string("old"));
    ASSERT_EQ(chmod((dir / "cave.kqm").c_str(), 0444), 0);
    std::string run =
        "cd " + shell_quote(dir) + " && timeout 30 " + shell_quote(KQM_RUN_PATH) + " --compile cave";
    EXPECT_EQ(shell_output(run + " 2>/dev/null; echo \"status $?\""), "status 1\n");
    EXPECT_EQ(shell_output(run + " 2>&1 >/dev/null"),
              "kqm: cave.kqm cannot be written: the file is read-only\n");
    EXPECT_EQ(read_file(dir / "cave.kqm"), "old");
}

/* Worlds whose event list works without end before every command: each walk comes
   back to its loop in a state it was in before, so it is known to be endless and
   cut off within a few rounds, every command still gets its turn, and the whole
   game ends long before the time limit. */
TEST(HostileWorld, WalksThatKeepWorkingAreCutOff)
{
    std::string many_objects, many_locations;
    for (int i = 1; i <= 8000; i++) {
        many_objects += '#';
        many_objects += std::to_string(i);
        many_objects += ",o,0,0\n";
        if (i < 2) continue;
        many_locations += '#';
        many_locations += std::to_string(i);
        many_locations += ",L,,0\n";
    }
    /* Three walks and the start pass, a few rounds of long messages each. */
    const long long few_rounds = 4 * 4 * (20 * 2048 / 96);
    const struct {
        const char *what;
        std::string events;
        std::string extra;
        long long most_lines;
    } worlds[] = {
        {"redescribing", "while lt n 1\nthen redesc\n", "", few_rounds},
        {"long messages", "while lt n 1\nthen message 1\n", "", few_rounds},
        {"clearing", "while lt n 1\nthen cls\n", "", few_rounds},
        {"dark tests over many objects",
         "while lt n 1\nthen {\nif dark dark dark dark dark dark dark dark\nthen add n 0\n}\n",
         "[Objects]\n" + many_objects, 100},
        {"rewiring many exits", "while lt n 1\nthen subst 5 6 subst 6 5 subst 5 6 subst 6 5\n",
         "[Locations]\n" + many_locations, 100},
        {"moving many objects", "while lt n 1\nthen moveall 0 0 moveall 0 0 moveall 0 0\n",
         "[Objects]\n" + many_objects, 100},
        /* A pause of a second in every round. */
        {"pausing", "while lt n 1\nthen pause -1000 sysmsg 1\n", "", 100},
    };
    for (const auto &w : worlds) {
        SCOPED_TRACE(w.what);
        TempDir tmp("hostile-walk");
        fs::path dir = tmp.path;
        std::string word = "grains of sand ";
        std::string text;
        while (text.size() < 2000) text += word;
        write_file(dir / "slow.adv", "[System]\nStartLocation=1\n[Sysmsg]\n#1,What?\n#23,Restore?\n"
                                     "[Locations]\n#0,Dark,,0\nDark.\n#1,Hall,,1\nA dark hall.\n"
                                         + w.extra + "[Messages]\n#1," + text + "\n[Vars]\nn\n[Events]\n"
                                         + w.events);
        RunResult r = play(dir, {"slow"}, "n\nxyzzy\nplugh\n", 60);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("3|>plugh\n3|What?\n"), std::string::npos) << r.out.substr(0, 400);
        long long lines = 0;
        for (char c : r.out) lines += c == '\n';
        EXPECT_LT(lines, w.most_lines);
    }
}

} // namespace
