/*
** How much CPU the window backend uses while the program waits: three seconds
** in the key wait until a key arrives, and a three-second timed pause.  The
** benchmark starts its own virtual X server (or uses DISPLAY when Xvfb is not
** installed); the CPU column is the process's time for the whole wait, so its
** share of one core is that time over 3000 ms.  `wakeups` counts the times the
** program's thread went to sleep and woke: a pause in one wait against a pause
** that polls every millisecond, as pauses once did.
**
** Typing: forty keys typed 12 ms apart, each drawn as the line editor draws it;
** `cpu_ms_per_key` is the process's CPU time (its threads included) per key.
*/
#include "gfx/gfx.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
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
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp"},
                     fds[1]);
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

long sleeps_so_far()
{
    rusage u;
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

/* A pause of three seconds that a key may end, in one wait (1) or polled each
   millisecond (0). */
void BM_KeyPauseOfThreeSeconds(benchmark::State &state)
{
    std::string error = open_window();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    long before = sleeps_so_far();
    for (auto _ : state) {
        if (state.range(0)) {
            plat_wait_key_ms(3000);
        } else {
            long long end = plat_clock_ms() + 3000;
            while (plat_clock_ms() < end && !plat_wait_key_ms(0)) plat_sleep_ms(1);
        }
    }
    state.counters["wakeups"] = static_cast<double>(sleeps_so_far() - before);
}
BENCHMARK(BM_KeyPauseOfThreeSeconds)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("one_wait")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

double process_cpu_ms()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void BM_TypingFortyKeys(benchmark::State &state)
{
    std::string error = open_window();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const char *text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    double cpu = 0;
    int keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pid_t typist = spawn({"xdotool", "type", "--delay", "12", text}, -1);
        state.ResumeTiming();
        double start = process_cpu_ms();
        for (int i = 0; i < 40; i++) {
            int key = plat_read_key();
            char c = static_cast<char>(key);
            gfx_draw_string(10 + 8 * i, 40, &c, 1, 0xF0F0F0, 0);
        }
        cpu += process_cpu_ms() - start;
        keys += 40;
        waitpid(typist, nullptr, 0);
        gfx_filled_box(0, 40, 799, 60, 0);
    }
    state.counters["cpu_ms_per_key"] = cpu / keys;
}
BENCHMARK(BM_TypingFortyKeys)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
