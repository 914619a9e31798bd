/*
** The state of play as one record, the same for a slot file and for the undo
** store in memory: object places, variable values, exits and light, the location
** and the carried count.  A record is checked whole before any of it is applied,
** so a short or inconsistent one leaves the game as it was.  Also the state a
** new game starts in.
*/
#include "play/play.h"

#include "world/bytes.h"
#include "world/world.h"

#include <cstring>

enum { EXIT_FIELDS = EXIT_COUNT + 1 }; /* ten exits, then the light */

static const char save_magic[4] = {'K', 'Q', 'S', '2'};

/* The longest record: a slot file with the largest tables. */
static const size_t save_size_limit =
    4 + 2 + 2 * (MAX_ENTRIES + 1) + 2 + 2 * MAX_ENTRIES + 2 + 2 * EXIT_FIELDS * (MAX_ENTRIES + 1) + 4;

static size_t save_size(void)
{
    size_t objects = static_cast<size_t>(world.last_object + 1);
    size_t vars = world.vars.count > 0 ? static_cast<size_t>(world.vars.count) : 0;
    size_t locations = static_cast<size_t>(world.last_location + 1);
    return 4 + 2 * (1 + objects + 1 + vars + 1 + EXIT_FIELDS * locations + 2);
}

/* Fills save_size() bytes in place: the undo store takes this record before every
   command, so it must cost little even for the largest tables. */
static void build_save(unsigned char *p)
{
    memcpy(p, save_magic, 4);
    p += 4;
    auto put = [&p](int value) {
        put_u16(p, static_cast<uint16_t>(value));
        p += 2;
    };
    put(world.last_object);
    for (int o = 0; o <= world.last_object; o++) put(world.objects[o].current_place);
    put(world.vars.count);
    for (int v = 0; v < world.vars.count; v++) put(world.vars.rows[v].value);
    put(world.last_location);
    for (int l = 0; l <= world.last_location; l++) {
        const LocationRec *r = &world.locations[l];
        for (int d = 0; d < EXIT_COUNT; d++) put(r->current_exits[d]);
        put(r->current_light);
    }
    put(world.current_location);
    put(world.carried_count);
}

/* A record, taken apart field by field. */
struct SaveReader {
    const unsigned char *bytes;
    size_t size;
    size_t at;
};

static int take_field(SaveReader *r, int *value)
{
    if (r->size - r->at < 2) return -1;
    *value = get_i16(r->bytes + r->at);
    r->at += 2;
    return 0;
}

/* A table size: a last index (extra 1) or a count (extra 0), -1 at the least.  It
   says how many entries of `fields` values follow, and they must all be there. */
static int take_size(SaveReader *r, int *size, int extra, int fields)
{
    if (take_field(r, size) < 0 || *size < -1) return -1;
    int n = *size + extra;
    size_t entries = n > 0 ? static_cast<size_t>(n) : 0;
    size_t need = entries * static_cast<size_t>(fields) * 2;
    if (r->size - r->at < need) return -1;
    return 0;
}

/* The offsets of the three tables in a record that was found complete. */
struct SaveLayout {
    int last_object, var_count, last_location;
    size_t objects_at, vars_at, locations_at, tail_at;
};

static int check_save(const unsigned char *data, size_t size, SaveLayout *s)
{
    if (size < 4 || memcmp(data, save_magic, 4) != 0) return -1;
    SaveReader r = {data, size, 4};
    if (take_size(&r, &s->last_object, 1, 1) < 0) return -1;
    s->objects_at = r.at;
    r.at += static_cast<size_t>(s->last_object + 1) * 2;
    if (take_size(&r, &s->var_count, 0, 1) < 0) return -1;
    s->vars_at = r.at;
    if (s->var_count > 0) r.at += static_cast<size_t>(s->var_count) * 2;
    if (take_size(&r, &s->last_location, 1, EXIT_FIELDS) < 0) return -1;
    s->locations_at = r.at;
    r.at += static_cast<size_t>(s->last_location + 1) * EXIT_FIELDS * 2;
    s->tail_at = r.at;
    return r.size - r.at < 4 ? -1 : 0;
}

static int field_at(const unsigned char *data, size_t at, size_t index)
{
    return get_i16(data + at + 2 * index);
}

static void apply_save(const unsigned char *data, const SaveLayout *s)
{
    for (int o = 0; o <= world.last_object; o++)
        world.objects[o].current_place =
            static_cast<int16_t>(o <= s->last_object ? field_at(data, s->objects_at, o) : UNCHANGED);
    for (int v = 0; v < s->var_count && v < world.vars.count; v++)
        world.vars.rows[v].value = static_cast<int16_t>(field_at(data, s->vars_at, v));
    for (int l = 0; l <= world.last_location; l++) {
        LocationRec *r = &world.locations[l];
        size_t base = static_cast<size_t>(l) * EXIT_FIELDS;
        int stored = l <= s->last_location;
        for (int d = 0; d < EXIT_COUNT; d++)
            r->current_exits[d] =
                static_cast<int16_t>(stored ? field_at(data, s->locations_at, base + d) : UNCHANGED);
        r->current_light = static_cast<int16_t>(
            stored ? field_at(data, s->locations_at, base + EXIT_COUNT) : UNCHANGED);
    }
    world.current_location = static_cast<int16_t>(field_at(data, s->tail_at, 0));
    world.carried_count = static_cast<int16_t>(field_at(data, s->tail_at, 1));
    recount_carried();
}

size_t state_size(void) { return save_size(); }

void save_state(unsigned char *out) { build_save(out); }

size_t state_size_limit(void) { return save_size_limit; }

int load_state(const unsigned char *data, size_t size)
{
    SaveLayout layout;
    if (check_save(data, size, &layout) < 0) return -1;
    apply_save(data, &layout);
    return 0;
}

/* The state a game starts in, before the start-of-game events: every field of the
   record as the adventure sets it.  The game loop's reset and the explorer's
   first state both come from here. */
void reset_world(void)
{
    world.current_location = world.settings.start_location;
    world.carried_count = 0;
    for (int o = 0; o <= world.last_object; o++) {
        ObjectRec *r = &world.objects[o];
        if (r->name) {
            r->current_place = r->initial_place;
            if (r->initial_place == CARRIED || r->initial_place == WORN) world.carried_count++;
        } else {
            r->current_place = UNCHANGED;
        }
    }
    for (int v = 0; v < world.vars.count; v++) world.vars.rows[v].value = 0;
    for (int l = 0; l <= world.last_location; l++) {
        LocationRec *r = &world.locations[l];
        for (int d = 0; d < EXIT_COUNT; d++) r->current_exits[d] = UNCHANGED;
        r->current_light = UNCHANGED;
    }
}
