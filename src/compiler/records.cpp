/*
** The record sections whose entries collect text over several lines: shows,
** locations and objects.  A header opens its record (growing the table when it
** names a new number); the text lines after it form the record's text, the first
** stored on its own and every further one joined to the text stored last.
*/
#include "compiler/compiler.h"
#include "compiler/state.h"
#include "compiler/trace.h"
#include "world/world.h"

/* The header's record number, or -1 when it is outside first..last. */
static int header_number(char **cursor, int first, int last)
{
    // Cuts the first comma field off the header and moves the caller's cursor past it, so the
    // caller goes on with the field after the number.
    char *field = next_field(cursor, ",");
    long n = parse_number(field);
    // Tested on the full long before narrowing, so a huge number is refused instead of wrapping to
    // a valid one. -1 can stand for failure because no caller's range starts below 0.
    if (n < first || n > last) return -1;
    trace_field(field, FIELD_RECORD, static_cast<int>(n), 0);
    return static_cast<int>(n);
}

/* A text line of an open record: the first one starts the text. */
static void collect_text(TextRef *text, int *started, const char *line)
{
    // A further line is joined to whatever text the pool stored last, so nothing else may be
    // stored between two text lines of a record. The reference kept from the first line then
    // covers the whole text.
    if (*started) {
        pool_append(line, 1);
    } else {
        *text = pool_append(line, 0);
        *started = 1;
    }
}

int read_show_line(char *line)
{
    CompilerState *st = &compiler_state;
    // A line without # is text for the open record; with none open it gives a warning and is
    // dropped.
    if (line[0] != '#') {
        if (st->open_show == 0) return because(CAUSE_NO_RECORD, 1);
        collect_text(&world.shows[st->open_show].text, &st->show_text_started, line);
        return 0;
    }
    char *cursor = line + 1;
    int n = header_number(&cursor, 1, 32767);
    // Closed before the number is checked, so text after a refused header is reported as having no
    // record instead of joining the previous show.
    st->open_show = 0;
    if (n < 0) return because(CAUSE_NUMBER_RANGE, 1);
    if (grow_shows(n) < 0) return out_of_memory();
    st->open_show = n;
    // A number used again starts its text anew: the next text line replaces the reference instead
    // of extending it.
    st->show_text_started = 0;
    // The record is already open here, so a header lacking its picture still collects the text
    // below it.
    if (!cursor) return because(CAUSE_MISSING_PICTURE, 2);
    char *picture = next_field(&cursor, ",");
    trace_field(picture, FIELD_PICTURE, n, 0);
    world.shows[n].picture = pool_append(picture, 0);
    return 0;
}

int read_location_line(char *line)
{
    CompilerState *st = &compiler_state;
    if (line[0] != '#') {
        if (st->open_location < 0) return because(CAUSE_NO_RECORD, 1);
        collect_text(&world.locations[st->open_location].description, &st->location_text_started, line);
        return 0;
    }
    char *cursor = line + 1;
    int n = header_number(&cursor, 0, 32766);
    // 0 is a valid location number, so -1 marks that none is open.
    st->open_location = -1;
    if (n < 0) return because(CAUSE_NUMBER_RANGE, 1);
    if (grow_locations(n) < 0) return out_of_memory();
    st->open_location = n;
    st->location_text_started = 0;

    if (!cursor) return because(CAUSE_MISSING_NAME, 2);
    char *name = next_field(&cursor, ",");
    trace_field(name, FIELD_NAME, n, 0);
    world.locations[n].name = pool_append(name, 0);
    if (!cursor) return because(CAUSE_MISSING_PICTURE, 2);
    char *picture = next_field(&cursor, ",");
    trace_field(picture, FIELD_PICTURE, n, 0);
    // An empty field leaves the record's picture as it was.
    if (picture[0]) world.locations[n].picture = pool_append(picture, 0);
    if (!cursor) return because(CAUSE_MISSING_ATTRIBUTES, 2);
    LocationRec *l = &world.locations[n];
    l->attributes = static_cast<int16_t>(parse_number(next_field(&cursor, ",")));
    // Stops at the end of the line or after EXIT_COUNT fields; exits not given keep their values.
    // "#5,Hall,,0,2,3" sets exits 0 and 1 to 2 and 3.
    for (int d = 0; d < EXIT_COUNT && cursor; d++) {
        char *exit = next_field(&cursor, ",");
        trace_field(exit, FIELD_EXIT, n, d);
        l->initial_exits[d] = static_cast<int16_t>(parse_number(exit));
    }
    return 0;
}

int read_object_line(char *line)
{
    CompilerState *st = &compiler_state;
    if (line[0] != '#') {
        if (st->open_object == 0) return because(CAUSE_NO_RECORD, 1);
        collect_text(&world.objects[st->open_object].examine, &st->object_text_started, line);
        return 0;
    }
    char *cursor = line + 1;
    int n = header_number(&cursor, 1, 32766);
    st->open_object = 0;
    if (n < 0) return because(CAUSE_NUMBER_RANGE, 1);
    if (grow_objects(n) < 0) return out_of_memory();
    st->open_object = n;
    st->object_text_started = 0;

    if (!cursor) return because(CAUSE_MISSING_NAME, 2);
    char *name = next_field(&cursor, ",");
    trace_field(name, FIELD_NAME, n, 0);
    world.objects[n].name = pool_append(name, 0);
    if (!cursor) return because(CAUSE_MISSING_PLACE, 2);
    // Taken only after grow_objects, which may enlarge the table.
    ObjectRec *o = &world.objects[n];
    char *place = next_field(&cursor, ",");
    trace_field(place, FIELD_PLACE, n, 0);
    o->initial_place = static_cast<int16_t>(parse_number(place));
    if (!cursor) return because(CAUSE_MISSING_ATTRIBUTES, 2);
    o->attributes = static_cast<int16_t>(parse_number(next_field(&cursor, ",")));
    if (!cursor) {
        // Without a noun field the object's own number serves: "#7,lamp,3,0" gives noun 7.
        o->noun = static_cast<int16_t>(n);
        return 0;
    }
    char *noun = next_field(&cursor, ",");
    trace_field(noun, FIELD_NOUN, n, 0);
    o->noun = static_cast<int16_t>(parse_number(noun));
    // A field that gives no number is looked up as a word, so the noun must be declared before the
    // object that names it.
    if (o->noun == 0) o->noun = static_cast<int16_t>(find_noun(noun));
    return 0;
}
