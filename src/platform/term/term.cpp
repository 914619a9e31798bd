/*
** The terminal backend of kqm-text: keys read from the terminal, and its clock.
** What the terminal shows is written by the terminal's sink of the text stream
** (platform/termsink), which kqm-text links beside this backend; the backend
** hands the written text to the terminal before every wait.
**
** Keys come from the terminal in raw mode, restored on every way out: the end of
** the program, and the signals that end or stop it.  Ctrl+C still interrupts;
** Ctrl+Z is the undo key rather than a suspension.  When standard input is no
** terminal the keys are read as the key stream of kqm-run, and time is virtual as
** there, so a walkthrough plays at once.
*/
#include "platform/keystream.h"
#include "platform/platform.h"
#include "platform/termsink/termsink.h"
#include "term_keys.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

enum { ESCAPE_WAIT_MS = 40, INPUT_SIZE = 64 };

static int keyboard = -1; /* 1: a terminal, 0: the key stream; -1: not known yet */
static int raw_on = 0;
static struct termios saved_mode;
static long long virtual_ms = 0;

static unsigned char input[INPUT_SIZE]; /* bytes read and not yet made keys */
static int input_length = 0;

/* ---- the terminal's mode ---- */

static void restore_mode(void)
{
    if (raw_on) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
    raw_on = 0;
}

static void enter_raw_mode(void)
{
    struct termios raw = saved_mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    /* Ctrl+C and Ctrl+\ still end the program; Ctrl+Z reaches it as a key. */
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) raw_on = 1;
}

static void on_ending_signal(int sig)
{
    termsink_break();
    restore_mode();
    signal(sig, SIG_DFL);
    raise(sig);
}

static void on_continue(int) { enter_raw_mode(); }

static void on_stop(int)
{
    restore_mode();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    /* Going on here after SIGCONT: take the stop over again. */
    signal(SIGTSTP, on_stop);
}

static int is_keyboard(void)
{
    if (keyboard < 0) keyboard = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0;
    return keyboard;
}

/* ---- keys and time ---- */

/* Waits up to ms (forever when negative) for input; 1 when some can be read. */
static int input_ready(int ms)
{
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r >= 0) return r > 0;
        if (errno != EINTR) return 0;
    }
}

/* Reads what the terminal has; 0 at its end. */
static int read_input(void)
{
    for (;;) {
        ssize_t n =
            read(STDIN_FILENO, input + input_length, static_cast<size_t>(INPUT_SIZE - input_length));
        if (n >= 0) {
            input_length += static_cast<int>(n);
            return static_cast<int>(n);
        }
        if (errno != EINTR) return 0;
    }
}

static void end_program(void) { exit(plat_exit_status(0)); }

/* F1 in the terminal: the keys as one note, since the list the window draws over
   the dialogue pane would not reach a reader here. */
static const char key_list[] =
    "Keys: Enter finishes the command, Backspace deletes, Up and Down recall earlier "
    "commands, Escape cancels a numbered choice, Ctrl+Z takes the last command back, "
    "Ctrl+T starts or stops the transcript file, F12 turns pictures off and on, "
    "F1 lists the keys, Ctrl+C ends the program";

static int terminal_key(void)
{
    for (;;) {
        if (input_length == 0) {
            fflush(stdout);
            input_ready(-1);
            if (read_input() == 0) end_program();
        }
        int used = 0;
        int key = term_key_of(input, input_length, 0, &used);
        if (key == TERM_NEED_MORE) {
            fflush(stdout);
            if (input_length < INPUT_SIZE && input_ready(ESCAPE_WAIT_MS) && read_input() > 0) continue;
            key = term_key_of(input, input_length, 1, &used);
        }
        input_length -= used;
        memmove(input, input + used, static_cast<size_t>(input_length));
        if (key == KEY_F1) {
            plat_title_note(key_list, 1);
            continue;
        }
        if (key >= 0) return key;
    }
}

int plat_open(const char *)
{
    static int handlers = 0;
    fflush(stdout);
    if (is_keyboard() && !raw_on) {
        enter_raw_mode();
        if (!handlers) {
            atexit(restore_mode);
            const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
            for (int sig : ending) signal(sig, on_ending_signal);
            signal(SIGTSTP, on_stop);
            signal(SIGCONT, on_continue);
            handlers = 1;
        }
    }
    return 0;
}

void plat_close(void)
{
    fflush(stdout);
    restore_mode();
}

int plat_read_key(void)
{
    if (!is_keyboard()) {
        int k = key_stream_next();
        if (k < 0) end_program();
        return k;
    }
    return terminal_key();
}

long long plat_clock_ms(void)
{
    if (!is_keyboard()) return virtual_ms;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void plat_sleep_ms(int ms)
{
    if (ms <= 0) return;
    if (!is_keyboard()) {
        virtual_ms += ms;
        return;
    }
    fflush(stdout);
    struct timespec left = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int plat_wait_key_ms(int ms)
{
    if (!is_keyboard()) {
        plat_sleep_ms(ms);
        return 0;
    }
    fflush(stdout);
    return input_length > 0 || input_ready(ms > 0 ? ms : 0);
}

int plat_wait_char(void) { return is_keyboard() ? getchar() : key_stream_next(); }
