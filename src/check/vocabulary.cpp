/*
** Checks of the vocabulary and of what is declared: a word declared twice with
** different numbers (the first one wins, so the second is never found), a
** variable declared twice, and verbs, nouns, messages and objects that nothing
** uses (notes only: they do no harm, but often mean a forgotten line).
*/
#include "check/check.h"
#include "check/suggest.h"

#include <cstdio>
#include <cstring>

/* The built-in commands' verb numbers: the ten directions, inventory, look,
   examine, get, drop, wear, remove, the reply verb, save, load and quit. */
static int built_in_verb(int n)
{
    return (n >= 1 && n <= 18) || (n >= 21 && n <= 23);
}

static const TraceField *word_field(char section, int entry)
{
    char kind = section == 'f' ? FIELD_VAR : FIELD_WORD;
    for (int i = 0; i < compile_trace.field_count; i++) {
        const TraceField *f = &compile_trace.fields[i];
        if (f->kind == kind && f->index == entry && compile_trace.lines[f->line].section == section)
            return f;
    }
    return nullptr;
}

static const TraceField *record_field(char section, int n)
{
    for (int i = compile_trace.field_count - 1; i >= 0; i--) {
        const TraceField *f = &compile_trace.fields[i];
        if (f->kind == FIELD_RECORD && f->number == n && compile_trace.lines[f->line].section == section)
            return f;
    }
    return nullptr;
}

static void word_of(const WordRec *w, char out[9])
{
    size_t n = strnlen(w->name, 8);
    memcpy(out, w->name, n);
    out[n] = '\0';
}

static void check_twice(char section, const WordRec *words, int count, const char *kind)
{
    for (int i = 1; i < count; i++) {
        char name[9];
        word_of(&words[i], name);
        if (!name[0] || (section == 'f' && i == 0)) continue;
        for (int j = section == 'f' ? 1 : 0; j < i; j++) {
            if (compare_nocase_n(words[j].name, words[i].name, 8) != 0) continue;
            if (section != 'f' && words[j].value == words[i].value) break;
            const TraceField *here = word_field(section, i);
            const TraceField *first = word_field(section, j);
            if (!here) break;
            char where[300] = "an earlier line";
            if (first)
                snprintf(where, sizeof where, "%s:%d", file_of_line(first->line),
                         compile_trace.lines[first->line].number);
            if (section == 'f')
                check_report(here->line, here->column, SEV_WARNING,
                             "variable '%s' is declared again (first at %s); this one is never found",
                             name, where);
            else
                check_report(here->line, here->column, SEV_WARNING,
                             "'%s' is %s %d at %s; as %s %d here it is never found", name, kind,
                             words[j].value, where, kind, words[i].value);
            break;
        }
    }
}

/* Whether a slot of any script line with one of the letters has operand n. */
static int used_by_scripts(int condition, const char *letters, int n)
{
    for (int list = 0; list < 2; list++) {
        const ScriptLine *lines = list == 0 ? world.events.rows : world.actions.rows;
        int count = list == 0 ? world.events.count : world.actions.count;
        for (int i = 0; i < count; i++) {
            if ((lines[i].kind != KIND_DO) != condition) continue;
            for (int s = 0; s < SCRIPT_SLOTS; s++) {
                int op = lines[i].op[s] < 0 ? -lines[i].op[s] : lines[i].op[s];
                if (op == ' ' || !strchr(letters, op)) continue;
                if (lines[i].arg1[s] == n) return 1;
                if (!condition && op == ACT_SWAP && lines[i].arg2[s] == n) return 1;
            }
        }
    }
    return 0;
}

static void unused_words(char section, const WordRec *words, int count, const char *kind)
{
    for (int i = 0; i < count; i++) {
        int n = words[i].value;
        int first = 1;
        for (int j = 0; j < i; j++)
            if (words[j].value == n) first = 0;
        if (!first) continue;
        int used;
        if (section == 'v') {
            used = built_in_verb(n) || used_by_scripts(1, "v", n);
        } else {
            used = used_by_scripts(1, "n23y", n);
            for (int o = 1; o <= world.last_object && !used; o++)
                if (object_defined(o) && world.objects[o].noun == n) used = 1;
        }
        if (used) continue;
        const TraceField *f = record_field(section, n);
        char name[9];
        word_of(&words[i], name);
        if (f)
            check_report(f->line, f->column, SEV_NOTE, "%s %d ('%s') is never used: %s", kind, n, name,
                         section == 'v' ? "no script tests it and it is no built-in command"
                                        : "no script tests it and no object is named by it");
    }
}

static void unused_messages(void)
{
    for (int m = 1; m <= world.last_message; m++) {
        if (!message_defined(m) || used_by_scripts(0, "m", m)) continue;
        const TraceField *f = record_field('m', m);
        if (f) check_report(f->line, f->column, SEV_NOTE, "message %d is never shown by a script", m);
    }
}

static void unused_objects(void)
{
    for (int o = 1; o <= world.last_object; o++) {
        if (!object_defined(o) || world.objects[o].initial_place != NOWHERE) continue;
        if (used_by_scripts(0, "cgwps", o)) continue;
        const TraceField *f = record_field('o', o);
        if (f)
            check_report(f->line, f->column, SEV_NOTE,
                         "object %d (%s) starts nowhere and no script brings it into play", o,
                         text_of(world.objects[o].name));
    }
}

/* An object header's noun word that named no noun when the line was read. */
static void object_nouns(void)
{
    for (int i = 0; i < compile_trace.field_count; i++) {
        const TraceField *f = &compile_trace.fields[i];
        if (f->kind != FIELD_NOUN || !object_defined(f->number) || world.objects[f->number].noun != 0)
            continue;
        const TraceLine *l = &compile_trace.lines[f->line];
        char word[64];
        int n = f->length < 63 ? f->length : 63;
        memcpy(word, trace_text(l->handed) + f->column - 1, static_cast<size_t>(n));
        word[n] = '\0';
        if (!word[0] || (word[0] >= '0' && word[0] <= '9')) continue;
        int later = -1;
        for (int e = 0; e < world.nouns.count && later < 0; e++)
            if (compare_nocase_n(world.nouns.rows[e].name, word, 8) == 0) later = e;
        if (later >= 0) {
            const TraceField *decl = word_field('n', later);
            check_report(f->line, f->column, SEV_WARNING,
                         "noun '%s' is used before its declaration at %s:%d, so object %d has no noun",
                         word, decl ? file_of_line(decl->line) : "?",
                         decl ? compile_trace.lines[decl->line].number : 0, f->number);
            continue;
        }
        Suggestion s;
        suggest_start(&s, word);
        suggest_table(&s, world.nouns.rows, world.nouns.count);
        if (suggest_result(&s))
            check_report(f->line, f->column, SEV_WARNING,
                         "unknown noun '%s', so object %d has no noun; did you mean '%s'?", word,
                         f->number, suggest_result(&s));
        else
            check_report(f->line, f->column, SEV_WARNING, "unknown noun '%s', so object %d has no noun",
                         word, f->number);
    }
}

void check_vocabulary(void)
{
    object_nouns();
    check_twice('v', world.verbs.rows, world.verbs.count, "verb");
    check_twice('n', world.nouns.rows, world.nouns.count, "noun");
    check_twice('f', world.vars.rows, world.vars.count, "variable");
    unused_words('v', world.verbs.rows, world.verbs.count, "verb");
    unused_words('n', world.nouns.rows, world.nouns.count, "noun");
    unused_messages();
    unused_objects();
}
