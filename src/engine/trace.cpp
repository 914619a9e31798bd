/*
** The walk trace: each step the runner takes while a tool has asked for it, kept
** as fixed records for the tool to look at and, when the tool gives a file, written
** there in words as it is taken.  Steps beyond the records' room are counted, so a
** tool can say how many it leaves out; the written lines have no such bound.
** Source lines, file names and words are written as UTF-8 with the bytes a
** terminal would act on escaped, since a person reads the trace.
*/
#include "engine/engine.h"

#include "base/printable.h"

#include <cstdlib>
#include <cstring>

WalkTrace walk_trace;
FILE *walk_trace_out = nullptr;

struct Place {
    const char *file;
    int line;
    const char *text;
};

/* One table per list, grown to the highest index placed. */
struct PlaceTable {
    Place *rows;
    int count;
};

static PlaceTable event_places, action_places;

int walk_trace_place(char list, int index, const char *file, int line, const char *text)
{
    PlaceTable *t = list == 'e' ? &event_places : &action_places;
    if (index < 0) return -1;
    if (index >= t->count) {
        int count = index + 1 > 2 * t->count ? index + 1 : 2 * t->count;
        Place *rows = static_cast<Place *>(realloc(t->rows, sizeof(Place) * count));
        if (!rows) return -1;
        memset(rows + t->count, 0, sizeof(Place) * (count - t->count));
        t->rows = rows;
        t->count = count;
    }
    t->rows[index] = Place{file, line, text};
    return 0;
}

int walk_trace_where(char list, int index, const char **file, int *line, const char **text)
{
    const PlaceTable *t = list == 'e' ? &event_places : &action_places;
    if (index < 0 || index >= t->count || !t->rows[index].file) return -1;
    *file = t->rows[index].file;
    *line = t->rows[index].line;
    *text = t->rows[index].text;
    return 0;
}

void walk_trace_release(void)
{
    free(event_places.rows);
    free(action_places.rows);
    event_places = PlaceTable{nullptr, 0};
    action_places = PlaceTable{nullptr, 0};
}

void walk_trace_reset(void)
{
    walk_trace.count = 0;
    walk_trace.dropped = 0;
}

/* The first word the table gives this number, or null. */
static const char *word_for(const WordTable *table, int value, char *out)
{
    for (int i = 0; i < table->count; i++) {
        if (table->rows[i].value != value) continue;
        memcpy(out, table->rows[i].name, 8);
        out[8] = '\0';
        return out;
    }
    return nullptr;
}

static void write_word(FILE *out, const char *what, const WordTable *table, int value)
{
    char name[9];
    const char *w = word_for(table, value, name);
    fprintf(out, "%s %d", what, value);
    if (!w) return;
    char shown[4 * sizeof name + 1];
    printable_world_text(w, static_cast<int>(strlen(w)), shown, sizeof shown);
    fprintf(out, " (%s)", shown);
}

/* Source bytes for a person: at most a source line's worth. */
static void write_source(FILE *out, const char *text, size_t len)
{
    enum { SHOWN_MAX = 1024 };
    char shown[4 * SHOWN_MAX + 1];
    if (len > SHOWN_MAX) len = SHOWN_MAX;
    printable_source_text(text, static_cast<int>(len), shown, sizeof shown);
    fputs(shown, out);
}

/* The line's place and its text, without the blanks it ends in. */
static void write_line(FILE *out, char list, int index)
{
    const PlaceTable *t = list == 'e' ? &event_places : &action_places;
    const Place *p = index < t->count ? &t->rows[index] : nullptr;
    if (!p || !p->file) {
        fprintf(out, "  %s line %d: ", list == 'e' ? "events" : "actions", index + 1);
        return;
    }
    size_t len = p->text ? strlen(p->text) : 0;
    while (len > 0
           && (p->text[len - 1] == ' ' || p->text[len - 1] == '\t' || p->text[len - 1] == '\r'
               || p->text[len - 1] == '\n'))
        len--;
    fputs("  ", out);
    write_source(out, p->file, strlen(p->file));
    fprintf(out, ":%d: ", p->line);
    if (p->text) write_source(out, p->text, len);
    fputs(" -- ", out);
}

static const char *builtin_result(int r)
{
    switch (r) {
    case CMD_DONE: return "not a built-in command in this form";
    case CMD_HANDLED: return "carried it out";
    case CMD_SAVE: return "save";
    case CMD_LOAD: return "load";
    case CMD_CONFIRM_QUIT: return "the quit question";
    default: return "carried it out";
    }
}

void walk_trace_write_step(FILE *out, const WalkStep *s)
{
    switch (s->kind) {
    case STEP_WALK:
        if (s->list == 'e') {
            fputs(s->result ? "events, start of the game:\n" : "events:\n", out);
        } else {
            fputs("actions for ", out);
            write_word(out, "verb", &world.verbs, s->a);
            fputs(", ", out);
            write_word(out, "noun", &world.nouns, s->b);
            fputs(":\n", out);
        }
        break;
    case STEP_CONDITION:
        write_line(out, s->list, s->index);
        fputs(s->result > 0   ? "held\n"
              : s->result < 0 ? "did not hold, though its words were the command's\n"
                              : "did not hold\n",
              out);
        break;
    case STEP_ACTION:
        write_line(out, s->list, s->index);
        fputs(s->result < 0                ? "ran: quit"
              : s->result == LINE_HALT     ? "ran: halt"
              : s->result == LINE_CONTINUE ? "ran: continue"
              : s->result == LINE_BREAK    ? "ran: break"
                                           : "ran",
              out);
        if (s->did[0]) fprintf(out, " (%s)", s->did);
        fputc('\n', out);
        break;
    case STEP_BUILTIN:
        fputs("  built-in command, ", out);
        write_word(out, "verb", &world.verbs, s->a);
        fprintf(out, ": %s\n", builtin_result(s->result));
        break;
    case STEP_UNDERSTOOD: fprintf(out, "  nothing took the command: system message %d\n", s->a); break;
    default: break;
    }
}

/* Appends to the step's words, cutting what does not fit. */
static void add_did(WalkStep *s, const char *text)
{
    size_t used = strlen(s->did);
    if (used + 3 >= sizeof s->did) return;
    snprintf(s->did + used, sizeof s->did - used, "%s%s", used ? ", " : "", text);
}

/* What the action line just run left behind: the variables it set, the places
   of the objects it moved, where the player is, the texts it showed. */
static void describe_did(WalkStep *s)
{
    const ScriptList *list = s->list == 'e' ? &world.events : &world.actions;
    if (s->index < 0 || s->index >= list->count) return;
    const ScriptLine *line = &list->rows[s->index];
    char part[64];
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        int a = line->arg1[i], b = line->arg2[i];
        part[0] = '\0';
        switch (line->op[i]) {
        case ACT_SET:
        case ACT_ADD:
        case ACT_SUB:
        case ACT_MCHOICHE:
        case ACT_BCHOICHE:
            if (a >= 0 && a < world.vars.count) {
                char name[9], shown[4 * 9 + 1];
                memcpy(name, world.vars.rows[a].name, 8);
                name[8] = '\0';
                printable_world_text(name, static_cast<int>(strlen(name)), shown, sizeof shown);
                snprintf(part, sizeof part, "%s=%d", shown, world.vars.rows[a].value);
            }
            break;
        case ACT_CREATE:
        case ACT_DESTROY:
        case ACT_GET:
        case ACT_WEAR:
        case ACT_PUT:
        case ACT_SWAP:
            for (int k = 0; k < 2; k++) {
                int o = k == 0 ? a : line->op[i] == ACT_SWAP ? b : -1;
                if (!is_object(o)) continue;
                int place = effective_place(o);
                char where[16];
                if (place == CARRIED)
                    snprintf(where, sizeof where, "carried");
                else if (place == WORN)
                    snprintf(where, sizeof where, "worn");
                else if (place == NOWHERE)
                    snprintf(where, sizeof where, "nowhere");
                else
                    snprintf(where, sizeof where, "at %d", place);
                snprintf(part, sizeof part, "object %d %s", o, where);
                add_did(s, part);
            }
            part[0] = '\0';
            break;
        case ACT_GO: snprintf(part, sizeof part, "player at %d", world.current_location); break;
        case ACT_MESSAGE: snprintf(part, sizeof part, "message %d", a); break;
        case ACT_SYSMSG: snprintf(part, sizeof part, "system message %d", a); break;
        case ACT_SHOW: snprintf(part, sizeof part, "show %d", a); break;
        default: break;
        }
        if (part[0]) add_did(s, part);
    }
}

void walk_trace_step(char kind, char list, int index, int result, int a, int b)
{
    WalkStep step{kind, list, index, result, a, b, ""};
    if (kind == STEP_ACTION) describe_did(&step);
    if (walk_trace_out) walk_trace_write_step(walk_trace_out, &step);
    if (walk_trace.count >= WALK_TRACE_STEPS) {
        walk_trace.dropped++;
        return;
    }
    walk_trace.steps[walk_trace.count++] = step;
}
