/*
** The terminal backend of kqm-text: the play screen as lines of plain UTF-8 text
** that a screen reader can follow, and keys read from the terminal.
**
** What is written is the reader's view of the text stream (base/readout.h):
** the place's name and description when they change, pictures as one line, then
** the dialogue lines as they scroll.  The dialogue pane's bottom line is written as
** it grows, and a change to it (a typed character, Backspace, a line from the
** history) writes only what differs: characters added at the end, or Backspace,
** blank, Backspace for each one taken away.  No cursor addressing and no redrawn
** screen, so the terminal's own scrollback holds the whole session and a screen
** reader reads each change once.  Title notes (a screenshot written, the
** transcript file started) are written as their own line in brackets.
**
** Keys come from the terminal in raw mode, restored on every way out: the end of
** the program, and the signals that end or stop it.  Ctrl+C still interrupts;
** Ctrl+Z is the undo key rather than a suspension.  When standard input is no
** terminal the keys are read as the key stream of kqm-run, and time is virtual as
** there, so a walkthrough plays at once.
*/
#include "base/cp437.h"
#include "platform/keystream.h"
#include "platform/platform.h"
#include "base/readout.h"
#include "term_keys.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

enum { ESCAPE_WAIT_MS = 40, LINE_SIZE = 512, INPUT_SIZE = 64, NOTE_SIZE = 300 };

static int keyboard = -1;               /* 1: a terminal, 0: the key stream; -1: not known yet */
static int raw_on = 0;
static struct termios saved_mode;
static long long virtual_ms = 0;

static unsigned char input[INPUT_SIZE]; /* bytes read and not yet made keys */
static int input_length = 0;

static Readout reader;                   /* all zero: what readout_reset leaves */
static char shown[LINE_SIZE];           /* the open line as written, code page 437 */
static int shown_length = 0;
static int line_open = 0;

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
    if (line_open && write(STDOUT_FILENO, "\n", 1) < 0) {}
    restore_mode();
    signal(sig, SIG_DFL);
    raise(sig);
}

static void on_continue(int)
{
    enter_raw_mode();
}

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

/* ---- writing ---- */

static void write_cp437(const char *text, int len)
{
    char utf8[3 * LINE_SIZE];
    int n = cp437_to_utf8(text, len, utf8, static_cast<int>(sizeof utf8));
    fwrite(utf8, 1, static_cast<size_t>(n), stdout);
}

static void close_line(void)
{
    if (!line_open) return;
    fputc('\n', stdout);
    line_open = 0;
    shown_length = 0;
}

static void write_readout(void)
{
    if (reader.out_length == 0) return;
    close_line();
    fwrite(reader.out, 1, static_cast<size_t>(reader.out_length), stdout);
    reader.out_length = 0;
}

static int columns(void)
{
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

/* Makes the open line read `text`, writing only the difference. */
static void update_line(const char *text, int len)
{
    if (len > LINE_SIZE) len = LINE_SIZE;
    int same = 0;
    while (same < shown_length && same < len && shown[same] == text[same]) same++;
    int erase = shown_length - same;
    int width = erase > 0 ? columns() : 0;
    int column = width > 0 ? shown_length % width : 0;  /* where the line's last row ends */
    if (erase > 0 && shown_length >= width && (column == 0 || erase > column)) {
        /* Backspace does not climb back to the row above: the line starts afresh. */
        fputc('\n', stdout);
        same = 0;
    } else {
        for (int i = 0; i < erase; i++) fputs("\b \b", stdout);
    }
    write_cp437(text + same, len - same);
    memcpy(shown, text, static_cast<size_t>(len));
    shown_length = len;
    line_open = 1;
}

static void finish_line(const char *text, int len)
{
    int rest_blank = len <= shown_length && memcmp(shown, text, static_cast<size_t>(len)) == 0;
    for (int i = len; rest_blank && i < shown_length; i++) rest_blank = shown[i] == ' ';
    if (!line_open || !rest_blank) update_line(text, len);
    line_open = 1;
    close_line();
}

void plat_text_line(int pane, const char *text, int len)
{
    if (pane != 3) {
        readout_line(&reader, pane, text, len);
        write_readout();
        return;
    }
    readout_settle(&reader, 0);
    write_readout();
    finish_line(text, len);
}

void plat_text_cleared(int pane)
{
    readout_cleared(&reader, pane);
    write_readout();
}

void plat_text_pending(const char *text, int len, int editing)
{
    readout_settle(&reader, editing);
    write_readout();
    update_line(text, len);
}

void plat_text_picture(const char *path)
{
    readout_picture(&reader, path);
    write_readout();
}

void plat_title_note(const char *note, int)
{
    if (!note || !*note) return;
    int was_open = line_open;
    char line[LINE_SIZE];
    int len = shown_length;
    memcpy(line, shown, static_cast<size_t>(len));
    close_line();
    fprintf(stdout, "[%.*s]\n", NOTE_SIZE, note);
    if (was_open) update_line(line, len);
    fflush(stdout);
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
        ssize_t n = read(STDIN_FILENO, input + input_length,
                         static_cast<size_t>(INPUT_SIZE - input_length));
        if (n >= 0) {
            input_length += static_cast<int>(n);
            return static_cast<int>(n);
        }
        if (errno != EINTR) return 0;
    }
}

static void end_program(void)
{
    fflush(stdout);
    exit(0);
}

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
            if (input_length < INPUT_SIZE && input_ready(ESCAPE_WAIT_MS) && read_input() > 0)
                continue;
            key = term_key_of(input, input_length, 1, &used);
        }
        input_length -= used;
        memmove(input, input + used, static_cast<size_t>(input_length));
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

void plat_present(void) { fflush(stdout); }

int plat_read_key(void)
{
    if (!is_keyboard()) {
        int k = key_stream_next();
        if (k < 0) end_program();
        return k;
    }
    return terminal_key();
}

int plat_key_waiting(void)
{
    if (!is_keyboard()) return 0;
    fflush(stdout);
    return input_length > 0 || input_ready(0);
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
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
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

int plat_message_box(const char *, const char *) { return 0; }

int plat_wait_char(void)
{
    return is_keyboard() ? getchar() : key_stream_next();
}

int plat_wants_transcript(void) { return 0; }

/* The signals that end the program act at once, whatever it is doing: nothing to
   look at during long walks. */
void plat_poll(void) {}

int plat_exit_status(int status) { return status; }

int plat_file_written(const char *) { return 0; }
