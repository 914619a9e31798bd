/*
** The test driver's backend and the sink of its text stream: a key queue filled
** on demand, the stream kept as pane log lines, virtual time, no screen.
*/
#include "testplay.h"
#include "platform/platform.h"
#include "textstream/sink.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <deque>

// Key reads drain a queue, calling the fill callback once when it is empty; if that adds nothing,
// control leaves through the jump target or the read returns -1. Sink calls append finished lines
// to one log, while the unfinished line is held apart and replaced whole. Waiting only advances a
// counter.
static std::deque<int> keys;
static void (*fill_keys)(void) = nullptr;
static jmp_buf *end_jump = nullptr;
static std::string shown;
static std::string open_line;
static long long virtual_ms = 0;

void testplay_push_key(int key) { keys.push_back(key); }

void testplay_when_empty(void (*fill)(void)) { fill_keys = fill; }

// The setjmp frame behind target must still be active whenever a key is read.
void testplay_end_jump(jmp_buf *target) { end_jump = target; }

std::string testplay_take_shown(void)
{
    std::string out;
    out.swap(shown);
    return out;
}

const std::string &testplay_open_line(void) { return open_line; }

// The clock, fill callback and jump target survive a reset.
void testplay_reset(void)
{
    keys.clear();
    shown.clear();
    open_line.clear();
}

static int next_key(void)
{
    if (keys.empty() && fill_keys) fill_keys();
    if (keys.empty()) {
        if (end_jump) longjmp(*end_jump, 1);
        return -1;
    }
    int k = keys.front();
    keys.pop_front();
    return k;
}

int plat_open(const char *) { return 0; }
void plat_close(void) {}
int plat_read_key(void) { return next_key(); }
long long plat_clock_ms(void) { return virtual_ms; }

void plat_sleep_ms(int ms)
{
    if (ms > 0) virtual_ms += ms;
}

// Gives 0 even with keys queued, so the full wait passes on the virtual clock.
int plat_wait_key_ms(int ms)
{
    plat_sleep_ms(ms);
    return 0;
}

int plat_wait_char(void) { return '\n'; }

/* The text stream's sink: the lines kept for the driver. */
void sink_line(int pane, const char *text, int len, int flags)
{
    if ((flags & LINE_CURSOR) && len > 0) len--;
    // Text "go" in pane 3 becomes "3|go"; one digit holds panes 0 to 9.
    shown += static_cast<char>('0' + pane);
    shown += '|';
    shown.append(text, static_cast<size_t>(len));
    shown += '\n';
    if (pane == 3) open_line.clear();
}

void sink_cleared(int pane)
{
    if (pane == 0) return;
    shown += static_cast<char>('0' + pane);
    shown += "#\n";
}

void sink_pending(const char *text, int len, int) { open_line.assign(text, static_cast<size_t>(len)); }

void sink_picture(const char *path)
{
    // A null path logs "0#", which sink_cleared never writes, as it skips pane 0.
    shown += path ? "0|" : "0#";
    if (path) shown += path;
    shown += '\n';
}

void sink_mark(int) {}

void sink_settle(void) {}
