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
    while (len > 0 && (p->text[len - 1] == ' ' || p->text[len - 1] == '\t'
                       || p->text[len - 1] == '\r' || p->text[len - 1] == '\n'))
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
        fputs(s->result > 0 ? "held\n"
              : s->result < 0 ? "did not hold, though its words were the command's\n"
                              : "did not hold\n", out);
        break;
    case STEP_ACTION:
        write_line(out, s->list, s->index);
        fputs(s->result < 0 ? "ran: quit\n"
              : s->result == LINE_HALT ? "ran: halt\n"
              : s->result == LINE_CONTINUE ? "ran: continue\n"
              : s->result == LINE_BREAK ? "ran: break\n" : "ran\n", out);
        break;
    case STEP_BUILTIN:
        fputs("  built-in command, ", out);
        write_word(out, "verb", &world.verbs, s->a);
        fprintf(out, ": %s\n", builtin_result(s->result));
        break;
    case STEP_UNDERSTOOD:
        fprintf(out, "  nothing took the command: system message %d\n", s->a);
        break;
    default:
        break;
    }
}

void walk_trace_step(char kind, char list, int index, int result, int a, int b)
{
    WalkStep step{kind, list, index, result, a, b};
    if (walk_trace_out) walk_trace_write_step(walk_trace_out, &step);
    if (walk_trace.count >= WALK_TRACE_STEPS) {
        walk_trace.dropped++;
        return;
    }
    walk_trace.steps[walk_trace.count++] = step;
}
