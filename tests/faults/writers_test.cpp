// The three writers (compiled adventure file, saved game, screenshot) run by the
// real programs in a fresh folder whose write is made to fail: a file-size limit
// of one page, or one byte short of the new file so that only the last write at
// the close fails, a filesystem with one page left, a read-only folder, or an
// earlier file that is itself read-only.  Every case checks that
// the earlier file stays byte for byte, that nothing is left beside it, and that
// the failure is told as the run tells it (no "Conversion complete" and a failure
// status, the save failure message, silence for a screenshot).  The obstacle is then lifted and the
// same run repeated, which must now replace the file: so the earlier file was kept
// by the writer, not by a run that never meant to touch it.
#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { PAGE = 4096, SHOT_BYTES = 481078 };

const char SAVE_FAILED[] = "Cannot save there.";

/* The adventure of every case.  The large one has 250 locations with descriptions
   of scattered letters, so that its compiled file and its saved games span several
   pages even once compressed. */
std::string adventure(bool large)
{
    std::string s = "[System]\nStartLocation=1\n\n[Sysmsg]\n#21,Save to?\n#23,Restore?\n#29,";
    s += SAVE_FAILED;
    s += "\n\n[Locations]\n#1,Cave,,0\n";
    uint32_t seed = 1;
    for (int i = 2; large && i <= 250; i++) {
        s += '#';
        s += std::to_string(i);
        s += ",Room,,0\n";
        for (int c = 0; c < 100; c++) {
            seed = seed * 1103515245u + 12345u;
            s += static_cast<char>('a' + (seed >> 16) % 26);
        }
        s += "\n";
    }
    s += "\n[Objects]\n#1,sack,1,1\n\n[Verbs]\n#14,take\n#21,save\n\n[Nouns]\n#1,sack\n";
    return s;
}

/* Runs `exe` with `args` in `dir`, `keys` on standard input.  A non-zero
   `size_limit` caps the size of every file the program writes. */
RunResult run(const fs::path &dir, const char *exe, const std::vector<std::string> &args,
              const std::string &keys, rlim_t size_limit)
{
    RunRequest request;
    request.exe = exe;
    request.args = args;
    request.dir = dir;
    request.input = keys;
    request.file_size_limit = size_limit;
    request.timeout = 60;
    RunResult r = run_program(request);
    if (!r.input_taken) ADD_FAILURE() << "keys not passed";
    return r;
}

/* Every entry of a folder with its size (0 for folders). */
std::map<std::string, uintmax_t> listing(const fs::path &dir)
{
    std::map<std::string, uintmax_t> m;
    for (const auto &e : fs::directory_iterator(dir))
        m[e.path().filename().string()] = e.is_regular_file() ? e.file_size() : 0;
    return m;
}

/* One writer: how the earlier file is made, the run that writes the new one, and
   what that run shows when its write fails and when it succeeds. */
struct Writer {
    const char *name;
    const char *target;
    bool windowed; /* the window program in place of kqm-run */
    std::vector<std::string> args;
    const char *earlier_keys;
    const char *keys;
};

const Writer writers[] = {
    {"Compile", "cave.kqm", false, {"--compile", "cave"}, "", ""},
    {"CompileInWindowProgram", "cave.kqm", true, {"--compile", "cave"}, "", ""},
    {"Save", "cave.sv4", false, {"cave"}, "ntake sack\nsave\n4", "nsave\n4"},
    {"Screenshot", "scrshot.bmp", false, {"cave"}, "nabc{PrtSc}", "nxyz{PrtSc}w\n"},
};

bool is_compile(const Writer &w) { return w.args[0] == "--compile"; }

/* What the failed run must show, given what the same run shows once it works. */
void expect_failure_told(const Writer &w, const RunResult &failed, const RunResult &working)
{
    if (is_compile(w)) {
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(working.out, "Conversion complete\n");
    } else if (w.target == std::string("cave.sv4")) {
        EXPECT_NE(failed.out.find(std::string("3|Save to?4\n3|") + SAVE_FAILED + "\n"),
                  std::string::npos)
            << failed.out;
        EXPECT_EQ(working.out.find(SAVE_FAILED), std::string::npos) << working.out;
    } else {
        EXPECT_EQ(failed.out, working.out);
        EXPECT_NE(failed.out.find("\n3|>xyzw\n"), std::string::npos) << failed.out;
    }
}

enum Mode { SIZE_LIMIT, LAST_BYTE, FULL_DISK, READ_ONLY, TARGET_READ_ONLY };
const char *const mode_names[] = {"SizeLimit", "LastByteOverLimit", "FullDisk", "ReadOnlyFolder",
                                  "ReadOnlyTarget"};

struct WriterFault : ::testing::TestWithParam<std::tuple<int, Mode>> {
    TempDir tmp{"faults"};
    fs::path dir;
    bool mounted = false;

    void SetUp() override
    {
        ASSERT_FALSE(tmp.path.empty());
        dir = tmp.path;
    }

    /* The folder itself goes with `tmp`, once it is writable and unmounted again. */
    void TearDown() override
    {
        chmod(dir.c_str(), 0755);
#ifdef __linux__
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
#endif
    }

    /* A small filesystem of its own in the case's folder: as root only, and only
       where mounting is allowed. */
    bool mount_own(void)
    {
#ifdef __linux__
        if (geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") == 0) mounted = true;
#endif
        return mounted;
    }

    bool set_read_only(bool on)
    {
#ifdef __linux__
        if (mounted)
            return mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | (on ? MS_RDONLY : 0), "size=4m")
                   == 0;
#endif
        return chmod(dir.c_str(), on ? 0555 : 0755) == 0;
    }

    RunResult play(const Writer &w, const std::string &keys, rlim_t limit = 0,
                   const fs::path &where = {})
    {
        return run(where.empty() ? dir : where, w.windowed ? KQM_PATH : KQM_RUN_PATH, w.args, keys,
                   limit);
    }

    /* The size of the file the writer's run makes, measured in a folder beside. */
    uintmax_t new_size(const Writer &w)
    {
        fs::path beside = dir.string() + "-measure";
        fs::create_directories(beside);
        write_file(beside / "cave.adv", adventure(true));
        play(w, w.keys, 0, beside);
        std::error_code ec;
        uintmax_t size = fs::file_size(beside / w.target, ec);
        fs::remove_all(beside);
        return ec ? 0 : size;
    }
};

/* Fills the folder's filesystem and then gives back exactly one page. */
void fill_all_but_a_page(const fs::path &filler)
{
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    static const char block[PAGE] = {};
    off_t size = 0;
    ssize_t n;
    while ((n = write(fd, block, sizeof block)) > 0) size += n;
    ASSERT_GE(size, PAGE);
    ASSERT_EQ(ftruncate(fd, (size - PAGE) / PAGE * PAGE), 0);
    close(fd);
}

TEST_P(WriterFault, EarlierFileKeptAndFailureTold)
{
    auto [wi, mode] = GetParam();
    const Writer &w = writers[wi];
    if ((mode == FULL_DISK || (mode == READ_ONLY && geteuid() == 0)) && !mount_own())
        GTEST_SKIP() << "no filesystem of its own can be mounted here";

    write_file(dir / "cave.adv", adventure(!is_compile(w)));
    RunResult first = play(w, w.earlier_keys);
    ASSERT_EQ(first.status, 0) << first.out;
    if (is_compile(w)) write_file(dir / "cave.adv", adventure(true));
    const std::string earlier = read_file(dir / w.target);
    ASSERT_FALSE(earlier.empty()) << "the earlier file was not made";
    const auto before = listing(dir);

    rlim_t limit = 0;
    switch (mode) {
    case SIZE_LIMIT: limit = PAGE; break;
    case LAST_BYTE: {
        uintmax_t size = new_size(w);
        ASSERT_GT(size, static_cast<uintmax_t>(PAGE));
        limit = static_cast<rlim_t>(size - 1);
        break;
    }
    case FULL_DISK: fill_all_but_a_page(dir / "filler"); break;
    case READ_ONLY: ASSERT_TRUE(set_read_only(true)); break;
    case TARGET_READ_ONLY: ASSERT_EQ(chmod((dir / w.target).c_str(), 0444), 0); break;
    }
    const auto obstructed = listing(dir);
    RunResult failed = play(w, w.keys, limit);
    EXPECT_EQ(failed.status, is_compile(w) ? 1 : 0) << "a compile that writes nothing fails";
    EXPECT_EQ(read_file(dir / w.target), earlier) << "the earlier file was damaged";
    EXPECT_EQ(listing(dir), obstructed) << "a file was left behind";

    switch (mode) {
    case SIZE_LIMIT:
    case LAST_BYTE: break;
    case FULL_DISK: fs::remove(dir / "filler"); break;
    case READ_ONLY: ASSERT_TRUE(set_read_only(false)); break;
    case TARGET_READ_ONLY: ASSERT_EQ(chmod((dir / w.target).c_str(), 0644), 0); break;
    }
    RunResult working = play(w, w.keys);
    EXPECT_EQ(working.status, 0);
    const std::string fresh = read_file(dir / w.target);
    EXPECT_NE(fresh, earlier) << "the run never meant to replace the file";
    EXPECT_GT(fresh.size(), static_cast<size_t>(PAGE)) << "the failure did not come mid-file";
    if (w.target == std::string("scrshot.bmp")) {
        EXPECT_EQ(fresh.size(), SHOT_BYTES);
    }
    auto after = listing(dir);
    after.erase(w.target);
    auto expected = before;
    expected.erase(w.target);
    EXPECT_EQ(after, expected);
    expect_failure_told(w, failed, working);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, Mode>> &info)
{
    return std::string(writers[std::get<0>(info.param)].name) + "_"
           + mode_names[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFault,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(SIZE_LIMIT, LAST_BYTE, FULL_DISK,
                                                              READ_ONLY, TARGET_READ_ONLY)),
                         case_name);

/* The writers in a folder a stranger prepared: every name a temporary has ever had
   or might be guessed to have is a link to a file outside, and the target itself
   has permission bits of its own.  The file outside stays as it was, the target
   is written whole through no link and keeps its bits, and nothing is left. */
TEST(HostileWriters, TemporariesAreCreatedNeverOpened)
{
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        TempDir tmp("faults-links");
        fs::path dir = fs::path(tmp.path) / "game";
        fs::create_directory(dir);
        const fs::path victim = fs::path(tmp.path) / "profile";
        write_file(victim, std::string("echo hello\n"));
        write_file(dir / "cave.adv", adventure(false));
        ASSERT_EQ(run(dir, w.windowed ? KQM_PATH : KQM_RUN_PATH, w.args, w.earlier_keys, 0).status, 0);
        ASSERT_EQ(chmod((dir / w.target).c_str(), 0640), 0);
        const std::string target = w.target;
        for (const std::string &name : {target + ".tmp", target + "~", target + ".new", "." + target,
                                        target + ".unfinished-", target + ".unfinished-000000"})
            fs::create_symlink(victim, dir / name);
        const auto planted = listing(dir);
        RunResult r = run(dir, w.windowed ? KQM_PATH : KQM_RUN_PATH, w.args, w.keys, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(victim), "echo hello\n");
        struct stat st;
        ASSERT_EQ(lstat((dir / w.target).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's bits";
        auto after = listing(dir);
        auto expected = planted;
        after.erase(w.target);
        expected.erase(w.target);
        EXPECT_EQ(after, expected) << "a file was left behind";
    }
}

/* Several programs saving the same slot at once: each has a temporary of its own,
   so every save lands whole and none is told it failed. */
TEST(HostileWriters, ConcurrentSavesAllLand)
{
    TempDir tmp("faults-concurrent");
    fs::path dir = tmp.path;
    write_file(dir / "cave.adv", adventure(true));
    std::string keys = "ntake sack\n";
    for (int i = 0; i < 150; i++) keys += "save\n4";
    write_file(dir / "keys", keys);
    ASSERT_EQ(run(dir, KQM_RUN_PATH, {"cave"}, "ntake sack\nsave\n4", 0).status, 0);
    const std::string one_save = read_file(dir / "cave.sv4");
    ASSERT_FALSE(one_save.empty());
    std::string script = "cd " + shell_quote(dir) + " && for i in 1 2 3 4 5 6; do "
                         + shell_quote(KQM_RUN_PATH) + " cave <keys >out$i & done; wait; cat out*";
    std::string out = shell_output("timeout 120 sh -c " + shell_quote(script));
    size_t saves = 0, failures = 0;
    for (size_t at = 0; (at = out.find("3|Save to?4\n", at)) != std::string::npos; at++) saves++;
    for (size_t at = 0; (at = out.find(SAVE_FAILED, at)) != std::string::npos; at++) failures++;
    EXPECT_EQ(saves, 6u * 150);
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(read_file(dir / "cave.sv4"), one_save);
    for (const auto &e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".unfinished-"), std::string::npos) << e.path();
}

/* A run killed while it writes (here by the file-size signal) leaves a temporary
   whose name says what it was, and that nothing reads: the next run plays, loads
   and saves as if it were not there.  Once it is old, the next save of that slot
   removes it, so leftovers do not pile up. */
TEST(HostileWriters, KilledRunLeavesAHarmlessTemporary)
{
    TempDir tmp("faults-killed");
    fs::path dir = tmp.path;
    write_file(dir / "cave.adv", adventure(true));
    shell_output("cd " + shell_quote(dir) + " && (ulimit -f 2; echo 'ntake sack\nsave\n4' | "
                 + shell_quote(KQM_RUN_PATH) + " cave >/dev/null 2>&1)");
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 2u);
    const std::string temp = left[0] == "cave.adv" ? left[1] : left[0];
    EXPECT_EQ(temp.rfind("cave.sv4.unfinished-", 0), 0u) << temp;
    EXPECT_FALSE(fs::exists(dir / "cave.sv4"));
    RunResult r = run(dir, KQM_RUN_PATH, {"cave"}, "ntake sack\nsave\n4", 0);
    EXPECT_EQ(r.out.find(SAVE_FAILED), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / temp));
    EXPECT_GT(read_file(dir / "cave.sv4").size(), static_cast<size_t>(PAGE));

    fs::last_write_time(dir / temp, fs::last_write_time(dir / temp) - std::chrono::hours(1));
    r = run(dir, KQM_RUN_PATH, {"cave"}, "nsave\n4", 0);
    EXPECT_EQ(r.out.find(SAVE_FAILED), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / temp));
}

} // namespace
