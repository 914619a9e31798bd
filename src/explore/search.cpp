/*
** The search: breadth first, one layer of states (the same number of commands from
** the start) after another, so the first way found to anything is a shortest one.
** This process keeps every state seen, by the hash of its record, with the command
** that first reached it, and every step between states; it hands the states of a
** layer out in chunks to worker processes, forked with the adventure already
** loaded, which run the commands and send back the states they reach as messages
** over a pipe.  Replies are taken in the order of their chunks, so the states are
** numbered the same whatever the number of workers.  With one job the chunks are
** expanded here.
**
** The engine keeps the world in global tables, so separate processes are what lets
** commands run at once; a message is small, as records travel as their difference
** from the first state.
*/
#include "explore/internal.h"

#include "world/bytes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Filled by explore_run and kept after it returns, so callers can read the nodes, edges and choice
// strings. The next explore_run or explore_free releases them, and pointers into them die then.
SearchResult result;
ExploreOptions options;

// A zero for states, depth, seconds, memory or beam means no such limit; explore_run and its
// helpers test for that before comparing.
void explore_default_options(ExploreOptions *o)
{
    o->jobs = 1;
    o->max_states = 0;
    o->max_depth = 0;
    o->max_seconds = 0;
    o->max_memory = 0;
    o->random_mode = RANDOM_EVERY;
    o->seed = 1;
    o->all_vars = 0;
    o->goal = nullptr;
    o->progress = 0;
    o->beam = 0;
}

// The monotonic clock is not moved when the system's time of day is set, so limits and rates hold.
// Only differences between two readings mean anything.
static double now_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

/* The states seen: open addressing over both hash lanes. */
struct Slot {
    // h0 alone picks the slot where probing starts, but both lanes must match for two states to
    // count as the same.
    uint64_t h0, h1;
    uint32_t id;
};
static Slot *slots = nullptr;
// Always a power of two once allocated (65536, then doubled), so masking with slot_cap - 1 gives
// the remainder.
static size_t slot_cap = 0;
// The allocated lengths of result.nodes and result.edges; result itself holds only how many are in
// use.
static uint32_t node_cap = 0;
static uint64_t edge_cap = 0;

/* The layers: per state its number and where its difference lies. */
struct Layer {
    uint32_t *ids;
    size_t count, cap;
    Bytes diffs;
    size_t *at; /* offsets into diffs, count + 1 of them */
};
// The two take turns as the layer being expanded and the layer being filled, so their buffers are
// reused from one depth to the next.
static Layer layers[2];

// Counts allocated capacity and not what is in use, since capacity is what the memory bound has to
// hold down. The choice strings grow one at a time, so their count is their capacity.
static uint64_t table_bytes(void)
{
    return slot_cap * sizeof(Slot) + static_cast<uint64_t>(node_cap) * sizeof(Node)
           + edge_cap * sizeof(Edge) + layers[0].diffs.cap + layers[1].diffs.cap
           + (layers[0].cap + layers[1].cap) * (sizeof(uint32_t) + sizeof(size_t))
           + static_cast<uint64_t>(result.choice_count) * (TAPE_MAX + 1);
}

// Doubles from 1024 until need fits: a need of 1025 gives 2048. On failure neither *p nor *cap has
// changed, so the old array stays valid and the entries already in it can still be read.
static int grow(void **p, size_t size, uint64_t *cap, uint64_t need)
{
    if (need <= *cap) return 0;
    uint64_t c = *cap ? *cap * 2 : 1024;
    while (c < need) c *= 2;
    void *q = realloc(*p, c * size);
    if (!q) return -1;
    *p = q;
    *cap = c;
    return 0;
}

// Builds the larger table beside the old one and frees the old only at the end, so a failed
// allocation loses nothing. Entries must be placed again one by one, because the starting slot
// depends on the capacity. The first call has no old entries to move and just makes the empty
// table.
static int slots_grow(void)
{
    size_t cap = slot_cap ? slot_cap * 2 : 1 << 16;
    Slot *fresh = static_cast<Slot *>(malloc(cap * sizeof(Slot)));
    if (!fresh) return -1;
    // malloc leaves the memory unset, and NO_STATE is what marks a slot as empty, so it has to be
    // written everywhere before any probing.
    for (size_t i = 0; i < cap; i++) fresh[i].id = NO_STATE;
    for (size_t i = 0; i < slot_cap; i++) {
        if (slots[i].id == NO_STATE) continue;
        // No hashes are compared here: the old entries are already distinct, so the next empty
        // slot will do.
        size_t j = slots[i].h0 & (cap - 1);
        while (fresh[j].id != NO_STATE) j = (j + 1) & (cap - 1);
        fresh[j] = slots[i];
    }
    free(slots);
    slots = fresh;
    slot_cap = cap;
    return 0;
}

/* The state's number, or NO_STATE with *at where it would go. */
static uint32_t find_state(uint64_t h0, uint64_t h1, size_t *at)
{
    size_t j = h0 & (slot_cap - 1);
    // The probe ends only at a match or an empty slot, so the table must never be full; take_reply
    // grows it before it passes seven tenths.
    while (slots[j].id != NO_STATE) {
        if (slots[j].h0 == h0 && slots[j].h1 == h1) return slots[j].id;
        j = (j + 1) & (slot_cap - 1);
    }
    *at = j;
    return NO_STATE;
}

// Returns the index of the string, adding it if it is new, so nodes and edges hold a number and
// equal strings share one. n must not be above TAPE_MAX.
static uint32_t intern_choices(const char *text, int n)
{
    char s[TAPE_MAX + 1];
    memcpy(s, text, static_cast<size_t>(n));
    s[n] = '\0';
    for (uint32_t i = 0; i < result.choice_count; i++)
        if (strcmp(result.choice_strings[i], s) == 0) return i;
    uint64_t cap = result.choice_count;
    /* The strings are few (one per way a command's choices went), so they grow one by one. */
    void *p = realloc(result.choice_strings, (cap + 1) * sizeof(result.choice_strings[0]));
    if (!p) return 0;
    result.choice_strings = static_cast<char(*)[TAPE_MAX + 1]>(p);
    memcpy(result.choice_strings[result.choice_count], s, sizeof s);
    return result.choice_count++;
}

// State i has the bytes from at[i] up to at[i + 1]: differences of 5 and 3 bytes give the offsets
// 0, 5, 8. The end offset is why at needs one entry more than ids.
static int layer_add(Layer *l, uint32_t id, const unsigned char *diff, size_t n)
{
    if (l->count + 1 >= l->cap) {
        size_t cap = l->cap ? l->cap * 2 : 1024;
        void *a = realloc(l->ids, cap * sizeof(uint32_t));
        if (!a) return -1;
        l->ids = static_cast<uint32_t *>(a);
        void *b = realloc(l->at, (cap + 1) * sizeof(size_t));
        if (!b) return -1;
        l->at = static_cast<size_t *>(b);
        // realloc does not clear memory, and the first state's start is read from here.
        if (l->cap == 0) l->at[0] = 0;
        // Set only after both arrays have grown; if the second fails, the old capacity is still
        // true of both.
        l->cap = cap;
    }
    // The bytes go in before the count is raised, so a failure here leaves the layer with the
    // states it had.
    if (bytes_add(&l->diffs, diff, n) < 0) return -1;
    l->ids[l->count++] = id;
    l->at[l->count] = l->diffs.size;
    return 0;
}

// Keeps the buffers for the next layer. A layer that never held a state has no offsets yet, hence
// the test.
static void layer_clear(Layer *l)
{
    l->count = 0;
    l->diffs.size = 0;
    if (l->at) l->at[0] = 0;
}

static int admitting = 1; /* 0 once the bound on states or memory is reached */

/* Reads the messages of one reply. */
static void take_reply(const unsigned char *p, size_t size, Layer *next)
{
    // The fields lie back to back and their order must match the writer's. A message with 2
    // choices and a 10-byte difference takes 1 + 12 + 1 + 2 + 1 + 4 + 16 + 4 + 10 = 51 bytes.
    size_t at = 0;
    while (at < size) {
        int type = p[at++];
        if (type != MSG_CHILD) break;
        uint32_t parent = get_u32(p + at);
        Command c = {get_i16(p + at + 4), get_i16(p + at + 6), get_i16(p + at + 8),
                     get_i16(p + at + 10)};
        at += 12;
        int n = p[at++];
        const char *choices = reinterpret_cast<const char *>(p + at);
        at += static_cast<size_t>(n);
        int flags = p[at++];
        int16_t location = get_i16(p + at), score = get_i16(p + at + 2);
        at += 4;
        uint64_t h0 = get_u32(p + at) | static_cast<uint64_t>(get_u32(p + at + 4)) << 32;
        uint64_t h1 = get_u32(p + at + 8) | static_cast<uint64_t>(get_u32(p + at + 12)) << 32;
        at += 16;
        size_t d = get_u32(p + at);
        at += 4;
        const unsigned char *diff = p + at;
        at += d;

        size_t where = 0;
        uint32_t id = find_state(h0, h1, &where);
        uint32_t choice_id = intern_choices(choices, n);
        if (id == NO_STATE) {
            // The parent leads to a state that is about to be dropped, so its steps are not all
            // recorded and it is marked. First states have no parent to mark.
            if (parent != NO_STATE
                && (!admitting || (options.max_states && result.node_count >= options.max_states)))
                result.nodes[parent].flags |= NODE_PARTIAL;
            if (!admitting) continue;
            // The bound trips on the first new state beyond it, not on reaching it. With
            // max_states 100 the hundredth state is kept, and a search that finds no other can
            // still end complete.
            if (options.max_states && result.node_count >= options.max_states) {
                admitting = 0;
                result.stopped_by = "states";
                continue;
            }
            // Keeps the table at most seven tenths full: with 65536 slots it grows before the
            // 45876th state goes in.
            if ((result.node_count + 1) * 10 > slot_cap * 7) {
                if (slots_grow() < 0) {
                    admitting = 0;
                    result.stopped_by = "memory";
                    if (parent != NO_STATE) result.nodes[parent].flags |= NODE_PARTIAL;
                    continue;
                }
                // Growing moved the entries, so the slot found earlier no longer applies. The
                // state is known to be new; only the position is wanted.
                find_state(h0, h1, &where);
            }
            // node_cap has 32 bits while grow works on a 64-bit capacity, so the value goes
            // through a local and back.
            uint64_t cap = node_cap;
            if (grow(reinterpret_cast<void **>(&result.nodes), sizeof(Node), &cap, result.node_count + 1)
                < 0) {
                admitting = 0;
                result.stopped_by = "memory";
                if (parent != NO_STATE) result.nodes[parent].flags |= NODE_PARTIAL;
                continue;
            }
            node_cap = static_cast<uint32_t>(cap);
            id = result.node_count++;
            // Written only once there is room for the node, so no slot ever names a node that was
            // not stored.
            slots[where] = Slot{h0, h1, id};
            Node *node = &result.nodes[id];
            node->parent = parent;
            node->choices = choice_id;
            node->command = c;
            // The parent is the one whose message arrived first. Later ways to the same state add
            // edges but leave parent, command and depth alone, which keeps the recorded way a
            // shortest one.
            node->depth = parent == NO_STATE ? 0 : result.nodes[parent].depth + 1;
            node->location = location;
            node->score = score;
            node->flags = static_cast<uint8_t>(flags);
            node->expanded = 0;
            // A state in which the game has ended is numbered and stored but never enters the next
            // layer, so nothing is run from it.
            if (!(flags & OUT_ENDED) && layer_add(next, id, diff, d) < 0) {
                admitting = 0;
                result.stopped_by = "memory";
            }
        }
        // First states come from no step, and a command that leaves the state as it was adds no
        // edge. Steps to states already known are recorded even after admitting has gone to 0.
        if (parent == NO_STATE || id == parent) continue;
        if (grow(reinterpret_cast<void **>(&result.edges), sizeof(Edge), &edge_cap,
                 result.edge_count + 1)
            < 0) {
            admitting = 0;
            result.stopped_by = "memory";
            result.nodes[parent].flags |= NODE_PARTIAL;
            continue;
        }
        result.edges[result.edge_count++] = Edge{parent, id, c, choice_id};
    }
    // Checked once per reply, after its messages are in, so the tables can pass the bound by what
    // one reply adds. Testing admitting keeps an earlier reason for stopping from being
    // overwritten.
    if (options.max_memory && table_bytes() > static_cast<uint64_t>(options.max_memory) && admitting) {
        admitting = 0;
        result.stopped_by = "memory";
    }
    if (table_bytes() > result.peak_bytes) result.peak_bytes = table_bytes();
}

/* Workers. */
struct Worker {
    pid_t pid;
    int to, from; /* the pipe ends this process writes and reads */
    // Also the index at which expand_layer files this worker's reply.
    long chunk;   /* the chunk it works on, -1 when idle */
};
static Worker *workers = nullptr;
static int worker_count = 0;

// A pipe may take only part of the data, and a signal may interrupt the call, so it goes on until
// all n bytes are out.
static int write_all(int fd, const void *data, size_t n)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

// End of file before n bytes counts as failure, which is how either side learns that the other has
// gone. A length of 0 succeeds without reading.
static int read_all(int fd, void *data, size_t n)
{
    unsigned char *p = static_cast<unsigned char *>(data);
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return 0;
}

// The layout must stay in step with merge_facts: the number of facts, then for each its count,
// depth, state, command and choices, then the two run counters. The 64-bit values go as two 32-bit
// halves, the low one first.
static void put_facts(Bytes *out)
{
    unsigned char b[8];
    put_u32(b, static_cast<uint32_t>(fact_total));
    bytes_add(out, b, 4);
    for (int i = 0; i < fact_total; i++) {
        const Hit *h = &facts.first[i];
        put_u32(b, static_cast<uint32_t>(facts.count[i]));
        put_u32(b + 4, static_cast<uint32_t>(facts.count[i] >> 32));
        bytes_add(out, b, 8);
        put_u32(b, h->depth);
        put_u32(b + 4, h->state);
        bytes_add(out, b, 8);
        put_u16(b, static_cast<uint16_t>(h->command.verb));
        put_u16(b + 2, static_cast<uint16_t>(h->command.noun));
        put_u16(b + 4, static_cast<uint16_t>(h->command.noun2));
        put_u16(b + 6, static_cast<uint16_t>(h->command.noun3));
        bytes_add(out, b, 8);
        bytes_add(out, h->choices, sizeof h->choices);
    }
    put_u32(b, static_cast<uint32_t>(commands_tried));
    put_u32(b + 4, static_cast<uint32_t>(commands_tried >> 32));
    bytes_add(out, b, 8);
    put_u32(b, static_cast<uint32_t>(runs_cut));
    put_u32(b + 4, static_cast<uint32_t>(runs_cut >> 32));
    bytes_add(out, b, 8);
}

// Adds the worker's counts to this process's and keeps whichever first hit hit_before puts
// earlier. A body with another number of facts, or one too short, is dropped whole before anything
// is changed.
static void merge_facts(const unsigned char *p, size_t size)
{
    if (size < 4 || static_cast<int>(get_u32(p)) != fact_total) return;
    size_t at = 4;
    // Count, depth with state, and command take 8 bytes each, followed by the choices with their
    // closing zero.
    size_t each = 8 + 8 + 8 + (TAPE_MAX + 1);
    if (size < at + each * static_cast<size_t>(fact_total) + 16) return;
    for (int i = 0; i < fact_total; i++, at += each) {
        facts.count[i] += get_u32(p + at) | static_cast<uint64_t>(get_u32(p + at + 4)) << 32;
        Hit h;
        h.depth = get_u32(p + at + 8);
        h.state = get_u32(p + at + 12);
        h.command = Command{get_i16(p + at + 16), get_i16(p + at + 18), get_i16(p + at + 20),
                            get_i16(p + at + 22)};
        memcpy(h.choices, p + at + 24, sizeof h.choices);
        h.choices[TAPE_MAX] = '\0';
        if (hit_before(&h, &facts.first[i])) facts.first[i] = h;
    }
    commands_tried += get_u32(p + at) | static_cast<uint64_t>(get_u32(p + at + 4)) << 32;
    runs_cut += get_u32(p + at + 8) | static_cast<uint64_t>(get_u32(p + at + 12)) << 32;
}

/* A worker: reads chunks, expands their states, answers each with its messages;
   at the end it sends what it noted and leaves. */
static void work(int in, int out)
{
    Bytes reply = {nullptr, 0, 0};
    Bytes chunk = {nullptr, 0, 0};
    for (;;) {
        unsigned char head[8];
        // A failed read here usually means that the other end was closed. _exit skips the exit
        // handlers and stdio buffers inherited from the parent process.
        if (read_all(in, head, 8) < 0) _exit(1);
        uint32_t index = get_u32(head), length = get_u32(head + 4);
        reply.size = 0;
        // Holds the place of the reply's header, whose length is known only after the states are
        // expanded; it is filled in below.
        unsigned char space[8] = {0};
        bytes_add(&reply, space, 8);
        // NO_STATE in place of a chunk index is the request from stop_workers for the facts, and
        // the last thing a worker answers.
        if (index == NO_STATE) {
            put_facts(&reply);
        } else {
            chunk.size = 0;
            if (bytes_reserve(&chunk, length) < 0 || read_all(in, chunk.data, length) < 0) _exit(1);
            // Each record is 12 bytes of number, depth and length, then the difference itself, as
            // chunk_bytes lays them out.
            for (size_t at = 0; at + 12 <= length;) {
                uint32_t id = get_u32(chunk.data + at), depth = get_u32(chunk.data + at + 4);
                size_t d = get_u32(chunk.data + at + 8);
                expand_state(id, depth, chunk.data + at + 12, d, &reply);
                at += 12 + d;
            }
        }
        put_u32(reply.data, index);
        put_u32(reply.data + 4, static_cast<uint32_t>(reply.size - 8));
        if (write_all(out, reply.data, reply.size) < 0) _exit(1);
        if (index == NO_STATE) _exit(0);
    }
}

// With collect set, each worker in turn is asked for its facts and left to exit by itself; without
// it they are terminated and what they noted is lost. Collecting expects idle workers, as the next
// bytes read are taken for the facts.
static void stop_workers(int collect)
{
    for (int i = 0; i < worker_count; i++) {
        Worker *w = &workers[i];
        if (collect) {
            unsigned char head[8];
            put_u32(head, NO_STATE);
            put_u32(head + 4, 0);
            unsigned char got[8];
            Bytes body = {nullptr, 0, 0};
            // The chain stops at the first failure, so facts are merged only from a body that was
            // read to its end.
            if (write_all(w->to, head, 8) == 0 && read_all(w->from, got, 8) == 0
                && bytes_reserve(&body, get_u32(got + 4)) == 0
                && read_all(w->from, body.data, get_u32(got + 4)) == 0)
                merge_facts(body.data, get_u32(got + 4));
            bytes_free(&body);
        }
        // Closing the pipes first gives a worker still waiting for input an end of file, so that
        // it exits and waitpid can return.
        close(w->to);
        close(w->from);
        if (!collect) kill(w->pid, SIGTERM);
        waitpid(w->pid, nullptr, 0);
    }
    free(workers);
    workers = nullptr;
    worker_count = 0;
}

// On failure the workers already running stay in the table, counted by worker_count, and the
// caller must clear them with stop_workers(0).
static int start_workers(int n)
{
    // Writing to a worker that has died would otherwise kill this process; ignored, the signal
    // becomes an error that write_all returns.
    signal(SIGPIPE, SIG_IGN);
    workers = static_cast<Worker *>(calloc(static_cast<size_t>(n), sizeof(Worker)));
    if (!workers) return -1;
    for (int i = 0; i < n; i++) {
        int down[2], up[2];
        if (pipe(down) < 0) return -1;
        if (pipe(up) < 0) {
            close(down[0]);
            close(down[1]);
            return -1;
        }
        // Text still in the buffers would be copied into the child by fork and could then be
        // printed twice.
        fflush(stdout);
        fflush(stderr);
        pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            // The child inherits the pipe ends of the workers before it. If it kept them open,
            // those workers would not see end of file when this process closes its own.
            for (int k = 0; k < worker_count; k++) {
                close(workers[k].to);
                close(workers[k].from);
            }
            // Does not return: work leaves through _exit, so the child never goes on with this
            // loop.
            work(down[0], up[1]);
        }
        // With the child's ends closed here, a worker's death shows up as end of file on its reply
        // pipe.
        close(down[0]);
        close(up[1]);
        workers[worker_count++] = Worker{pid, down[1], up[0], -1};
    }
    return 0;
}

/* One chunk of the layer: its states as the worker reads them. */
static void chunk_bytes(const Layer *l, size_t first, size_t last, Bytes *out)
{
    // The buffer is reused between chunks. Two states with differences of 10 and 0 bytes make 12 +
    // 10 + 12 = 34 bytes.
    out->size = 0;
    for (size_t i = first; i < last; i++) {
        unsigned char head[12];
        uint32_t id = l->ids[i];
        size_t d = l->at[i + 1] - l->at[i];
        put_u32(head, id);
        put_u32(head + 4, result.nodes[id].depth);
        put_u32(head + 8, static_cast<uint32_t>(d));
        bytes_add(out, head, 12);
        bytes_add(out, l->diffs.data + l->at[i], d);
    }
}

static double started = 0;
static double last_progress = 0;

// Prints at most about four times a second unless forced. The line starts with a carriage return
// and ends in spaces, so it writes over the one before it.
static void progress(uint32_t depth, size_t left, int force)
{
    if (!options.progress) return;
    double t = now_seconds();
    if (!force && t - last_progress < 0.25) return;
    last_progress = t;
    double rate = t > started ? result.node_count / (t - started) : 0;
    fprintf(stderr, "\rkqm-explore: depth %u, %u states, %zu to expand, %.0f states/s   ", depth,
            result.node_count, left, rate);
    fflush(stderr);
}

// Looked at between chunks and between layers only, so a search can overrun its limit by the
// chunks already in work.
static int out_of_time(void)
{
    return options.max_seconds > 0 && now_seconds() - started > options.max_seconds;
}

/* Expands the whole current layer; 0, or 1 when time ran out before its end. */
static int expand_layer(Layer *cur, Layer *next, uint32_t depth)
{
    size_t total = cur->count;
    int jobs = worker_count > 0 ? worker_count : 1;
    // Aims at about eight chunks per job, so a slow chunk does not leave the others idle for long,
    // within 1 to 256 states each. With 1000 states and 4 jobs, 1000 / 32 gives 31 states a chunk
    // and 33 chunks, the last holding 8.
    size_t size = total / (static_cast<size_t>(jobs) * 8);
    if (size < 1) size = 1;
    if (size > 256) size = 256;
    size_t chunks = (total + size - 1) / size;
    Bytes out = {nullptr, 0, 0};
    int timed_out = 0;
    if (worker_count == 0) {
        for (size_t k = 0; k < chunks; k++) {
            if (out_of_time()) {
                timed_out = 1;
                break;
            }
            size_t first = k * size, last = first + size < total ? first + size : total;
            out.size = 0;
            for (size_t i = first; i < last; i++) {
                uint32_t id = cur->ids[i];
                expand_state(id, depth, cur->diffs.data + cur->at[i], cur->at[i + 1] - cur->at[i], &out);
                result.nodes[id].expanded = 1;
            }
            take_reply(out.data, out.size, next);
            progress(depth, total - last, 0);
        }
        bytes_free(&out);
        return timed_out;
    }
    /* Replies wait here until every earlier chunk's reply was taken. */
    Bytes *replies = static_cast<Bytes *>(calloc(chunks ? chunks : 1, sizeof(Bytes)));
    char *ready = static_cast<char *>(calloc(chunks ? chunks : 1, 1));
    struct pollfd *fds =
        static_cast<struct pollfd *>(calloc(static_cast<size_t>(worker_count), sizeof(struct pollfd)));
    size_t sent = 0, taken = 0;
    int busy = 0;
    for (;;) {
        // Gives each idle worker one chunk. Once timed_out is set nothing more is sent, but the
        // loop runs on until the busy workers have answered.
        for (int i = 0; i < worker_count && sent < chunks && !timed_out; i++) {
            if (workers[i].chunk >= 0) continue;
            if (out_of_time()) {
                timed_out = 1;
                break;
            }
            size_t first = sent * size, last = first + size < total ? first + size : total;
            chunk_bytes(cur, first, last, &out);
            unsigned char head[8];
            put_u32(head, static_cast<uint32_t>(sent));
            put_u32(head + 4, static_cast<uint32_t>(out.size));
            // This cannot lock up against a worker writing its reply: an idle worker's last reply
            // has been read, and it reads a whole chunk before it answers.
            if (write_all(workers[i].to, head, 8) < 0
                || write_all(workers[i].to, out.data, out.size) < 0) {
                timed_out = 1;
                result.stopped_by = "a worker";
                break;
            }
            workers[i].chunk = static_cast<long>(sent++);
            busy++;
        }
        if (busy == 0) break;
        for (int i = 0; i < worker_count; i++) {
            fds[i].fd = workers[i].from;
            // Hang-ups and errors are reported even when no events are asked for, so idle workers
            // are passed over again below.
            fds[i].events = workers[i].chunk >= 0 ? POLLIN : 0;
            fds[i].revents = 0;
        }
        if (poll(fds, static_cast<nfds_t>(worker_count), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < worker_count; i++) {
            // A hang-up can come with data still in the pipe, so it is treated like input, and
            // read_all decides whether the reply is whole.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || workers[i].chunk < 0) continue;
            unsigned char head[8];
            size_t k = static_cast<size_t>(workers[i].chunk);
            workers[i].chunk = -1;
            busy--;
            Bytes *r = &replies[k];
            if (read_all(workers[i].from, head, 8) < 0 || bytes_reserve(r, get_u32(head + 4)) < 0
                || read_all(workers[i].from, r->data, get_u32(head + 4)) < 0) {
                result.stopped_by = "a worker";
                timed_out = 1;
                continue;
            }
            r->size = get_u32(head + 4);
            ready[k] = 1;
        }
        // Takes the unbroken run of replies from the front. With 0 and 2 in hand, 0 is taken and 2
        // waits; when 1 comes, both 1 and 2 follow.
        while (taken < sent && ready[taken]) {
            take_reply(replies[taken].data, replies[taken].size, next);
            size_t first = taken * size, last = first + size < total ? first + size : total;
            // Marked only when the reply is taken, so states whose steps never reached the tables
            // stay unexpanded.
            for (size_t i = first; i < last; i++) result.nodes[cur->ids[i]].expanded = 1;
            bytes_free(&replies[taken]);
            taken++;
            progress(depth, total - last, 0);
        }
    }
    // Releases replies held back behind a chunk that never came.
    for (size_t k = 0; k < chunks; k++) bytes_free(&replies[k]);
    free(replies);
    free(ready);
    free(fds);
    bytes_free(&out);
    return timed_out || taken < chunks;
}

/* A beam: only the `keep` states of the layer with the highest score go on, the
   earliest first among equals; the others stay unexpanded, so nothing after them
   counts as a dead end. */
static uint32_t *beam_order = nullptr;

// qsort hands over only the two positions, so the layer's state numbers are reached through
// beam_order, which must be set before the sort. Scores arrive as 16-bit values, so the
// subtraction cannot overflow.
static int by_score(const void *a, const void *b)
{
    uint32_t x = beam_order[*static_cast<const size_t *>(a)],
             y = beam_order[*static_cast<const size_t *>(b)];
    int sx = result.nodes[x].score, sy = result.nodes[y].score;
    if (sx != sy) return sy - sx;
    return x < y ? -1 : x > y;
}

// Needs more than keep states in l. Whatever spare held is lost, so the caller passes the layer it
// has finished expanding. Scores 5, 9, 5, 7 with keep 3 pick positions 1, 3, 0, which are then put
// back as 0, 1, 3.
static void narrow_layer(Layer *l, Layer *spare, long long keep)
{
    size_t *pick = static_cast<size_t *>(malloc(l->count * sizeof(size_t)));
    // Without memory for the sort the layer goes on at full width, and beamed stays unset because
    // nothing was cut.
    if (!pick) return;
    for (size_t i = 0; i < l->count; i++) pick[i] = i;
    beam_order = l->ids;
    qsort(pick, l->count, sizeof(size_t), by_score);
    size_t n = static_cast<size_t>(keep);
    /* The kept ones in their first order, so the numbering stays breadth first. */
    qsort(pick, n, sizeof(size_t), [](const void *a, const void *b) {
        size_t x = *static_cast<const size_t *>(a), y = *static_cast<const size_t *>(b);
        return x < y ? -1 : x > y;
    });
    layer_clear(spare);
    for (size_t i = 0; i < n; i++) {
        size_t k = pick[i];
        layer_add(spare, l->ids[k], l->diffs.data + l->at[k], l->at[k + 1] - l->at[k]);
    }
    free(pick);
    // Swaps the contents and not the pointers, so the caller's l now holds the narrowed layer and
    // spare the wide one.
    Layer t = *l;
    *l = *spare;
    *spare = t;
    result.beamed = 1;
}

// Frees what only a running search needs; nodes, edges and choice strings stay for the caller. The
// pointers are cleared, so explore_free can come through here again.
static void release_tables(void)
{
    free(slots);
    slots = nullptr;
    slot_cap = 0;
    for (Layer &l : layers) {
        free(l.ids);
        free(l.at);
        bytes_free(&l.diffs);
        l = Layer{nullptr, 0, 0, {nullptr, 0, 0}, nullptr};
    }
}

void explore_free(void)
{
    release_tables();
    free(result.nodes);
    free(result.edges);
    free(result.choice_strings);
    memset(&result, 0, sizeof result);
    // The capacities must fall with the arrays, or grow would take the null pointers for arrays
    // with room.
    node_cap = 0;
    edge_cap = 0;
}

/* The first states come from start_states, or from a saved game or a test file
   (load.cpp). */
extern Bytes first_states;
extern int first_states_given;

int explore_run(const ExploreOptions *o)
{
    explore_free();
    options = *o;
    random_mode = o->random_mode;
    admitting = 1;
    if (facts_alloc() < 0 || slots_grow() < 0) return -1;
    commands_prepare();
    // Set to 0 before the workers are forked, so each one counts only its own runs and the sums in
    // merge_facts count nothing twice.
    commands_tried = 0;
    runs_cut = 0;
    started = now_seconds();
    int jobs = o->jobs > 1 ? o->jobs : 0;
    // If the workers cannot all be started, those that were are stopped and the search runs in
    // this process.
    if (jobs && start_workers(jobs) < 0) {
        stop_workers(0);
        jobs = 0;
    }
    result.jobs = jobs ? jobs : 1;

    Layer *cur = &layers[0], *next = &layers[1];
    Bytes first = {nullptr, 0, 0};
    if (first_states_given)
        bytes_add(&first, first_states.data, first_states.size);
    else
        start_states(&first);
    // The first states go through the same path as all others, so duplicates among them are merged
    // and they get depth 0.
    take_reply(first.data, first.size, cur);
    bytes_free(&first);

    result.complete = 0;
    uint32_t depth = 0;
    result.depth_done = 0;
    int stopped = 0;
    for (;;) {
        if (cur->count == 0) {
            // An empty layer proves the search complete only if no state was refused and no layer
            // was narrowed on the way.
            result.complete = admitting && !result.beamed;
            if (result.beamed) result.stopped_by = "beam";
            break;
        }
        // With max_depth 3 the layers 0, 1 and 2 are expanded; states at depth 3 are stored but
        // nothing is run from them.
        if (o->max_depth && depth >= static_cast<uint32_t>(o->max_depth)) {
            result.stopped_by = "depth";
            break;
        }
        progress(depth, cur->count, 1);
        int timed_out = expand_layer(cur, next, depth);
        // A failed worker also reports as timed out but has already set its own reason, which is
        // kept.
        if (timed_out && !result.stopped_by) result.stopped_by = "time";
        if (timed_out || !admitting) {
            stopped = 1;
            // Here a bound on states or memory was reached, yet every state of this layer was
            // still run, so its depth counts as done.
            if (!timed_out) result.depth_done = depth;
            break;
        }
        result.depth_done = depth;
        if (out_of_time()) {
            result.stopped_by = "time";
            break;
        }
        // cur is fully expanded by now, so it can serve as the spare; after the swap it holds the
        // wide layer, which the next line clears.
        if (o->beam > 0 && next->count > static_cast<size_t>(o->beam)) narrow_layer(next, cur, o->beam);
        layer_clear(cur);
        Layer *t = cur;
        cur = next;
        next = t;
        depth++;
    }
    (void)stopped;
    // depth is now that of the empty layer, where states that ended the game may still lie, as
    // those are stored but never queued.
    if (result.complete) result.depth_done = depth;
    // Must come before the counters are copied into result below, as this is where the workers'
    // share is added.
    if (jobs) stop_workers(1);
    if (options.progress) fprintf(stderr, "\r\033[K");
    result.seconds = now_seconds() - started;
    result.commands = commands_tried;
    result.cut = runs_cut;
    // Measured before release_tables, which sets the capacities it sums back to 0.
    if (table_bytes() > result.peak_bytes) result.peak_bytes = table_bytes();
    release_tables();
    return 0;
}

long long explore_state_count(void) { return result.node_count; }
// result.commands, seconds and the final peak are written at the end of explore_run, so ask for
// them only after it has returned.
long long explore_commands_tried(void) { return static_cast<long long>(result.commands); }
double explore_seconds(void) { return result.seconds; }
long long explore_peak_bytes(void) { return static_cast<long long>(result.peak_bytes); }
