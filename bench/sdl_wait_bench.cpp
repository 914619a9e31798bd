/*
** How much CPU the window backend uses while the program waits: three seconds
** in the key wait until a key arrives, and a three-second timed pause.  The
** benchmark starts its own virtual X server (or uses DISPLAY when Xvfb is not
** installed); the CPU column is the process's time for the whole wait, so its
** share of one core is that time over 3000 ms.
*/
#include "gfx/gfx.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

pid_t xvfb = -1;

pid_t spawn(std::vector<std::string> argv, int keep_fd)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (int fd = 3; fd < 256; fd++)
            if (fd != keep_fd) close(fd);
        std::vector<char *> args;
        for (auto &a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int run(std::vector<std::string> argv)
{
    int status = -1;
    pid_t pid = spawn(argv, -1);
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

void stop_xvfb()
{
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
}

/* Opens the window on a display of our own; the error text, or "" when open. */
std::string open_window()
{
    static std::string error = "not opened";
    if (error != "not opened") return error;
    int fds[2];
    if (pipe(fds) == 0) {
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      "1024x768x24", "-nolisten", "tcp"}, fds[1]);
        close(fds[1]);
        char number[16] = {};
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 15000) > 0 && read(fds[0], number, sizeof number - 1) > 0) {
            char display[20] = ":";
            strncat(display, number, sizeof display - 2);
            display[strcspn(display, "\n")] = '\0';
            setenv("DISPLAY", display, 1);
            atexit(stop_xvfb);
        }
        close(fds[0]);
    }
    if (!getenv("DISPLAY")) return error = "no Xvfb and no DISPLAY";
    gfx_open_screen();
    gfx_draw_string(10, 10, "waiting", 7, 0xF0F0F0, 0);
    plat_open("kqm wait");
    if (run({"xdotool", "search", "--sync", "--name", "^kqm wait$", "windowfocus", "--sync"}) != 0)
        return error = "xdotool could not focus the window";
    return error = "";
}

void BM_KeyWaitOfThreeSeconds(benchmark::State &state)
{
    std::string error = open_window();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        /* Starting the typist is no part of the wait. */
        state.PauseTiming();
        pid_t typist = spawn({"xdotool", "sleep", "3", "key", "a"}, -1);
        state.ResumeTiming();
        int key = plat_read_key();
        waitpid(typist, nullptr, 0);
        if (key != 'a') state.SkipWithError("the key did not arrive");
    }
}
BENCHMARK(BM_KeyWaitOfThreeSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TimedPauseOfThreeSeconds(benchmark::State &state)
{
    std::string error = open_window();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) plat_sleep_ms(3000);
}
BENCHMARK(BM_TimedPauseOfThreeSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
