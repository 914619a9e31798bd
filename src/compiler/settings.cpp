/*
** The [System] section: the keys that set the adventure's settings and the
** reader's character set.  Fixed-width texts are cut to their width and cleared
** behind the text, so nothing of an earlier value survives.
*/
#include "compiler/compiler.h"
#include "compiler/state.h"
#include "compiler/trace.h"
#include "world/world.h"

#include <cstring>

// The second value is open_location, where 0 would mean location 0 is open. The values follow the
// member order of CompilerState and must match those in reset_compiler_state.
CompilerState compiler_state = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0};

void reset_compiler_state(void) { compiler_state = CompilerState{0, -1, 0, 0, 0, 0, 0, 0, 0, 0}; }

int source_trouble(void) { return compiler_state.trouble; }

int out_of_memory(void)
{
    // The reader tests this bit before each piece it reads, so setting it ends the reading in the
    // including files as well.
    compiler_state.trouble |= SOURCE_NO_MEMORY;
    return because(CAUSE_NO_MEMORY, -1);
}

long parse_number(const char *text)
{
    const char *p = text;
    while (*p == ' ') p++;
    int negative = 0;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long value = 0;
    // The test before each step keeps the value at or below 999999999, which fits a 32-bit long.
    // Later digits are passed over: "12345678901" gives 123456789.
    for (; *p >= '0' && *p <= '9'; p++)
        if (value < 100000000L) value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

static void set_text(char *field, size_t width, const char *value)
{
    // At most width - 1 bytes are copied, so the cleared last byte always ends the text.
    size_t n = strnlen(value, width - 1);
    memset(field, 0, width);
    memcpy(field, value, n);
}

/* The key's value when `line` starts with `key` (case ignored), else nullptr. */
static char *value_of(char *line, const char *key, int traced_as)
{
    int n = static_cast<int>(strlen(key));
    if (compare_nocase_n(line, key, n) != 0) return nullptr;
    // Traced before the value is checked, so a refused value is traced too. The result points into
    // the line itself, with blanks after the key kept.
    trace_field(line + n, FIELD_SETTING, 0, traced_as);
    return line + n;
}

static int set_colour(int16_t *colour, const char *value)
{
    long n = parse_number(value);
    // Checked before narrowing; a refused colour leaves the old one in place.
    if (n < 0 || n > 15) return because(CAUSE_COLOUR_RANGE, 1);
    *colour = static_cast<int16_t>(n);
    return 0;
}

int read_system_line(char *line, char *charset)
{
    Settings *s = &world.settings;
    char *v;
    if ((v = value_of(line, "Title=", SYS_TITLE))) {
        set_text(s->title, sizeof s->title, v);
        return 0;
    }
    if ((v = value_of(line, "StartLocation=", SYS_START))) {
        int16_t n = static_cast<int16_t>(parse_number(v));
        // The narrowed value is tested, so both text without digits and 65536 count as zero and
        // keep the earlier setting.
        if (n == 0) return because(CAUSE_START_ZERO, 1);
        s->start_location = n;
        return 0;
    }
    if ((v = value_of(line, "MaxItems=", SYS_MAXITEMS))) {
        int16_t n = static_cast<int16_t>(parse_number(v));
        if (n == 0) return because(CAUSE_MAXITEMS_ZERO, 1);
        s->max_items = n;
        return 0;
    }
    if ((v = value_of(line, "Boolean=", SYS_BOOLEAN))) {
        // The first byte is tested first, so an empty value is never read past its end.
        // "Boolean=yn" sets y and n; further bytes are ignored.
        if (!v[0] || !v[1]) return because(CAUSE_BOOLEAN_SHORT, 1);
        s->yes_key = v[0];
        s->no_key = v[1];
        return 0;
    }
    if ((v = value_of(line, "Prompt=", SYS_PROMPT))) {
        set_text(s->prompt, sizeof s->prompt, v);
        return 0;
    }
    if ((v = value_of(line, "ShowExits=", SYS_SHOWEXITS))) {
        // Only the first byte counts, and in lower case, unlike the key: "no" turns exits off,
        // "Yes" is refused.
        if (v[0] == '0' || v[0] == 'n')
            s->show_exits = 0;
        else if (v[0] == '1' || v[0] == 'y')
            s->show_exits = 1;
        else
            return because(CAUSE_SHOWEXITS_VALUE, 1);
        return 0;
    }
    if ((v = value_of(line, "ImagePath=", SYS_IMAGEPATH))) {
        set_text(s->image_path, sizeof s->image_path, v);
        return 0;
    }
    if ((v = value_of(line, "StatusLine=", SYS_STATUSLINE))) {
        set_text(s->status_line, sizeof s->status_line, v);
        return 0;
    }
    if ((v = value_of(line, "BgColor=", SYS_BGCOLOR))) return set_colour(&s->bg_colour, v);
    if ((v = value_of(line, "FgColor=", SYS_FGCOLOR))) return set_colour(&s->fg_colour, v);
    // This writes the variable of the read_source call now running, so it applies from the next
    // line of the same file; an included file starts with its own blank value.
    if ((v = value_of(line, "CharSet=", SYS_CHARSET))) {
        *charset = v[0];
        // Set here and not cleared by a later CharSet line.
        if (v[0] == 'u') world.typed_accents = 1;
        return 0;
    }
    return because(CAUSE_SYSTEM_KEY, 1);
}
