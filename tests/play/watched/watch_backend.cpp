// The backend of the watched games: the headless backend's behaviour (screen in
// memory, keys from the key stream, virtual time, the transcript on standard
// output), and before every key it hands out it checks the world's invariants.
// When the keys run out it jumps back to the test.
#include "watch.h"

#include "platform/keystream.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <string>

WatchReport watch_report;
jmp_buf *watch_end = nullptr;
static long long virtual_ms = 0;

/* Every object that is carried or worn, counted as the program counts them. */
static int held_objects(void)
{
    int n = 0;
    for (int o = 0; o <= world.last_object; o++) {
        int p = effective_place(o);
        if (world.objects[o].name && (p == CARRIED || p == WORN)) n++;
    }
    return n;
}

static void check_world(void)
{
    watch_report.checks++;
    char problem[160] = "";
    if (world.carried_count != held_objects())
        snprintf(problem, sizeof problem, "carried count %d, but %d objects carried or worn",
                 world.carried_count, held_objects());
    else if (!is_location(world.current_location))
        snprintf(problem, sizeof problem, "the player is at %d, no location", world.current_location);
    for (int o = 0; o <= world.last_object && !problem[0]; o++) {
        int p = effective_place(o);
        if (p != CARRIED && p != WORN && !is_location(p))
            snprintf(problem, sizeof problem, "object %d is at %d, no place", o, p);
    }
    if (problem[0] && watch_report.failures++ == 0)
        watch_report.first = "at key " + std::to_string(watch_report.checks) + ": " + problem;
}

int plat_read_key(void)
{
    check_world();
    int k = key_stream_next();
    if (k < 0) longjmp(*watch_end, 1);
    return k;
}

int plat_open(const char *) { return 0; }
void plat_close(void) {}
void plat_present(void) {}
int plat_key_waiting(void) { return 0; }
long long plat_clock_ms(void) { return virtual_ms; }
void plat_sleep_ms(int ms) { if (ms > 0) virtual_ms += ms; }
int plat_wait_key_ms(int ms) { plat_sleep_ms(ms); return 0; }
void plat_title_note(const char *, int) {}
int plat_message_box(const char *, const char *) { return 0; }
int plat_wait_char(void) { return key_stream_next(); }
int plat_wants_transcript(void) { return 1; }
int plat_file_written(const char *) { return 0; }
void plat_poll(void) {}
int plat_exit_status(int status) { return status; }
void plat_text_line(int, const char *, int) {}
void plat_text_cleared(int) {}
void plat_text_pending(const char *, int, int) {}
void plat_text_picture(const char *) {}
