/*
** The screen during a search: the console and location display the engine calls,
** standing in for the real ones.  Nothing is drawn.  Each text, description and
** list that would have been shown is noted as a fact against the command being
** run, and each question, numbered choice and key-waiting pause takes its answer
** from the tape, which the search turns to follow every answer.
*/
#include "explore/internal.h"

#include "console/console.h"
#include "display/display.h"

long long drawn_units = 0;

void keep_responsive(void) {}

void screen_reset(void) { drawn_units = 0; }

static void drawn(void) { drawn_units++; }

int ask_yes_no(const char *)
{
    drawn();
    return tape_choose("NY", 2);
}

int ask_choice(const char *, int count)
{
    drawn();
    int escape = count >= 0;
    long long n = count < 0 ? -static_cast<long long>(count) : count;
    if (n > 9) n = 9;
    if (n <= 1) n = 2;
    static const char digits[] = "0123456789";
    int options = static_cast<int>(n) + escape;
    int i = tape_choose(digits + (escape ? 0 : 1), options);
    return escape ? i : i + 1;
}

void pause_for(int thousandths)
{
    if (thousandths == 0) tape_note('P');
}

int clear_dialogue(void)
{
    drawn();
    return 0;
}

static int named_location(int l) { return is_location(l) && world.locations[l].name != 0; }

int show_location_text(int location)
{
    if (!named_location(0)) return 0;
    drawn();
    if (is_dark(location)) {
        if (world.locations[0].description) note_fact(fact_index(FACT_DESCRIPTION, 0));
        return 0;
    }
    if (is_location(location) && world.locations[location].description)
        note_fact(fact_index(FACT_DESCRIPTION, location));
    int listed = 0;
    for (int o = 1; o <= world.last_object; o++) {
        if (effective_place(o) != location) continue;
        listed = 1;
        note_fact(fact_index(FACT_SEEN, o));
    }
    if (listed) note_fact(fact_index(FACT_SYSMSG, SYSMSG_YOU_SEE));
    if (!world.settings.show_exits) return 0;
    for (int d = 1; d <= EXIT_COUNT; d++) {
        if (effective_exit(location, d) == 0) continue;
        note_fact(fact_index(FACT_SYSMSG, SYSMSG_EXITS));
        break;
    }
    return 0;
}

int describe_location(int location, int full)
{
    if (!full) return 0;
    if (!named_location(location)) return -1;
    drawn();
    show_location_text(location);
    return 0;
}

static void note_sysmsg(int n)
{
    if (sysmsg_text(n)) note_fact(fact_index(FACT_SYSMSG, n));
}

int show_inventory(void)
{
    drawn();
    note_sysmsg(SYSMSG_YOU_CARRY);
    int listed = 0;
    for (int o = 1; o <= world.last_object; o++) {
        int p = effective_place(o);
        if (p != CARRIED && p != WORN) continue;
        listed = 1;
        note_fact(fact_index(FACT_SEEN, o));
        if (p == WORN) note_sysmsg(SYSMSG_WORN);
    }
    if (!listed) note_sysmsg(SYSMSG_NOTHING);
    return 0;
}

int show_examine(int object)
{
    drawn();
    if (!is_object(object) || !world.objects[object].name) return -1;
    note_fact(fact_index(FACT_SEEN, object));
    if (world.objects[object].examine)
        note_fact(fact_index(FACT_EXAMINE, object));
    else
        note_sysmsg(SYSMSG_NO_EXAMINE);
    return 0;
}

int show_message(int n)
{
    drawn();
    if (n >= 0 && n <= world.last_message && world.messages[n]) note_fact(fact_index(FACT_MESSAGE, n));
    return 0;
}

int show_sysmsg(int n)
{
    drawn();
    note_sysmsg(n);
    return 0;
}

int present_show(int n)
{
    drawn();
    if (n < 0 || n > world.last_show || !world.shows[n].picture) return 0;
    note_fact(fact_index(FACT_SHOW, n));
    return 0;
}
