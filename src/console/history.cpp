/*
** The command history: a ring of sixteen lines.  The slot the next line goes into
** is never reachable, so at most fifteen earlier lines can be called back.
*/
#include "console.h"

#include <cstring>

enum { HISTORY_SLOTS = 16, HISTORY_LINE = 128 };

static char entries[HISTORY_SLOTS][HISTORY_LINE];
static int newest = 0;
static int browse = 0;
static int oldest = 0;

static int copy_slot(char *buffer, int slot)
{
    size_t n = strnlen(entries[slot], HISTORY_LINE - 1);
    memcpy(buffer, entries[slot], n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void history_reset(void)
{
    memset(entries, 0, sizeof entries);
    newest = browse = oldest = 0;
}

void history_store(const char *line)
{
    size_t n = line ? strnlen(line, HISTORY_LINE - 1) : 0;
    memcpy(entries[newest], line ? line : "", n);
    entries[newest][n] = '\0';
    newest = (newest + 1) % HISTORY_SLOTS;
    browse = newest;
    if (newest == oldest) oldest = (newest + 1) % HISTORY_SLOTS;
}

int history_older(char *buffer)
{
    if (browse != oldest) browse = (browse + HISTORY_SLOTS - 1) % HISTORY_SLOTS;
    return copy_slot(buffer, browse);
}

int history_newer(char *buffer)
{
    if (browse != newest) browse = (browse + 1) % HISTORY_SLOTS;
    if (browse == newest) {
        buffer[0] = '\0';
        return 0;
    }
    return copy_slot(buffer, browse);
}
