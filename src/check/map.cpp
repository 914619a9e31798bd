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

#include <cstdlib>
#include <cstring>

struct MapEdge {
    int from, to;
    int direction;
    int dashed;
    int pair;                           /* the opposite edge drawn with it, -1 none, -2 drawn */
};

static MapEdge *edges;
static int edge_count, edge_cap;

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

/* A text of the adventure (code page 437) as a quoted DOT string in UTF-8. */
static void put_quoted(FILE *out, const char *text)
{
    fputc('"', out);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; p++) {
        unsigned ch = cp437_char_of(*p);
        if (ch == '"' || ch == '\\') fputc('\\', out);
        char bytes[4];
        fwrite(bytes, 1, static_cast<size_t>(utf8_encode(ch < 32 ? ' ' : ch, bytes)), out);
    }
    fputc('"', out);
}

static int changed_by_script(int from, int direction, const ScriptExit *set, int n)
{
    for (int i = 0; i < n; i++)
        if (set[i].from == from && set[i].direction == direction) return 1;
    return 0;
}

static void collect_edges(void)
{
    const ScriptExit *set;
    int n = script_exits(&set);
    for (int l = 0; l <= world.last_location; l++) {
        if (!location_defined(l)) continue;
        for (int d = 1; d <= EXIT_COUNT; d++) {
            int t = world.locations[l].initial_exits[d - 1];
            if (t != 0) add_edge(l, t, d, changed_by_script(l, d, set, n));
        }
    }
    for (int i = 0; i < n; i++) {
        if (set[i].target == 0 || !location_defined(set[i].from)) continue;
        int known = 0;
        for (int e = 0; e < edge_count; e++)
            if (edges[e].from == set[i].from && edges[e].direction == set[i].direction
                && edges[e].to == set[i].target)
                known = 1;
        if (!known) add_edge(set[i].from, set[i].target, set[i].direction, 1);
    }
    for (int e = 0; e < edge_count; e++) {
        if (edges[e].pair != -1) continue;
        for (int f = e + 1; f < edge_count; f++) {
            if (edges[f].pair != -1 || edges[f].from != edges[e].to || edges[f].to != edges[e].from
                || edges[f].dashed != edges[e].dashed || edges[e].from == edges[e].to)
                continue;
            edges[e].pair = f;
            edges[f].pair = -2;
            break;
        }
    }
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
            fprintf(out, "  L%d [label=\"%d: no such location\", color=red, fontcolor=red, "
                         "style=\"rounded,dashed\"];\n", t, t);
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
