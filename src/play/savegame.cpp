/*
** Saved games: nine slot files per adventure holding exactly what play changes
** (object places, variable values, exits and light, the location and the carried
** count), and the quit confirmation that offers to save first.
**
** A save is written to a temporary file beside the slot and moved over it only
** once every write and the close succeeded, so a failed save leaves the earlier
** one whole.  A load reads and checks the whole file before it changes anything,
** so a short or inconsistent file leaves the game as it was.  The buffers of a
** save and a load are the size of what they hold and their allocation is
** checked: without memory, either fails with the usual message and the game goes
** on unchanged.
**
** The same record, kept in memory, is what undo returns to; a loaded game starts
** with nothing to undo.
*/
#include "play/play.h"

#include "console/console.h"
#include "play/display.h"
#include "base/files.h"
#include "platform/platform.h"
#include "world/bytes.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { SLOT_COUNT = 9, SLOT_PATH_SIZE = 300 };
enum { EXIT_FIELDS = EXIT_COUNT + 1 };   /* ten exits, then the light */

static const char save_magic[4] = { 'K', 'Q', 'S', '2' };

/* A slot file can be no longer than the largest tables allow; anything beyond
   that is trailing garbage and is not read. */
static const size_t save_size_limit =
    4 + 2 + 2 * (MAX_ENTRIES + 1) + 2 + 2 * MAX_ENTRIES + 2 + 2 * EXIT_FIELDS * (MAX_ENTRIES + 1) + 4;

/* The folder of a name given with one is kept whole, and the 8 characters come
   from the adventure's own name after it, so that games/castle and games/cave
   have slots of their own; a name without a folder gives NAME8.svN as it always
   did. */
static void slot_path(int slot, char *out, size_t size)
{
    const char *name = world.adventure_name;
    const char *own = strrchr(name, '/');
#ifdef _WIN32
    const char *back = strrchr(name, '\\');
    if (back && (!own || back > own)) own = back;
#endif
    int folder = own ? static_cast<int>(own - name + 1) : 0;
    snprintf(out, size, "%.*s%.8s.sv%c", folder, name, name + folder, '0' + slot);
}

/* The record is the same for a slot file and for the undo store in memory. */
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


int save_game(void)
{
    int slot = ask_choice(sysmsg_text(SYSMSG_SAVE_SLOT), SLOT_COUNT);
    if (slot == 0) return -1;
    char path[SLOT_PATH_SIZE];
    slot_path(slot, path, sizeof path);
    size_t size = save_size();
    unsigned char *data = static_cast<unsigned char *>(malloc(size));
    if (data) build_save(data);
    int written = data && replace_with_bytes(path, data, size, nullptr, 0) == REPLACE_DONE &&
                  plat_file_written(path) == 0;
    free(data);
    if (!written) {
        show_sysmsg(SYSMSG_SLOT_FAILED);
        return -1;
    }
    return 0;
}

/* A slot file read into memory, taken apart field by field. */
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

/* The offsets of the three tables in a file that was found complete. */
struct SaveLayout {
    int last_object, var_count, last_location;
    size_t objects_at, vars_at, locations_at, tail_at;
};

static int check_save(const unsigned char *data, size_t size, SaveLayout *s)
{
    if (size < 4 || memcmp(data, save_magic, 4) != 0) return -1;
    SaveReader r = { data, size, 4 };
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
            r->current_exits[d] = static_cast<int16_t>(
                stored ? field_at(data, s->locations_at, base + d) : UNCHANGED);
        r->current_light = static_cast<int16_t>(
            stored ? field_at(data, s->locations_at, base + EXIT_COUNT) : UNCHANGED);
    }
    world.current_location = static_cast<int16_t>(field_at(data, s->tail_at, 0));
    world.carried_count = static_cast<int16_t>(field_at(data, s->tail_at, 1));
    recount_carried();
}

/* The slot's bytes, at most as many as the largest tables fill, in a buffer of
   their size; only a regular file is a slot, so a FIFO or device there is refused
   at once.  *data is the caller's to free. */
static int read_slot(const char *path, unsigned char **data, size_t *size)
{
    FILE *f = open_regular(path, "rb");
    if (!f) return -1;
    long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    size_t want = end < 0 || static_cast<unsigned long>(end) > save_size_limit
                ? save_size_limit : static_cast<size_t>(end);
    *data = static_cast<unsigned char *>(malloc(want > 0 ? want : 1));
    int failed = !*data || fseek(f, 0, SEEK_SET) != 0;
    if (!failed) {
        *size = fread(*data, 1, want, f);
        failed = ferror(f);
    }
    fclose(f);
    return failed ? -1 : 0;
}

int load_game(void)
{
    int slot = ask_choice(sysmsg_text(SYSMSG_LOAD_SLOT), SLOT_COUNT);
    if (slot == 0) return -1;
    char path[SLOT_PATH_SIZE];
    slot_path(slot, path, sizeof path);
    unsigned char *data = nullptr;
    size_t size = 0;
    SaveLayout layout;
    int usable = read_slot(path, &data, &size) == 0 && check_save(data, size, &layout) == 0;
    if (usable) apply_save(data, &layout);
    free(data);
    if (!usable) {
        show_sysmsg(SYSMSG_SLOT_FAILED);
        return -1;
    }
    undo_clear();
    return 0;
}

size_t state_size(void)
{
    return save_size();
}

void save_state(unsigned char *out)
{
    build_save(out);
}

int load_state(const unsigned char *data, size_t size)
{
    SaveLayout layout;
    if (check_save(data, size, &layout) < 0) return -1;
    apply_save(data, &layout);
    return 0;
}

int confirm_quit(void)
{
    if (!ask_yes_no(sysmsg_text(SYSMSG_REALLY_QUIT))) return 0;
    if (ask_yes_no(sysmsg_text(SYSMSG_SAVE_BEFORE_QUIT))) save_game();
    return 1;
}
