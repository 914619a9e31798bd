/*
** Telling a loop that can never end.  Between two returns to a while line a walk
** depends only on the world's changeable state, its own position and what it
** draws at random or asks the player.  So when a walk comes back to a while line
** in exactly the state it was in at an earlier return, with nothing drawn or asked
** in between, it will come back there in that state for ever: the loop is endless
** and cutting it off changes nothing a finite script could do.
**
** The runner hands every return to loop_repeats, and tells it of every random
** draw and question with loop_drawn.  It keeps one snapshot and
** compares each return with it, taking a new one when the count of returns since
** the last reaches a power of two (Brent's way of finding a cycle), so a loop that
** repeats a state after n returns is found within about 2n returns, and the
** snapshot is copied only a logarithmic number of times.  The snapshot holds the
** walk's state first and the variables next, which tell most returns apart; the
** places and exits are compared only when those agree.
*/
#include "engine/engine.h"

#include <cstdlib>
#include <cstring>

static int16_t *snapshot;   /* the walk's state, then the world's */
static size_t snapshot_cap; /* int16 values there is room for */
static size_t snapshot_len; /* 0: none taken since the last forget */
static long since_snapshot, next_snapshot;
static bool drawn; /* a random draw or a question since the last return */

void loop_forget(void)
{
    snapshot_len = 0;
    drawn = false;
}

void loop_drawn(void) { drawn = true; }

/* How many values the world's changeable state takes. */
static size_t world_len(void)
{
    return 2 + static_cast<size_t>(world.vars.count) + (world.last_object + 1u)
           + (world.last_location + 1u) * (EXIT_COUNT + 1u);
}

static void take_world(int16_t *out)
{
    *out++ = world.current_location;
    *out++ = world.carried_count;
    for (int v = 0; v < world.vars.count; v++) *out++ = world.vars.rows[v].value;
    for (int o = 0; o <= world.last_object; o++) *out++ = world.objects[o].current_place;
    for (int l = 0; l <= world.last_location; l++) {
        const LocationRec *loc = &world.locations[l];
        for (int d = 0; d < EXIT_COUNT; d++) *out++ = loc->current_exits[d];
        *out++ = loc->current_light;
    }
}

static bool same_world(const int16_t *in)
{
    if (*in++ != world.current_location || *in++ != world.carried_count) return false;
    for (int v = 0; v < world.vars.count; v++)
        if (*in++ != world.vars.rows[v].value) return false;
    for (int o = 0; o <= world.last_object; o++)
        if (*in++ != world.objects[o].current_place) return false;
    for (int l = 0; l <= world.last_location; l++) {
        const LocationRec *loc = &world.locations[l];
        if (memcmp(in, loc->current_exits, sizeof loc->current_exits) != 0) return false;
        in += EXIT_COUNT;
        if (*in++ != loc->current_light) return false;
    }
    return true;
}

/* Takes a new snapshot; without memory for it, none is kept and no loop is cut. */
static void take_snapshot(const int16_t *walk_state, int walk_len)
{
    size_t need = static_cast<size_t>(walk_len) + world_len();
    if (need > snapshot_cap) {
        void *grown = realloc(snapshot, need * sizeof *snapshot);
        if (!grown) {
            snapshot_len = 0;
            return;
        }
        snapshot = static_cast<int16_t *>(grown);
        snapshot_cap = need;
    }
    memcpy(snapshot, walk_state, static_cast<size_t>(walk_len) * sizeof *snapshot);
    take_world(snapshot + walk_len);
    snapshot_len = need;
    since_snapshot = 0;
}

int loop_repeats(const int16_t *walk_state, int walk_len)
{
    /* What came before a draw says nothing of what comes after it, and a loop that
       draws at every round is never snapshotted at all. */
    if (drawn) {
        loop_forget();
        return 0;
    }
    if (snapshot_len == 0) {
        take_snapshot(walk_state, walk_len);
        next_snapshot = 1;
        return 0;
    }
    if (snapshot_len == static_cast<size_t>(walk_len) + world_len()
        && memcmp(snapshot, walk_state, static_cast<size_t>(walk_len) * sizeof *snapshot) == 0
        && same_world(snapshot + walk_len))
        return 1;
    if (++since_snapshot == next_snapshot) {
        long next = next_snapshot * 2;
        take_snapshot(walk_state, walk_len);
        next_snapshot = next;
    }
    return 0;
}
