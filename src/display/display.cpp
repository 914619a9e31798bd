/*
** The location display (location-name box with status line, description pane with the
** objects and exits lines, picture pane) and the fixed outputs of the dialogue
** pane: inventory, examine texts, messages, system messages and shows.  Numbers
** that name no table entry write nothing; a location beyond the table has no name.
*/
#include "display/display.h"

#include "console/console.h"
#include "pictures/pictures.h"
#include "world/world.h"

#include <cstring>

// Draws locations, lists and messages into the panes. The target is shared state: current_pane and
// output_mode must be set before pane_write is called, and the dialogue functions do this through
// select_dialogue. A location goes out as name and status line, then description text, then
// picture, with location 0 standing in for a dark one. Lists are joined in a ListLine and written
// in one piece.
enum { LIST_LINE_SIZE = 1024 };

/* A line built piece by piece; pieces that do not fit are cut at the buffer's end. */
struct ListLine {
    char text[LIST_LINE_SIZE];
    // Bytes used, at most LIST_LINE_SIZE - 1, so text[length] can hold the terminator.
    size_t length;
};

static void line_start(ListLine *l)
{
    l->text[0] = '\0';
    l->length = 0;
}

static void line_add(ListLine *l, const char *piece)
{
    if (!piece) return;
    // One byte stays reserved for the terminator. With length 1020 the room is 3, so a piece of 10
    // bytes adds 3; at 1023 the room is 0 and further pieces add nothing.
    size_t room = LIST_LINE_SIZE - 1 - l->length;
    size_t n = strnlen(piece, room);
    memcpy(l->text + l->length, piece, n);
    l->length += n;
    l->text[l->length] = '\0';
}

static const char *location_name(int l)
{
    return is_location(l) ? text_of(world.locations[l].name) : nullptr;
}

static const char *location_description(int l)
{
    return is_location(l) ? text_of(world.locations[l].description) : nullptr;
}

static TextRef location_picture(int l) { return is_location(l) ? world.locations[l].picture : 0; }

static void select_dialogue(void)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
}

int describe_location(int location, int full)
{
    if (!full) return 0;
    if (!location_name(location)) return -1;
    int dark = is_dark(location);
    // In the dark, location 0 supplies the name and picture. The description call below still gets
    // the real location, because show_location_text tests for darkness itself.
    int shown = dark ? 0 : location;

    current_pane = PANE_NAME;
    output_mode = OUT_CLEAR;
    pane_write(location_name(shown));
    char status[sizeof world.settings.status_line + 1];
    memcpy(status, world.settings.status_line, sizeof world.settings.status_line);
    status[sizeof world.settings.status_line] = '\0';
    if (status[0]) {
        output_mode = OUT_BOTTOM;
        pane_write(status);
    }

    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    pane_write(nullptr);
    // Clear mode ends here because show_location_text may write up to three times, for
    // description, objects and exits, and sets neither pane nor mode itself.
    output_mode = 0;
    show_location_text(location);

    show_picture(location_picture(shown));
    return 0;
}

static void objects_line(int location)
{
    ListLine l;
    line_start(&l);
    line_add(&l, sysmsg_text(SYSMSG_YOU_SEE));
    line_add(&l, " ");
    int listed = 0;
    for (int o = 1; o <= world.last_object; o++) {
        if (effective_place(o) != location) continue;
        if (listed++) line_add(&l, ", ");
        line_add(&l, text_of(world.objects[o].name));
    }
    // The opening words are already in the buffer, but without an object nothing is written. Two
    // objects named lamp and key end as "lamp, key." after those words.
    if (!listed) return;
    line_add(&l, ".");
    pane_write(l.text);
}

static void exits_line(int location)
{
    ListLine l;
    line_start(&l);
    line_add(&l, sysmsg_text(SYSMSG_EXITS));
    line_add(&l, " ");
    int listed = 0;
    for (int d = 1; d <= EXIT_COUNT; d++) {
        // An exit value of 0 means there is no way in that direction. Directions count from 1,
        // their names from index 0.
        if (effective_exit(location, d) == 0) continue;
        if (listed++) line_add(&l, ", ");
        line_add(&l, text_of(world.directions[d - 1]));
    }
    if (!listed) return;
    line_add(&l, ".");
    pane_write(l.text);
}

int show_location_text(int location)
{
    /* Without a location 0 the adventure has no darkness text either, and then
       the pane stays empty altogether. */
    if (!location_name(0)) return 0;
    if (is_dark(location)) {
        pane_write(location_description(0));
        return 0;
    }
    pane_write(location_description(location));
    objects_line(location);
    if (world.settings.show_exits) exits_line(location);
    return 0;
}

int show_inventory(void)
{
    select_dialogue();
    ListLine l;
    line_start(&l);
    line_add(&l, sysmsg_text(SYSMSG_YOU_CARRY));
    line_add(&l, " ");
    int listed = 0;
    for (int o = 1; o <= world.last_object; o++) {
        int p = effective_place(o);
        if (p != CARRIED && p != WORN) continue;
        if (listed++) line_add(&l, ", ");
        line_add(&l, text_of(world.objects[o].name));
        if (p == WORN) line_add(&l, sysmsg_text(SYSMSG_WORN));
    }
    // Unlike the objects line, an empty inventory is still written, with the SYSMSG_NOTHING text
    // in place of the full stop.
    line_add(&l, listed ? "." : sysmsg_text(SYSMSG_NOTHING));
    pane_write(l.text);
    return 0;
}

int show_examine(int object)
{
    select_dialogue();
    if (!is_object(object) || !world.objects[object].name) return -1;
    const char *text = text_of(world.objects[object].examine);
    pane_write(text ? text : sysmsg_text(SYSMSG_NO_EXAMINE));
    return 0;
}

int show_message(int n)
{
    select_dialogue();
    if (n >= 0 && n <= world.last_message && world.messages[n]) pane_write(text_of(world.messages[n]));
    return 0;
}

int show_sysmsg(int n)
{
    select_dialogue();
    const char *text = sysmsg_text(n);
    if (text) pane_write(text);
    return 0;
}

int present_show(int n)
{
    select_dialogue();
    // A show without a picture is skipped whole, its text included.
    if (n < 0 || n > world.last_show || !world.shows[n].picture) return 0;
    pane_write(text_of(world.shows[n].text));
    show_picture(world.shows[n].picture);
    return 0;
}
