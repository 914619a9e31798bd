/*
** The game kept going: where the backend keeps the state of play for the next
** run (the browser page, whose tab may be closed or reloaded at any moment),
** every command line is preceded by writing the resume file NAME8.resume beside
** the slots, and a run that finds it takes the game up where it was, undo
** history included, instead of starting a new one.  Other backends keep nothing
** and the game loop behaves as it always did.
**
** The file, little-endian:
**   "KQR1"            4 bytes
**   record size       u32, the saved-game record's size (state.cpp)
**   record count      u16, at least 1
**   records           the current state, then the state before each command
**                     that undo can take back, newest first
** Its size is bounded: beyond RESUME_LIMIT the oldest undo records are left out.
*/
#include "play/play.h"

#include "base/files.h"
#include "platform/platform.h"
#include "world/bytes.h"
#include "world/world.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { RESUME_HEAD = 10, RESUME_PATH_SIZE = 300 };
static const size_t RESUME_LIMIT = 16u << 20;
static const char RESUME_MAGIC[] = "KQR1";

static void resume_path(char *out, size_t size) { play_file_path(".resume", out, size); }

/* What a saved game of this adventure holds and what the world is: its tables'
   sizes, which fix the record's layout, and a digest of the names that make it
   this adventure (the title, the locations' and objects' names and the words of
   its vocabulary, with their numbers).  A backend that keeps slots for several
   adventures keys them by it: a new build that changes texts or scripts keeps its
   players' games, while another adventure under the same name, with other places,
   things or words, never sees them. */
static uint64_t digest_text(uint64_t digest, const char *text, size_t most)
{
    for (size_t i = 0; text && i < most && text[i]; i++)
        digest = (digest ^ static_cast<unsigned char>(text[i])) * 1099511628211u;
    return (digest ^ 0xFFu) * 1099511628211u; /* a mark between the texts */
}

static uint64_t digest_words(uint64_t digest, const WordTable *table)
{
    for (int i = 0; i < table->count; i++) {
        char value[8];
        snprintf(value, sizeof value, "%d", table->rows[i].value);
        digest = digest_text(digest_text(digest, table->rows[i].name, sizeof table->rows[i].name), value,
                             sizeof value);
    }
    return digest;
}

static const char *layout(void)
{
    static char text[80];
    uint64_t digest =
        digest_text(14695981039346656037u, world.settings.title, sizeof world.settings.title);
    for (int l = 0; l <= world.last_location; l++)
        digest = digest_text(digest, text_of(world.locations[l].name), SIZE_MAX);
    for (int o = 0; o <= world.last_object; o++)
        digest = digest_text(digest, text_of(world.objects[o].name), SIZE_MAX);
    digest = digest_words(digest_words(digest_words(digest, &world.verbs), &world.nouns), &world.vars);
    snprintf(text, sizeof text, "%d.%d.%d.%016llx", world.last_object, world.vars.count,
             world.last_location, static_cast<unsigned long long>(digest));
    return text;
}

void resume_keep(void)
{
    if (!plat_keeps_play(layout())) return;
    size_t size = state_size();
    if (size == 0 || RESUME_HEAD + size > RESUME_LIMIT) return;
    size_t room = (RESUME_LIMIT - RESUME_HEAD) / size - 1;
    int levels = undo_levels();
    if (static_cast<size_t>(levels) > room) levels = static_cast<int>(room);
    unsigned char *data = static_cast<unsigned char *>(malloc(RESUME_HEAD + size * (levels + 1u)));
    if (!data) return;
    memcpy(data, RESUME_MAGIC, 4);
    put_u32(data + 4, static_cast<uint32_t>(size));
    save_state(data + RESUME_HEAD);
    int count = 1 + undo_export(data + RESUME_HEAD + size, levels);
    put_u16(data + 8, static_cast<uint16_t>(count));
    char path[RESUME_PATH_SIZE];
    resume_path(path, sizeof path);
    if (replace_with_bytes(path, data, RESUME_HEAD + size * static_cast<size_t>(count), nullptr, 0)
        == REPLACE_DONE)
        plat_file_written(path);
    free(data);
}

/* The file's bytes, at most RESUME_LIMIT of them; only a regular file is read. */
static unsigned char *read_resume(const char *path, size_t *size)
{
    FILE *f = open_regular(path, "rb");
    if (!f) return nullptr;
    long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    unsigned char *data = nullptr;
    if (end > 0 && static_cast<unsigned long>(end) <= RESUME_LIMIT && fseek(f, 0, SEEK_SET) == 0) {
        data = static_cast<unsigned char *>(malloc(static_cast<size_t>(end)));
        if (data && fread(data, 1, static_cast<size_t>(end), f) != static_cast<size_t>(end)) {
            free(data);
            data = nullptr;
        }
    }
    fclose(f);
    *size = data ? static_cast<size_t>(end) : 0;
    return data;
}

int resume_load(void)
{
    if (!plat_keeps_play(layout())) return -1;
    char path[RESUME_PATH_SIZE];
    resume_path(path, sizeof path);
    size_t size = 0;
    unsigned char *data = read_resume(path, &size);
    if (!data) return -1;
    int taken = -1;
    if (size >= RESUME_HEAD && memcmp(data, RESUME_MAGIC, 4) == 0) {
        size_t record = get_u32(data + 4);
        size_t count = static_cast<uint16_t>(get_i16(data + 8));
        if (record > 0 && count > 0 && record <= (size - RESUME_HEAD) / count) {
            const unsigned char *records = data + RESUME_HEAD;
            /* Undo keeps no more than its levels: the newest of the records. */
            int back = count - 1 > UNDO_LEVELS ? UNDO_LEVELS : static_cast<int>(count - 1);
            if (undo_import(records + record, back, record) == 0 && load_state(records, record) == 0) {
                taken = 0;
            } else {
                undo_clear();
            }
        }
    }
    free(data);
    return taken;
}

void resume_forget(void)
{
    if (!plat_keeps_play(layout())) return;
    char path[RESUME_PATH_SIZE];
    resume_path(path, sizeof path);
    if (remove(path) == 0) plat_file_written(path);
}
