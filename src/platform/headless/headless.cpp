/*
** The headless backend: the screen stays in memory, keys come from the key
** stream (platform/keystream.h: standard input unless a test supplies text), and
** time is virtual, so a timed pause ends at once while the clock still shows it as
** having lasted.
*/
#include "headless.h"
#include "platform/keystream.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static jmp_buf *end_jump = nullptr;
static void (*before_key)(void) = nullptr;
static int exit_at_end = 1;
static long long virtual_ms = 0;

void headless_set_keys(const char *stream) { headless_set_key_bytes(stream, strlen(stream)); }

void headless_end_jump(jmp_buf *target) { end_jump = target; }

void headless_set_key_bytes(const char *bytes, size_t size) { key_stream_set(bytes, size); }

void headless_exit_at_end(int on) { exit_at_end = on; }

void headless_before_key(void (*look)(void)) { before_key = look; }

int plat_open(const char *) { return 0; }

void plat_close(void) {}

int plat_read_key(void)
{
    if (before_key) before_key();
    int k = key_stream_next();
    if (k < 0 && end_jump) longjmp(*end_jump, 1);
    if (k < 0 && exit_at_end) exit(plat_exit_status(0));
    return k;
}

long long plat_clock_ms(void) { return virtual_ms; }

void plat_sleep_ms(int ms)
{
    if (ms > 0) virtual_ms += ms;
}

/* No key is ever waiting, so the whole time passes. */
int plat_wait_key_ms(int ms)
{
    plat_sleep_ms(ms);
    return 0;
}

int plat_wait_char(void) { return key_stream_next(); }
