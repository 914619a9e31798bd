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
** The record itself is state.cpp's, which undo keeps in memory too; a loaded game
** starts with nothing to undo.
*/
#include "play/play.h"

#include "console/console.h"
#include "display/display.h"
#include "base/files.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { SLOT_COUNT = 9, SLOT_PATH_SIZE = 300 };

/* The folder of a name given with one is kept whole, and the 8 characters come
   from the adventure's own name after it, so that games/castle and games/cave
   have slots of their own; a name without a folder gives NAME8.svN as it always
   did. */
void play_file_path(const char *ending, char *out, size_t size)
{
    const char *name = world.adventure_name;
    const char *own = strrchr(name, '/');
#ifdef _WIN32
    const char *back = strrchr(name, '\\');
    if (back && (!own || back > own)) own = back;
#endif
    int folder = own ? static_cast<int>(own - name + 1) : 0;
    snprintf(out, size, "%.*s%.8s%s", folder, name, name + folder, ending);
}

static void slot_path(int slot, char *out, size_t size)
{
    char ending[] = ".sv0";
    ending[3] = static_cast<char>('0' + slot);
    play_file_path(ending, out, size);
}

int save_game(void)
{
    int slot = ask_choice(sysmsg_text(SYSMSG_SAVE_SLOT), SLOT_COUNT);
    if (slot == 0) return -1;
    char path[SLOT_PATH_SIZE];
    slot_path(slot, path, sizeof path);
    size_t size = state_size();
    unsigned char *data = static_cast<unsigned char *>(malloc(size));
    if (data) save_state(data);
    int written = data && replace_with_bytes(path, data, size, nullptr, 0) == REPLACE_DONE
                  && plat_file_written(path) == 0;
    free(data);
    if (!written) {
        show_sysmsg(SYSMSG_SLOT_FAILED);
        return -1;
    }
    return 0;
}

/* The slot's bytes, at most as many as the largest tables fill, in a buffer of
   their size; only a regular file is a slot, so a FIFO or device there is refused
   at once.  *data is the caller's to free. */
static int read_slot(const char *path, unsigned char **data, size_t *size)
{
    FILE *f = open_regular(path, "rb");
    if (!f) return -1;
    long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    size_t limit = state_size_limit();
    size_t want = end < 0 || static_cast<unsigned long>(end) > limit ? limit : static_cast<size_t>(end);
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
    int usable = read_slot(path, &data, &size) == 0 && load_state(data, size) == 0;
    free(data);
    if (!usable) {
        show_sysmsg(SYSMSG_SLOT_FAILED);
        return -1;
    }
    undo_clear();
    return 0;
}

int confirm_quit(void)
{
    if (!ask_yes_no(sysmsg_text(SYSMSG_REALLY_QUIT))) return 0;
    if (ask_yes_no(sysmsg_text(SYSMSG_SAVE_BEFORE_QUIT))) save_game();
    return 1;
}
