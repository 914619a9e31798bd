/*
** The window backend under a virtual X server: the window shows exactly the
** screen surface whenever the program waits (also scaled up, with black bars),
** keys arrive as the program's key codes, and closing the window ends the program
** with status 0.  The probe program draws the scene; this test draws the same
** scene in memory to compare.
*/
#ifdef SDL_PROBE_PATH

#include "gfx/gfx.h"
#include "sdl_probe/scene.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

/* Starts argv on the X display named, or with no display at all when the name is
   empty; its standard output (and error, with errors_too) comes back through *out
   when out is given.  keep_fd stays open in the child (Xvfb names its display there).
   The server and the probe run alongside the test rather than to their end, so
   they are started here and not with run_program. */
pid_t spawn(std::vector<std::string> argv, const std::string &display, int *out, int keep_fd,
            bool errors_too = false)
{
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out ? fds[1] : null, 1);
        dup2(out && errors_too ? fds[1] : null, 2);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        for (int fd = 3; fd < 256; fd++)
            if (fd != keep_fd) close(fd);
        std::vector<char *> args;
        for (auto &a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (out) {
        close(fds[1]);
        *out = pid > 0 ? fds[0] : -1;
        if (pid < 0) close(fds[0]);
    }
    return pid;
}

/* The next line from fd within timeout_ms, without its line feed; false on time-out
   or end of file.  buffer keeps what was read beyond the line. */
bool read_line(int fd, std::string &buffer, std::string &line, int timeout_ms)
{
    long long end = now_ms() + timeout_ms;
    for (;;) {
        size_t nl = buffer.find('\n');
        if (nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        long long left = end - now_ms();
        if (left <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[256];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

/* Waits up to timeout_ms for pid to end; its exit status, or -1 if it did not end
   normally in time. */
int wait_exit(pid_t pid, int timeout_ms)
{
    long long end = now_ms() + timeout_ms;
    do {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    } while (now_ms() < end);
    return -1;
}

int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

class WindowTest : public ::testing::Test {
  protected:
    pid_t xvfb = -1, probe = -1;
    int probe_out = -1;
    std::string probe_buffer;
    std::string display_name;
    Display *display = nullptr;
    Window window = 0;

    void SetUp() override
    {
        start_server();
        if (IsSkipped() || HasFatalFailure()) return;
        probe = spawn({SDL_PROBE_PATH}, display_name, &probe_out, -1);
        std::string line;
        ASSERT_TRUE(read_line(probe_out, probe_buffer, line, 15000)) << "probe did not start";
        ASSERT_EQ(line, "ready");
        window = find_window("kqm probe");
        ASSERT_NE(window, 0u) << "no window titled kqm probe";

        ASSERT_EQ(gfx_open_screen(), 0);
        draw_scene();
    }

    void start_server()
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        /* Xvfb picks a free display itself and names it on the pipe once it is ready. */
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "2048x1536x24",
                      "-nolisten", "tcp"},
                     "", nullptr, fds[1]);
        close(fds[1]);
        std::string buffer, number;
        bool got = read_line(fds[0], buffer, number, 15000);
        close(fds[0]);
        ASSERT_TRUE(got) << "Xvfb did not start";
        display_name = ":" + number;
        XSetErrorHandler(ignore_x_errors);
        display = XOpenDisplay(display_name.c_str());
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        if (probe > 0 && wait_exit(probe, 0) == -1) {
            kill(probe, SIGKILL);
            waitpid(probe, nullptr, 0);
        }
        if (probe_out >= 0) close(probe_out);
        if (display) XCloseDisplay(display);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        gfx_close_screen();
    }

    /* The window's UTF-8 title (_NET_WM_NAME), empty when it has none. */
    std::string utf8_title(Window w)
    {
        Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        std::string got;
        if (XGetWindowProperty(display, w, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                               &data)
                == Success
            && data) {
            got.assign(reinterpret_cast<char *>(data), count);
            XFree(data);
        }
        return got;
    }

    /* A top-level window of that title: its WM_NAME, or with `utf8` its UTF-8
       _NET_WM_NAME; 0 when none appears within ten seconds. */
    Window find_window(const std::string &title, int utf8 = 0)
    {
        long long end = now_ms() + 10000;
        while (now_ms() < end) {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
            Window found = 0;
            for (unsigned i = 0; i < count && !found; i++) {
                if (utf8) {
                    if (utf8_title(children[i]) == title) found = children[i];
                    continue;
                }
                char *name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    if (title == name) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
            if (found) return found;
            usleep(20000);
        }
        return 0;
    }

    /* The window's pixels as 0x00RRGGBB, empty when they cannot be read yet. */
    std::vector<uint32_t> capture(int width, int height)
    {
        std::vector<uint32_t> pixels;
        XImage *image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixels[static_cast<size_t>(y) * width + x] =
                    static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixels;
    }

    /* Polls the window until it shows expected; the number of differing pixels and
       the first of them when it never does. */
    std::string settle(int width, int height, const std::vector<uint32_t> &expected)
    {
        std::string report = "window could not be read";
        long long end = now_ms() + 8000;
        while (now_ms() < end) {
            std::vector<uint32_t> got = capture(width, height);
            if (got.size() == expected.size()) {
                size_t bad = 0, first = 0;
                for (size_t i = 0; i < got.size(); i++)
                    if (got[i] != expected[i] && bad++ == 0) first = i;
                if (bad == 0) return "";
                char text[160];
                snprintf(text, sizeof text, "%zu pixels differ, first at (%zu,%zu): %06x for %06x", bad,
                         first % width, first / width, got[first], expected[first]);
                report = text;
            }
            usleep(50000);
        }
        return report;
    }

    void xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        pid_t pid = spawn(args, display_name, nullptr, -1);
        ASSERT_EQ(wait_exit(pid, 10000), 0) << "xdotool " << args[1];
    }
};

TEST_F(WindowTest, ShowsTheScreenSurfacePixelForPixel)
{
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &a));
    EXPECT_EQ(a.width, SCREEN_WIDTH);
    EXPECT_EQ(a.height, SCREEN_HEIGHT);
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize) << "the window may shrink below the screen";
    EXPECT_EQ(hints.min_width, SCREEN_WIDTH);
    EXPECT_EQ(hints.min_height, SCREEN_HEIGHT);
    const GfxSurface *s = gfx_screen();
    std::vector<uint32_t> expected(s->pixels, s->pixels + SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_EQ(settle(SCREEN_WIDTH, SCREEN_HEIGHT, expected), "");
}

TEST_F(WindowTest, ScalesByWholeMultiplesCentredOnBlack)
{
    /* 1700 x 1300 holds the screen twice over; 1000 x 700 only once. */
    const struct {
        int width, height, scale;
    } sizes[] = {{1700, 1300, 2}, {1000, 700, 1}};
    const GfxSurface *s = gfx_screen();
    for (const auto &size : sizes) {
        /* Only the part of a window that lies on the screen can be read back. */
        XMoveResizeWindow(display, window, 0, 0, size.width, size.height);
        XSync(display, False);
        int left = (size.width - SCREEN_WIDTH * size.scale) / 2;
        int top = (size.height - SCREEN_HEIGHT * size.scale) / 2;
        std::vector<uint32_t> expected(static_cast<size_t>(size.width) * size.height, 0);
        for (int y = 0; y < SCREEN_HEIGHT * size.scale; y++)
            for (int x = 0; x < SCREEN_WIDTH * size.scale; x++)
                expected[static_cast<size_t>(top + y) * size.width + left + x] =
                    s->pixels[(y / size.scale) * SCREEN_WIDTH + x / size.scale];
        EXPECT_EQ(settle(size.width, size.height, expected), "") << size.width << " x " << size.height;
    }
}

TEST_F(WindowTest, KeysArriveAsKeyCodesAndClosingEndsTheProgram)
{
    /* Two rounds: Alt+Enter last, as without a window manager full screen is never
       granted and SDL's idea of the window's size no longer matches the window. */
    const struct {
        const char *key;
        int code;
        int round;
    } keys[] = {
        {"Return", 13, 0},      {"KP_Enter", 13, 0},
        {"BackSpace", 8, 0},    {"ctrl+BackSpace", 127, 0},
        {"Escape", 27, 0},      {"Up", 328, 0},
        {"Down", 336, 0},       {"F12", 390, 0},
        {"ctrl+Print", 370, 0}, {"ctrl+shift+s", 370, 0},
        {"a", 'a', 0},          {"shift+a", 'A', 0},
        {"space", ' ', 0},      {"asciitilde", '~', 0},
        {"braceleft", '{', 0},  {"ctrl+a", -1, 0},
        {"Tab", 9, 0},          {"ctrl+z", 400, 0},
        {"z", 'z', 0},          {"Prior", 329, 0},
        {"Next", 337, 0},       {"ctrl+t", 401, 0},
        {"t", 't', 0},          {"alt+Return", -1, 1},
        {"y", 'y', 1},
    };
    xdotool({"windowfocus", "--sync", std::to_string(window)});
    for (int round = 0; round < 2; round++) {
        std::vector<std::string> args = {"key", "--delay", "40"};
        std::vector<int> expected;
        for (const auto &k : keys) {
            if (k.round != round) continue;
            args.push_back(k.key);
            if (k.code >= 0) expected.push_back(k.code);
        }
        xdotool(args);
        std::vector<int> got;
        std::string line;
        while (got.size() < expected.size() && read_line(probe_out, probe_buffer, line, 5000))
            got.push_back(atoi(line.c_str()));
        EXPECT_EQ(got, expected) << "round " << round;
        if (round > 0) continue;
        /* The probe drew each key and then waited for the next: the wait showed it. */
        draw_key_line(expected.back());
        const GfxSurface *s = gfx_screen();
        std::vector<uint32_t> screen(s->pixels, s->pixels + SCREEN_WIDTH * SCREEN_HEIGHT);
        EXPECT_EQ(settle(SCREEN_WIDTH, SCREEN_HEIGHT, screen), "");
    }

    /* The wheel turns pages: up is Page Up. */
    xdotool({"mousemove", "--window", std::to_string(window), "100", "100"});
    xdotool({"click", "4"});
    xdotool({"click", "5"});
    std::vector<int> wheel;
    std::string line;
    while (wheel.size() < 2 && read_line(probe_out, probe_buffer, line, 5000))
        wheel.push_back(atoi(line.c_str()));
    EXPECT_EQ(wheel, (std::vector<int>{329, 337}));

    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    XEvent close_request = {};
    close_request.xclient.type = ClientMessage;
    close_request.xclient.window = window;
    close_request.xclient.message_type = protocols;
    close_request.xclient.format = 32;
    close_request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close_request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close_request);
    XFlush(display);
    EXPECT_EQ(wait_exit(probe, 5000), 0);
}

/* A note stands after the title for its time; the waiting program wakes to take it
   away without a key. */
TEST_F(WindowTest, NoteInTheTitleGoesByItself)
{
    auto title = [&] {
        char *name = nullptr;
        std::string got;
        if (XFetchName(display, window, &name) && name) {
            got = name;
            XFree(name);
        }
        return got;
    };
    auto wait_for = [&](const std::string &want) {
        long long end = now_ms() + 5000;
        while (title() != want && now_ms() < end) usleep(20000);
        return title();
    };
    xdotool({"windowfocus", "--sync", std::to_string(window)});
    xdotool({"key", "exclam"});
    EXPECT_EQ(wait_for("kqm probe - noted"), "kqm probe - noted");
    EXPECT_EQ(wait_for("kqm probe"), "kqm probe");
}

/* The real program on a world whose event list keeps writing long messages at random
   (a walk that never repeats itself, so nothing cuts it short), and on one whose
   event list pauses for half a minute: a close of the window or a termination
   request in the middle of the walk or the pause ends it at once.  Before each
   request the walk has run for a while; the time from the request to the end of
   the program is printed (measured to about 10 ms). */
class SlowWorldWindow : public WindowTest {
  protected:
    void SetUp() override { start_server(); }
};

TEST_F(SlowWorldWindow, CloseOrTerminationDuringAWalkOrAPauseEndsTheProgramAtOnce)
{
    std::string text;
    while (text.size() < 2000) text += "grains of sand ";
    const char *walks[] = {"while lt n 1\nbegin\nif random 1 1\nthen message 1\nend\n",
                           "if lt n 1\nthen message 1 pause -30000\n"};
    for (const char *way : {"close", "terminate"})
        for (const char *events : walks) {
            SCOPED_TRACE(way);
            SCOPED_TRACE(events);
            TempDir tmp("window-slow");
            write_file(tmp.file("slow.adv"),
                       "[System]\nTitle=Slow world\nStartLocation=1\n[Sysmsg]\n#23,Restore?\n"
                       "[Locations]\n#1,Hall,,0\nA hall.\n[Messages]\n#1,"
                           + text + "\n[Vars]\nn\n[Events]\n" + events);
            probe = spawn({KQM_PATH, tmp.file("slow")}, display_name, nullptr, -1);
            window = find_window("Slow world");
            ASSERT_NE(window, 0u) << "no window titled Slow world";
            usleep(100000);
            long long asked = now_ms();
            if (std::string(way) == "close") {
                XEvent close_request = {};
                close_request.xclient.type = ClientMessage;
                close_request.xclient.window = window;
                close_request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
                close_request.xclient.format = 32;
                close_request.xclient.data.l[0] =
                    static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
                close_request.xclient.data.l[1] = CurrentTime;
                XSendEvent(display, window, False, NoEventMask, &close_request);
                XFlush(display);
            } else {
                kill(probe, SIGTERM);
            }
            EXPECT_EQ(wait_exit(probe, 2000), 0);
            printf("%s during a walk: the program ended %lld ms after the request\n", way,
                   now_ms() - asked);
            if (wait_exit(probe, 0) == -1) kill(probe, SIGKILL);
            waitpid(probe, nullptr, 0);
            probe = -1;
        }
}

/* The real program on an adventure read as UTF-8 (CharSet=u), in French. */
class PlayerWindow : public WindowTest {
  protected:
    void SetUp() override { start_server(); }

    uint32_t pixel(int x, int y)
    {
        std::vector<uint32_t> p = capture(SCREEN_WIDTH, SCREEN_HEIGHT);
        return p.empty() ? 0xFFFFFFFFu : p[static_cast<size_t>(y) * SCREEN_WIDTH + x];
    }

    /* Waits until the window's pixel at (x, y) is (or, with is false, is no longer)
       the colour; the pixel last seen. */
    uint32_t wait_pixel(int x, int y, uint32_t colour, bool is = true)
    {
        long long end = now_ms() + 5000;
        uint32_t got = pixel(x, y);
        while ((got == colour) != is && now_ms() < end) {
            usleep(20000);
            got = pixel(x, y);
        }
        return got;
    }
};

/* The file's text once it holds `part`, or all of it after five seconds. */
std::string wait_file(const std::string &path, const std::string &part)
{
    long long end = now_ms() + 5000;
    std::string text = read_file(path);
    while (text.find(part) == std::string::npos && now_ms() < end) {
        usleep(30000);
        text = read_file(path);
    }
    return text;
}

/* The colour of pixel (x, y) of an 8-bit screenshot. */
uint32_t bmp_pixel(const std::string &bmp, int x, int y)
{
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bmp[at]))
               | static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8
               | static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16
               | static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
    };
    if (bmp.size() < 54 + 1024) return 0xFFFFFFFFu;
    size_t data = u32(10);
    size_t at = data + static_cast<size_t>(SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH + x;
    if (at >= bmp.size()) return 0xFFFFFFFFu;
    return u32(54 + 4 * static_cast<unsigned char>(bmp[at])) & 0xFFFFFF;
}

TEST_F(PlayerWindow, AccentedWordsTitleNotesAndTheListOfKeys)
{
    TempDir tmp("window-accents");
    ASSERT_TRUE(tmp.enter());
    write_file("cave.adv", "[System]\nCharSet=u\nTitle=Maître des clés\nStartLocation=1\nBgColor=1\n"
                           "[Sysmsg]\n#1,Quoi ?\n#23,Reprendre ?\n#26,Encore ?\n"
                           "[Locations]\n#0,Noir,,0\nNoir.\n#1,Cave,,0\nUne cave.\n"
                           "[Messages]\n#1,Tu prends la clé.\n#2,Tu prends l'épée.\n"
                           "[Verbs]\n#30,prendre\n[Nouns]\n#1,clé\n#2,epee\n"
                           "[Actions]\nif verb prendre noun clé\nthen message 1\n"
                           "if verb prendre noun epee\nthen message 2\n");
    probe = spawn({KQM_PATH, "cave"}, display_name, nullptr, -1);
    window = find_window("Maître des clés", 1);
    ASSERT_NE(window, 0u) << "no window titled in UTF-8";
    xdotool({"windowfocus", "--sync", std::to_string(window)});
    xdotool({"key", "--delay", "40", "n", "ctrl+t"});
    // Typed with and without the accents the vocabulary has.
    xdotool({"type", "--delay", "40", "prendre cle"});
    xdotool({"key", "Return"});
    xdotool({"type", "--delay", "40", "prendre épée"});
    xdotool({"key", "Return"});
    std::string said = wait_file("cave-transcript.txt", "l'épée");
    EXPECT_NE(said.find("Tu prends la clé."), std::string::npos) << said;
    EXPECT_NE(said.find("prendre épée"), std::string::npos) << said;
    EXPECT_NE(said.find("Tu prends l'épée."), std::string::npos) << said;

    // A brief note stands in a strip over the picture pane, never in a screenshot.
    const uint32_t strip = 0x202020;
    ASSERT_EQ(wait_pixel(2, 2, strip, false), 0x202088u); // the pane's blue, no note
    xdotool({"key", "F12"});
    EXPECT_EQ(wait_pixel(2, 2, strip), strip);
    xdotool({"key", "ctrl+shift+s"});
    std::string shot = wait_file("scrshot.bmp", "BM");
    EXPECT_EQ(wait_pixel(2, 2, strip), strip);
    EXPECT_EQ(bmp_pixel(shot, 2, 2), 0x202088u);
    EXPECT_EQ(wait_pixel(2, 2, strip, false), 0x202088u); // gone by itself

    // F1 shows the list of keys over the dialogue pane; F1 again gives it back.
    const std::vector<uint32_t> live = capture(SCREEN_WIDTH, SCREEN_HEIGHT);
    xdotool({"key", "F1"});
    long long end = now_ms() + 5000;
    while (capture(SCREEN_WIDTH, SCREEN_HEIGHT) == live && now_ms() < end) usleep(20000);
    std::vector<uint32_t> help = capture(SCREEN_WIDTH, SCREEN_HEIGHT);
    EXPECT_NE(help, live);
    size_t dialogue_changed = 0;
    for (int y = 324; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++)
            dialogue_changed += help[static_cast<size_t>(y) * SCREEN_WIDTH + x]
                                != live[static_cast<size_t>(y) * SCREEN_WIDTH + x];
    EXPECT_GT(dialogue_changed, 1000u);
    xdotool({"key", "F1"});
    EXPECT_EQ(settle(SCREEN_WIDTH, SCREEN_HEIGHT, live), "");
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithStatusOne)
{
    int out = -1;
    pid_t pid = spawn({SDL_PROBE_PATH}, "", &out, -1, true);
    std::string buffer, line, rest;
    ASSERT_TRUE(read_line(out, buffer, line, 10000));
    EXPECT_EQ(line, "kqm: cannot open a window: no display found (is DISPLAY set?)");
    EXPECT_FALSE(read_line(out, buffer, rest, 10000)) << rest;
    close(out);
    EXPECT_EQ(wait_exit(pid, 10000), 1);
}

/* The window program compiles without loading the window's libraries: it names
   none of them, and a copy of it without its window module beside it compiles as
   well as ever, while playing says in one line that there is no window. */
TEST(WindowModule, CompilingLoadsNoWindowLibrary)
{
    std::string libraries = shell_output("LD_TRACE_LOADED_OBJECTS=1 " + shell_quote(KQM_PATH));
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("SDL"), std::string::npos) << libraries;

    TempDir tmp("window-module");
    fs::copy_file(KQM_PATH, tmp.file("kqm"));
    write_file(tmp.file("cave.adv"), "[System]\nStartLocation=1\n[Locations]\n#1,Cave,,0\nA cave.\n");
    std::string run = "cd " + shell_quote(tmp.path) + " && ./kqm ";
    EXPECT_EQ(shell_output(run + "--compile cave >/dev/null 2>&1; echo $?"), "0\n");
    EXPECT_TRUE(fs::exists(tmp.file("cave.kqm")));
    std::string played = shell_output(run + "cave </dev/null 2>&1; echo $?");
    EXPECT_EQ(played.substr(0, 27), "kqm: cannot open a window: ") << played;
    EXPECT_EQ(played.substr(played.size() - 2), "1\n") << played;
}

} // namespace

#endif
