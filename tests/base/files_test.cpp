// The file helpers every writer and reader shares, in folders a stranger may have
// prepared: temporaries that killed runs left are cleared only when it is safe,
// appends refuse every name that is not a plain file of its own, and a read that
// would wait for ever is given up.  Every wait runs in a child with an alarm, so a
// relapse into blocking fails its test instead of hanging the suite.
#include "base/files.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

/* Sets the file's times back by `seconds`. */
void age(const fs::path &path, int seconds)
{
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    timeval times[2] = {{st.st_mtime - seconds, 0}, {st.st_mtime - seconds, 0}};
    ASSERT_EQ(lutimes(path.c_str(), times), 0);
}

/* Runs `body` in a child that is killed after 30 s; its exit status, or -1 when it
   was killed. */
template <typename F>
int in_child(F body)
{
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        alarm(30);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* What lies beside a target when it is replaced: a dead run's old temporary goes;
   a fresh one, one a living writer holds, a link, another target's and a name
   that only looks like one all stay. */
TEST(Temporaries, OnlyDeadRunsLeftoversAreRemoved)
{
    TempDir tmp("files-stale");
    ASSERT_TRUE(tmp.enter());
    write_file("victim", std::string("keep"));
    const struct {
        const char *name;
        int aged; /* seconds */
        bool link;
        bool held; /* locked by a living process */
        bool removed;
    } cases[] = {
        {"cave.sv1.unfinished-a1B2c3", 3600, false, false, true},
        {"cave.sv1.unfinished-zzzzzz", 61, false, false, true},
        {"cave.sv1.unfinished-fresh0", 0, false, false, false},
        {"cave.sv1.unfinished-held00", 3600, false, true, false},
        {"cave.sv1.unfinished-link00", 3600, true, false, false},
        {"cave.sv2.unfinished-a1B2c3", 3600, false, false, false},
        {"cave.sv1.unfinished-a1B2c3d", 3600, false, false, false},
        {"cave.sv1.unfinished-a1B2.3", 3600, false, false, false},
        {"xcave.sv1.unfinished-a1B2c3", 3600, false, false, false},
    };
    int holder_fd = -1;
    for (const auto &c : cases) {
        if (c.link) {
            ASSERT_EQ(symlink("victim", c.name), 0);
        } else {
            write_file(c.name, std::string("half"));
        }
        if (c.held) {
            holder_fd = open(c.name, O_RDONLY);
            ASSERT_EQ(flock(holder_fd, LOCK_EX), 0);
        }
        if (c.aged) age(c.name, c.aged);
    }
    /* The lock is held by another process, as a living writer's would be. */
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(holder_fd);

    ASSERT_EQ(replace_with_bytes("cave.sv1", "new", 3, nullptr, 0), REPLACE_DONE);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::symlink_status(c.name).type() == fs::file_type::not_found, c.removed);
    }
    EXPECT_EQ(read_file("cave.sv1"), "new");
    EXPECT_EQ(read_file("victim"), "keep");

    /* In another folder, named with it. */
    fs::create_directory("games");
    write_file("games/castle.sv3.unfinished-old000", std::string("half"));
    age("games/castle.sv3.unfinished-old000", 3600);
    ASSERT_EQ(replace_with_bytes("games/castle.sv3", "new", 3, nullptr, 0), REPLACE_DONE);
    EXPECT_FALSE(fs::exists("games/castle.sv3.unfinished-old000"));
}

/* A temporary being written is locked, so a second writer of the same target
   never takes it for a dead run's, however old it looks. */
TEST(Temporaries, OpenTemporaryIsNotRemoved)
{
    TempDir tmp("files-open");
    ASSERT_TRUE(tmp.enter());
    Replacement first;
    ASSERT_EQ(replace_open(&first, "cave.kqm"), REPLACE_DONE);
    fputs("first", first.file);
    fflush(first.file);
    std::string temp = first.temp;
    age(temp, 3600);
    EXPECT_EQ(in_child([] { return replace_with_bytes("cave.kqm", "second", 6, nullptr, 0); }), 0);
    ASSERT_TRUE(fs::exists(temp));
    EXPECT_EQ(read_file("cave.kqm"), "second");
    ASSERT_EQ(replace_commit(&first), REPLACE_DONE);
    EXPECT_EQ(read_file("cave.kqm"), "first");
}

/* An append goes only into a plain file of its own. */
TEST(Append, RefusesEveryNameThatIsNotAPlainFileOfItsOwn)
{
    TempDir tmp("files-append");
    ASSERT_TRUE(tmp.enter());
    write_file("victim", std::string("keep"));
    ASSERT_EQ(symlink("victim", "symbolic"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(link("victim", "hard"), 0);
    write_file("read-only", std::string("keep"));
    ASSERT_EQ(chmod("read-only", 0444), 0);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    for (const char *name :
         {"symbolic", "dangling", "hard", "read-only", "fifo", "folder", "/dev/null"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(in_child([name] { return open_append(name) == nullptr ? 0 : 1; }), 0);
    }
    EXPECT_EQ(read_file("victim"), "keep");
    EXPECT_EQ(read_file("read-only"), "keep");
    EXPECT_FALSE(fs::exists("nowhere"));

    FILE *f = open_append("new");
    ASSERT_NE(f, nullptr);
    fputs("+", f);
    fclose(f);
    EXPECT_EQ(read_file("new"), "+");
    /* The victim has a second name; once that is gone, the file is its own again. */
    EXPECT_EQ(open_append("victim"), nullptr);
    ASSERT_EQ(unlink("hard"), 0);
    f = open_append("victim");
    ASSERT_NE(f, nullptr);
    fputs("+", f);
    fclose(f);
    EXPECT_EQ(read_file("victim"), "keep+");
}

/* A source of data that gives a little and then nothing, with its writer still
   there: the stream hands over what came and then fails, instead of waiting for
   ever.  A FIFO stands in for a file that calls itself regular and blocks. */
TEST(BoundedWait, AReadThatWouldWaitForEverFails)
{
    TempDir tmp("files-wait");
    ASSERT_TRUE(tmp.enter());
    ASSERT_EQ(mkfifo("slow", 0600), 0);
    int status = in_child([] {
        int fd = open("slow", O_RDONLY | O_NONBLOCK);
        int writer = open("slow", O_WRONLY);
        if (fd < 0 || writer < 0 || write(writer, "abc\n", 4) != 4) return 10;
        FILE *f = read_with_bounded_wait(fd, "rb");
        if (!f) return 11;
        char line[16];
        if (!fgets(line, sizeof line, f) || std::string(line) != "abc\n") return 12;
        int c = getc(f);
        if (c != EOF || !ferror(f) || errno != ETIMEDOUT) return 13;
        fclose(f);
        return 0;
    });
    EXPECT_EQ(status, 0);
}

/* Named as files, special files are never opened for reading, and never waited on. */
TEST(BoundedWait, SpecialFilesAreNotRead)
{
    TempDir tmp("files-special");
    ASSERT_TRUE(tmp.enter());
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
    for (const char *name : {"fifo", "zero", "/dev/tty", "/dev/stdin", "."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(in_child([name] { return open_regular(name, "rb") == nullptr ? 0 : 1; }), 0);
    }
}

} // namespace
