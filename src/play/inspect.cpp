/*
** The debug inspector: a command line beginning with a per cent sign shows an
** object's place and a variable's value, or the player's location and load.
** Numbers that name no object or variable show 0 for that part.
*/
#include "play/play.h"

#include "console/console.h"
#include "world/world.h"

#include <climits>
#include <cstdio>

/* The number after the per cent sign, read as atoi does but kept within range
   however many digits follow. */
static int inspector_number(const char *s)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    int negative = 0;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long value = 0;
    while (*s >= '0' && *s <= '9') {
        value = value * 10 + (*s - '0');
        if (value > INT_MAX) value = INT_MAX;
        s++;
    }
    return static_cast<int>(negative ? -value : value);
}

int debug_inspect(const char *line)
{
    if (line[0] != '%') return 0;
    int n = inspector_number(line + 1);
    char text[128];
    if (n != 0) {
        int value = n >= 0 && n < world.vars.count ? world.vars.rows[n].value : 0;
        snprintf(text, sizeof text, "Obj. %d is %d, Flag %d = %d", n, effective_place(n), n, value);
    } else {
        snprintf(text, sizeof text, "Location %d, Objects %d / %d", world.current_location,
                 world.carried_count, world.settings.max_items);
    }
    pane_write(text);
    return 1;
}
