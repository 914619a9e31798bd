// The demo adventure end to end: it compiles cleanly, its walkthrough replays to
// the recorded transcript (from the source and from the compiled file), and the
// real window shows exactly what the headless program draws for the same keys.
#include "support/support.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

const fs::path demo_dir = fs::path(KQM_SOURCE_DIR) / "examples" / "demo";

// A fresh folder holding the adventure's source, its included file and its
// pictures, so that saved games and screenshots never land in the source tree;
// removed again at the end of the test.
struct DemoCopy {
    TempDir tmp{"demo"};
    fs::path root, dir;
    explicit DemoCopy(const std::string &tag)
    {
        if (tmp.path.empty()) return;
        root = tmp.path;
        dir = root / tag;
        fs::create_directories(dir);
        fs::copy_file(demo_dir / "demo.adv", dir / "demo.adv");
        fs::copy_file(demo_dir / "messages.inc", dir / "messages.inc");
        fs::copy(demo_dir / "pics", dir / "pics", fs::copy_options::recursive);
    }
};

// kqm-run in dir with the given key stream on standard input; its transcript.
std::string replay(const fs::path &dir, const std::string &keys)
{
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.args = {"demo"};
    request.dir = dir;
    request.input = keys;
    request.timeout = 60;
    return run_program(request).out;
}

// kqm-run compiling the demo in dir; what it printed.
std::string compile_demo(const fs::path &dir)
{
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.args = {"--compile", "demo"};
    request.dir = dir;
    request.timeout = 60;
    return run_program(request).out;
}

// The line number and both versions of the first line where two transcripts part.
std::string first_difference(const std::string &want, const std::string &got)
{
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; line++) {
        bool more_a = static_cast<bool>(std::getline(a, la));
        bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b) return "only in line ends";
        if (!more_a || !more_b || la != lb) {
            return "line " + std::to_string(line) + ": expected [" + (more_a ? la : "<end>") + "] got ["
                   + (more_b ? lb : "<end>") + "]";
        }
    }
}

void expect_walkthrough(const fs::path &dir, const char *what)
{
    std::string want = read_file(fs::path(KQM_TEST_DATA) / "walkthrough.expected");
    std::string got = replay(dir, read_file(demo_dir / "walkthrough.keys"));
    if (got != want) write_file(fs::path("walkthrough.actual"), got);
    EXPECT_TRUE(got == want) << what << ": transcript differs (kept in walkthrough.actual), "
                             << first_difference(want, got);
}

TEST(DemoAdventure, CompilesWithoutMessages)
{
    DemoCopy copy("compile");
    const fs::path &dir = copy.dir;
    ASSERT_FALSE(dir.empty());
    std::string out = compile_demo(dir);
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "demo.kqm")) << out;
}

// The walkthrough wins the game after losing it once and restoring a saved game;
// played from the compiled file the game must read exactly the same.
TEST(DemoAdventure, WalkthroughFromSourceAndFromCompiledFile)
{
    DemoCopy copy("walk");
    const fs::path &dir = copy.dir;
    ASSERT_FALSE(dir.empty());
    expect_walkthrough(dir, "from the source");

    fs::remove(dir / "demo.sv1");
    compile_demo(dir);
    ASSERT_TRUE(fs::exists(dir / "demo.kqm"));
    fs::remove(dir / "demo.adv");
    fs::remove(dir / "messages.inc");
    expect_walkthrough(dir, "from the compiled file");
}

// ---------------------------------------------------------------- the window

// Starts a shell command in the background; its process id (the shell execs the
// program, so it is the program's), or -1.  The server and the window program run
// alongside the test, which run_program (a run to the end) does not do.
pid_t start(const std::string &command)
{
    pid_t pid = -1;
    std::string full = "exec " + command;
    const char *argv[] = {"sh", "-c", full.c_str(), nullptr};
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) return -1;
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool wait_for(const std::function<bool()> &ready, int seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

const std::uintmax_t screenshot_size = 800 * 600 + 1078;

struct Running {
    pid_t server = -1, game = -1;
    ~Running()
    {
        stop(game);
        stop(server);
    }
};

TEST(DemoWindow, ScreenshotMatchesTheHeadlessScreen)
{
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";

    // The first moves of the walkthrough, the screenshot taken half-way through a command.
    const std::string moves[] = {"n", "e\n", "get shovel\n", "get coat\n", "get bo"};

    DemoCopy headless_copy("headless");
    const fs::path &headless = headless_copy.dir;
    ASSERT_FALSE(headless.empty());
    std::string keys;
    for (const std::string &m : moves) keys += m;
    replay(headless, keys + "{PrtSc}");
    ASSERT_EQ(fs::file_size(headless / "scrshot.bmp"), screenshot_size);

    DemoCopy windowed_copy("window");
    const fs::path &windowed = windowed_copy.dir;
    ASSERT_FALSE(windowed.empty());
    Running run;
    // The server picks a free display itself and names it on its standard output.
    fs::path display_file = windowed_copy.root / "display";
    run.server = start("Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "
                       + shell_quote(display_file) + " 2>/dev/null");
    ASSERT_GT(run.server, 0);
    std::string display;
    ASSERT_TRUE(wait_for(
        [&] {
            std::string text = read_file(display_file);
            if (text.find('\n') == std::string::npos) return false;
            display = text.substr(0, text.find('\n'));
            display.insert(0, 1, ':');
            return true;
        },
        10))
        << "Xvfb did not start";

    setenv("DISPLAY", display.c_str(), 1);
    run.game = start("sh -c \"cd " + shell_quote(windowed) + " && exec " + shell_quote(KQM_PATH)
                     + " demo\" >/dev/null 2>&1");
    ASSERT_GT(run.game, 0);
    std::string id = shell_output("timeout 15 xdotool search --sync --name 'Keeper of Gull Rock'");
    ASSERT_FALSE(id.empty()) << "no window appeared";
    id = id.substr(0, id.find('\n'));
    shell_output("xdotool windowfocus --sync " + id);

    for (const std::string &m : moves) {
        std::string text = m;
        bool enter = !text.empty() && text.back() == '\n';
        if (enter) text.pop_back();
        shell_output("xdotool type --delay 20 " + shell_quote(text));
        if (enter) shell_output("xdotool key Return");
    }
    shell_output("xdotool key ctrl+Print");
    bool shot = wait_for(
        [&] {
            std::error_code ec;
            return fs::file_size(windowed / "scrshot.bmp", ec) == screenshot_size;
        },
        15);
    ASSERT_TRUE(shot) << "the window wrote no screenshot";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::string want = read_file(headless / "scrshot.bmp");
    std::string got = read_file(windowed / "scrshot.bmp");
    ASSERT_EQ(got.size(), want.size());
    size_t differing = 0;
    for (size_t i = 1078; i < want.size(); i++) differing += want[i] != got[i];
    EXPECT_EQ(got.compare(0, 1078, want, 0, 1078), 0) << "headers or colour tables differ";
    EXPECT_EQ(differing, 0u) << "pixels differ between the window and the headless screen";
}

} // namespace
