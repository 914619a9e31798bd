/*
** The adventure's map as Graphviz DOT: a box per location with its number and
** name, the start marked by an arrow from a dot and a double frame, dark
** locations shaded; an arrow per exit labelled with its direction at the end it
** leaves from, a pair of opposite exits drawn once with a head at both ends, and
** exits that scripts set or change dashed.  Exits to a location that does not
** exist lead to a red dashed box saying so.
*/
#include "check/map.h"

#include "base/cp437.h"
#include "base/utf8.h"
#include "check/check.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

struct MapEdge {
    int from, to;
    int direction;
    int dashed;
    int pair; /* the opposite edge drawn with it, -1 none, -2 drawn */
};

static MapEdge *edges;
static int edge_count, edge_cap;

/* Each edge not yet paired, in order, takes the first later unpaired edge that
   runs the other way with the same dash.  The edges of each (from, to, dash) are
   listed in order, and each list is read from a point that only moves on, since
   the edges before it can no longer be taken. */
static void pair_edges(void);

static void add_edge(int from, int to, int direction, int dashed)
{
    if (edge_count == edge_cap) {
        int cap = edge_cap ? edge_cap * 2 : 64;
        void *p = realloc(edges, sizeof(MapEdge) * static_cast<size_t>(cap));
        if (!p) return;
        edges = static_cast<MapEdge *>(p);
        edge_cap = cap;
    }
    edges[edge_count++] = MapEdge{from, to, direction, dashed, -1};
}

/* A text of the adventure (code page 437) as a quoted DOT string in UTF-8.
   Graphviz decodes character references (&amp;, &#...;) in every label, and
   one that names no character makes the SVG it writes invalid: an ampersand is
   written as &amp;, so each label shows exactly as the adventure has it. */
static void put_quoted(FILE *out, const char *text)
{
    fputc('"', out);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; p++) {
        unsigned ch = cp437_glyph_of(*p);
        if (ch == '&') {
            fputs("&amp;", out);
            continue;
        }
        if (ch == '"' || ch == '\\') fputc('\\', out);
        char bytes[4];
        fwrite(bytes, 1, static_cast<size_t>(utf8_encode(ch, bytes)), out);
    }
    fputc('"', out);
}

/* Edges by (from, to, a third number): open addressing, each key with the list of
   its edges in the order they were added, for the lookups that make the map. */
struct EdgeKeys {
    uint64_t *keys; /* 0: an empty slot */
    int *first;     /* per slot, its first edge */
    int *next;      /* per edge, the next edge of its key; -1 none */
    uint32_t mask;
};

static uint64_t edge_key(int from, int to, int third)
{
    return 1ull << 63 | static_cast<uint64_t>(static_cast<uint16_t>(from)) << 32
           | static_cast<uint64_t>(static_cast<uint16_t>(to)) << 16 | static_cast<uint16_t>(third);
}

static int keys_make(EdgeKeys *k, int entries)
{
    uint32_t cap = 64;
    while (cap < static_cast<uint32_t>(entries) * 2u + 1u) cap *= 2;
    k->keys = static_cast<uint64_t *>(calloc(cap, sizeof(uint64_t)));
    k->first = static_cast<int *>(malloc(sizeof(int) * cap));
    k->next = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(entries ? entries : 1)));
    k->mask = cap - 1;
    return k->keys && k->first && k->next ? 0 : -1;
}

static void keys_free(EdgeKeys *k)
{
    free(k->keys);
    free(k->first);
    free(k->next);
}

static uint32_t keys_slot(const EdgeKeys *k, uint64_t key)
{
    uint32_t s = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & k->mask;
    while (k->keys[s] != 0 && k->keys[s] != key) s = (s + 1) & k->mask;
    return s;
}

/* Whether the key is there; when not and `edge` is not -1, adds it with that edge. */
static int keys_find_or_add(EdgeKeys *k, uint64_t key, int edge)
{
    uint32_t s = keys_slot(k, key);
    if (k->keys[s]) return 1;
    if (edge >= 0) {
        k->keys[s] = key;
        k->first[s] = edge;
    }
    return 0;
}

static void collect_edges(void)
{
    const ScriptExit *set;
    int n = script_exits(&set);
    int most = (world.last_location + 1) * EXIT_COUNT + n;
    EdgeKeys changed = {}, known = {};
    if (keys_make(&changed, n) < 0 || keys_make(&known, most) < 0) {
        keys_free(&changed);
        keys_free(&known);
        return;
    }
    for (int i = 0; i < n; i++)
        keys_find_or_add(&changed, edge_key(set[i].from, 0, set[i].direction), i);
    for (int l = 0; l <= world.last_location; l++) {
        if (!location_defined(l)) continue;
        for (int d = 1; d <= EXIT_COUNT; d++) {
            int t = world.locations[l].initial_exits[d - 1];
            if (t == 0) continue;
            add_edge(l, t, d, keys_find_or_add(&changed, edge_key(l, 0, d), -1));
            keys_find_or_add(&known, edge_key(l, t, d), 0);
        }
    }
    for (int i = 0; i < n; i++) {
        if (set[i].target == 0 || !location_defined(set[i].from)) continue;
        if (!keys_find_or_add(&known, edge_key(set[i].from, set[i].target, set[i].direction), 0))
            add_edge(set[i].from, set[i].target, set[i].direction, 1);
    }
    keys_free(&changed);
    keys_free(&known);
    pair_edges();
}

static int referenced(int l)
{
    for (int e = 0; e < edge_count; e++)
        if (edges[e].from == l || edges[e].to == l) return 1;
    return 0;
}

void write_map(FILE *out)
{
    edge_count = 0;
    collect_edges();
    fprintf(out, "digraph adventure {\n");
    fprintf(out, "  graph [fontname=\"Helvetica\", label=");
    put_quoted(out, world.settings.title);
    fprintf(out, ", labelloc=t];\n");
    fprintf(out, "  node [shape=box, fontname=\"Helvetica\", style=rounded];\n");
    fprintf(out, "  edge [fontname=\"Helvetica\", fontsize=10, labelfontsize=10, labeldistance=2.2];\n");
    int start = world.settings.start_location;
    for (int l = 0; l <= world.last_location; l++) {
        int defined = location_defined(l);
        /* Location 0 stands for darkness: drawn only when an exit leads there. */
        if (!defined || (l == 0 && !referenced(0))) continue;
        char number[16];
        snprintf(number, sizeof number, "%d: ", l);
        fprintf(out, "  L%d [label=", l);
        const char *name = text_of(world.locations[l].name);
        size_t n = strlen(number) + strlen(name) + 1;
        char *label = static_cast<char *>(malloc(n));
        if (label) {
            snprintf(label, n, "%s%s", number, name);
            put_quoted(out, label);
            free(label);
        } else {
            put_quoted(out, number);
        }
        if (world.locations[l].attributes & 1)
            fprintf(out, ", style=\"rounded,filled\", fillcolor=\"#9a9a9a\"");
        if (l == start) fprintf(out, ", peripheries=2, penwidth=1.5");
        fprintf(out, "];\n");
    }
    for (int e = 0; e < edge_count; e++) {
        int t = edges[e].to;
        if (!location_defined(t) && !(t == 0 && location_defined(0)))
            fprintf(out,
                    "  L%d [label=\"%d: no such location\", color=red, fontcolor=red, "
                    "style=\"rounded,dashed\"];\n",
                    t, t);
    }
    if (location_defined(start)) {
        fprintf(out, "  start [shape=point, width=0.12];\n");
        fprintf(out, "  start -> L%d [label=\"start\", penwidth=1.5];\n", start);
    }
    for (int e = 0; e < edge_count; e++) {
        const MapEdge *m = &edges[e];
        if (m->pair == -2) continue;
        fprintf(out, "  L%d -> L%d [taillabel=", m->from, m->to);
        put_quoted(out, direction_name(m->direction));
        if (m->pair >= 0) {
            fprintf(out, ", dir=both, headlabel=");
            put_quoted(out, direction_name(edges[m->pair].direction));
        }
        if (m->dashed) fprintf(out, ", style=dashed");
        fprintf(out, "];\n");
    }
    fprintf(out, "}\n");
}

static void pair_edges(void)
{
    EdgeKeys lists = {};
    if (keys_make(&lists, edge_count) < 0) {
        keys_free(&lists);
        return;
    }
    int *last = static_cast<int *>(malloc(sizeof(int) * (lists.mask + 1)));
    if (!last) {
        keys_free(&lists);
        return;
    }
    for (int e = 0; e < edge_count; e++) {
        lists.next[e] = -1;
        uint64_t key = edge_key(edges[e].from, edges[e].to, edges[e].dashed);
        uint32_t s = keys_slot(&lists, key);
        if (lists.keys[s]) {
            lists.next[last[s]] = e;
        } else {
            lists.keys[s] = key;
            lists.first[s] = e;
        }
        last[s] = e;
    }
    for (int e = 0; e < edge_count; e++) {
        if (edges[e].pair != -1 || edges[e].from == edges[e].to) continue;
        uint32_t s = keys_slot(&lists, edge_key(edges[e].to, edges[e].from, edges[e].dashed));
        if (!lists.keys[s]) continue;
        int f = lists.first[s];
        while (f >= 0 && (f <= e || edges[f].pair != -1)) f = lists.next[f];
        lists.first[s] = f;
        if (f < 0) continue;
        edges[e].pair = f;
        edges[f].pair = -2;
    }
    free(last);
    keys_free(&lists);
}
