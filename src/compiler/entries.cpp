/*
** The sections of one-line entries: system messages, direction names, messages
** (whose further lines join the text stored last), the verb and noun words and
** the variable names.
*/
#include "compiler/compiler.h"
#include "compiler/state.h"
#include "compiler/trace.h"
#include "world/world.h"

/* A header "#n,text": the number in first..last, or -1.  `text` becomes the
   rest of the line after the first comma, or nullptr when there is no comma. */
static int numbered_text(char *line, int first, int last, char **text)
{
    char *cursor = line + 1;
    char *field = next_field(&cursor, ",");
    long n = parse_number(field);
    *text = cursor;
    if (n < first || n > last) return -1;
    trace_field(field, FIELD_RECORD, static_cast<int>(n), 0);
    return static_cast<int>(n);
}

/* A header without a comma has no text at all.  It is taken as a header that lacks
   its text field, like a location or object header with a missing field: Warning 2,
   and nothing is stored, so an entry given earlier keeps its text. */
enum { MISSING_TEXT = 2 };

int read_sysmsg_line(char *line)
{
    if (line[0] != '#') return because(CAUSE_NO_HASH, 1);
    char *text;
    int n = numbered_text(line, 1, SYSMSG_COUNT - 1, &text);
    if (n < 0) return because(CAUSE_NUMBER_RANGE, 1);
    if (!text) return because(CAUSE_MISSING_TEXT, MISSING_TEXT);
    world.sysmsgs[n] = pool_append(text, 0);
    return 0;
}

int read_direction_line(char *line)
{
    if (line[0] != '#') return because(CAUSE_NO_HASH, 1);
    char *text;
    int n = numbered_text(line, 1, EXIT_COUNT, &text);
    if (n < 0) return because(CAUSE_NUMBER_RANGE, 1);
    if (!text) return because(CAUSE_MISSING_TEXT, MISSING_TEXT);
    world.directions[n - 1] = pool_append(text, 0);
    return 0;
}

int read_message_line(char *line)
{
    if (line[0] != '#') {
        pool_append(line, 1);
        return 0;
    }
    char *text;
    int n = numbered_text(line, 1, 32766, &text);
    if (n < 0) return because(CAUSE_NUMBER_RANGE, 1);
    if (!text) return because(CAUSE_MISSING_TEXT, MISSING_TEXT);
    if (grow_messages(n) < 0) return out_of_memory();
    world.messages[n] = pool_append(text, 0);
    return 0;
}

int read_word_line(char *line, WordTable *table)
{
    if (line[0] != '#') return because(CAUSE_NO_HASH, 1);
    char *cursor = line + 1;
    char *number = next_field(&cursor, ",");
    long n = parse_number(number);
    if (n < 1 || n > 32766) return because(CAUSE_NUMBER_RANGE, 1);
    trace_field(number, FIELD_RECORD, static_cast<int>(n), 0);
    if (!cursor) return because(CAUSE_MISSING_WORD, 2);
    while (cursor) {
        char *word = next_field(&cursor, ",");
        if (append_word(table, word, static_cast<int16_t>(n)) < 0)
            return table->count >= MAX_ENTRIES ? because(CAUSE_TABLE_FULL, -1) : out_of_memory();
        trace_field(word, FIELD_WORD, static_cast<int>(n), table->count - 1);
    }
    return 0;
}

int read_vars_line(char *line)
{
    char *cursor = line;
    while (cursor) {
        char *name = next_field(&cursor, ",");
        if (world.vars.count == 0) append_word(&world.vars, "^foobar^", 0);
        if (append_word(&world.vars, name, 0) == 0)
            trace_field(name, FIELD_VAR, 0, world.vars.count - 1);
    }
    return 0;
}
