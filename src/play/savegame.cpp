/*
** Saved games: nine slot files per adventure holding exactly what play changes
** (object places, variable values, exits and light, the location and the carried
** count), and the quit confirmation that offers to save first.
**
** A save is written to a temporary file beside the slot and moved over it only
** once every write and the close succeeded, so a failed save leaves the earlier
** one whole.  A load reads and checks the whole file before it changes anything,
** so a short or inconsistent file leaves the game as it was.  Buffers are the
** size of what they hold and their allocation is checked: without memory, a save
** or load fails with the usual message and the game goes on unchanged.
*/
#include "play/play.h"

#include "console/console.h"
#include "play/display.h"
#include "platform/files.h"
#include "world/bytes.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { SLOT_COUNT = 9, SAVE_ERROR = 29, SLOT_PATH_SIZE = 300 };
enum { EXIT_FIELDS = EXIT_COUNT + 1 };   /* ten exits, then the light */

static const char save_magic[4] = { 'K', 'Q', 'S', '2' };

/* A slot file can be no longer than the largest tables allow; anything beyond
   that is trailing garbage and is not read. */
static const size_t save_size_limit =
    4 + 2 + 2 * (MAX_ENTRIES + 1) + 2 + 2 * MAX_ENTRIES + 2 + 2 * EXIT_FIELDS * (MAX_ENTRIES + 1) + 4;

static void slot_path(int slot, char *out, size_t size)
{
    snprintf(out, size, "%.8s.sv%c", world.adventure_name, '0' + slot);
}

static const char *sysmsg_text(int n)
{
    return text_of(world.sysmsgs[n]);
}

/* A slot file's bytes, sized to what they hold and allocated without throwing, so
   that a game under memory pressure shows the failure message instead of ending. */
struct SaveBytes {
    unsigned char *data;
    size_t size;
};

static void put_field(SaveBytes *out, size_t *at, int value)
{
    put_u16(out->data + *at, static_cast<uint16_t>(value));
    *at += 2;
}

static int build_save(SaveBytes *out)
{
    size_t objects = world.last_object >= 0 ? static_cast<size_t>(world.last_object) + 1 : 0;
    size_t vars = world.var_count > 0 ? static_cast<size_t>(world.var_count) : 0;
    size_t locations = world.last_location >= 0 ? static_cast<size_t>(world.last_location) + 1 : 0;
    out->size = 4 + 2 + 2 * objects + 2 + 2 * vars + 2 + 2 * EXIT_FIELDS * locations + 4;
    out->data = static_cast<unsigned char *>(malloc(out->size));
    if (!out->data) return -1;
    memcpy(out->data, save_magic, 4);
    size_t at = 4;
    put_field(out, &at, world.last_object);
    for (int o = 0; o <= world.last_object; o++) put_field(out, &at, world.objects[o].current_place);
    put_field(out, &at, world.var_count);
    for (int v = 0; v < world.var_count; v++) put_field(out, &at, world.vars[v].value);
    put_field(out, &at, world.last_location);
    for (int l = 0; l <= world.last_location; l++) {
        const LocationRec *r = &world.locations[l];
        for (int d = 0; d < EXIT_COUNT; d++) put_field(out, &at, r->current_exits[d]);
        put_field(out, &at, r->current_light);
    }
    put_field(out, &at, world.current_location);
    put_field(out, &at, world.carried_count);
    return 0;
}

static int write_slot(const char *path, const SaveBytes *data)
{
    char tmp[SLOT_PATH_SIZE + 8];
    if (temp_path_for(path, tmp, sizeof tmp) < 0) return -1;
    FILE *f = fopen(tmp, "wb");
    if (!f) return -1;
    int ok = fwrite(data->data, 1, data->size, f) == data->size;
    if (fclose(f) != 0) ok = 0;
    if (!ok) {
        remove(tmp);
        return -1;
    }
    return replace_file(tmp, path);
}

int save_game(void)
{
    int slot = ask_choice(sysmsg_text(21), SLOT_COUNT);
    if (slot == 0) return -1;
    char path[SLOT_PATH_SIZE];
    slot_path(slot, path, sizeof path);
    SaveBytes data = { nullptr, 0 };
    int written = build_save(&data) == 0 && write_slot(path, &data) == 0;
    free(data.data);
    if (!written) {
        show_sysmsg(SAVE_ERROR);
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

static int check_save(const SaveBytes *data, SaveLayout *s)
{
    if (data->size < 4 || memcmp(data->data, save_magic, 4) != 0) return -1;
    SaveReader r = { data->data, data->size, 4 };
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

static int field_at(const SaveBytes *data, size_t at, size_t index)
{
    return get_i16(data->data + at + 2 * index);
}

static void apply_save(const SaveBytes *data, const SaveLayout *s)
{
    for (int o = 0; o <= world.last_object; o++)
        world.objects[o].current_place =
            static_cast<int16_t>(o <= s->last_object ? field_at(data, s->objects_at, o) : UNCHANGED);
    for (int v = 0; v < s->var_count && v < world.var_count; v++)
        world.vars[v].value = static_cast<int16_t>(field_at(data, s->vars_at, v));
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

/* Only a regular file is a slot: a FIFO or device there is refused at once. */
static int read_slot(const char *path, SaveBytes *data)
{
    FILE *f = open_regular(path, "rb");
    if (!f) return -1;
    long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    size_t want = end < 0 || static_cast<unsigned long>(end) > save_size_limit
                ? save_size_limit : static_cast<size_t>(end);
    data->data = static_cast<unsigned char *>(malloc(want > 0 ? want : 1));
    int failed = !data->data || fseek(f, 0, SEEK_SET) != 0;
    if (!failed) {
        data->size = fread(data->data, 1, want, f);
        failed = ferror(f);
    }
    fclose(f);
    return failed ? -1 : 0;
}

int load_game(void)
{
    int slot = ask_choice(sysmsg_text(22), SLOT_COUNT);
    if (slot == 0) return -1;
    char path[SLOT_PATH_SIZE];
    slot_path(slot, path, sizeof path);
    SaveBytes data = { nullptr, 0 };
    SaveLayout layout;
    int usable = read_slot(path, &data) == 0 && check_save(&data, &layout) == 0;
    if (usable) apply_save(&data, &layout);
    free(data.data);
    if (!usable) {
        show_sysmsg(SAVE_ERROR);
        return -1;
    }
    return 0;
}

int confirm_quit(void)
{
    if (!ask_yes_no(sysmsg_text(24))) return 0;
    if (ask_yes_no(sysmsg_text(25))) save_game();
    return 1;
}
