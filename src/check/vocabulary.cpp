/*
** Checks of the vocabulary and of what is declared: a word declared twice with
** different numbers (the first one wins, so the second is never found), a
** variable declared twice, and verbs, nouns, messages and objects that nothing
** uses (notes only: they do no harm, but often mean a forgotten line).
*/
#include "check/check.h"
#include "check/suggest.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* The built-in commands' verb numbers: the ten directions, inventory, look,
   examine, get, drop, wear, remove, the reply verb, save, load and quit. */
static int built_in_verb(int n) { return (n >= 1 && n <= 18) || (n >= 21 && n <= 23); }

static void word_of(const WordRec *w, char out[9])
{
    size_t n = strnlen(w->name, 8);
    memcpy(out, w->name, n);
    out[n] = '\0';
}

static WordTable *table_of(char section)
{
    return section == 'v' ? &world.verbs : section == 'n' ? &world.nouns : &world.vars;
}

/* Each entry whose word an earlier entry already has with another number (any
   earlier entry, for variables): the lookups find the earlier one. */
static void check_twice(char section, const WordRec *words, int count, const char *kind)
{
    WordTable *table = table_of(section);
    for (int i = 1; i < count; i++) {
        char name[9];
        word_of(&words[i], name);
        if (!name[0]) continue;
        int j = word_entry(table, name);
        if (section == 'f' && j == 0) {
            /* The placeholder entry 0 is no declaration: the first after it counts. */
            for (j = 1; j < i && compare_nocase_n(words[j].name, words[i].name, 8) != 0; j++) {
            }
        }
        if (j < 0 || j >= i) continue;
        if (section != 'f' && words[j].value == words[i].value) continue;
        const TraceField *here = declaration_field(section, i);
        const TraceField *first = declaration_field(section, j);
        if (!here) continue;
        char where[300] = "an earlier line";
        if (first)
            snprintf(where, sizeof where, "%s:%d", shown_bytes(file_of_line(first->line), -1),
                     compile_trace.lines[first->line].number);
        if (section == 'f')
            check_report(here->line, here->column, SEV_WARNING,
                         "variable '%s' is declared again (first at %s); this one is never found",
                         shown_world(name, -1), where);
        else
            check_report(here->line, here->column, SEV_WARNING,
                         "'%s' is %s %d at %s; as %s %d here it is never found", shown_world(name, -1),
                         kind, words[j].value, where, kind, words[i].value);
    }
}
static void unused_words(char section, const WordRec *words, int count, const char *kind)
{
    /* Each number once, at its first entry. */
    unsigned char *seen = static_cast<unsigned char *>(calloc(65536, 1));
    if (!seen) return;
    for (int i = 0; i < count; i++) {
        int n = words[i].value;
        unsigned char *mark = &seen[static_cast<uint16_t>(static_cast<int16_t>(n))];
        if (*mark) continue;
        *mark = 1;
        int used = section == 'v' ? built_in_verb(n) || verb_tested(n) : noun_used(n);
        if (used) continue;
        const TraceField *f = record_field(section, n);
        char name[9];
        word_of(&words[i], name);
        if (f)
            check_report(f->line, f->column, SEV_NOTE, "%s %d ('%s') is never used: %s", kind, n,
                         shown_world(name, -1),
                         section == 'v' ? "no script tests it and it is no built-in command"
                                        : "no script tests it and no object is named by it");
    }
    free(seen);
}

static void unused_messages(void)
{
    for (int m = 1; m <= world.last_message; m++) {
        if (!message_defined(m) || message_shown(m)) continue;
        const TraceField *f = record_field('m', m);
        if (f) check_report(f->line, f->column, SEV_NOTE, "message %d is never shown by a script", m);
    }
}

static void unused_objects(void)
{
    for (int o = 1; o <= world.last_object; o++) {
        if (!object_defined(o) || world.objects[o].initial_place != NOWHERE) continue;
        if (object_moved(o)) continue;
        const TraceField *f = record_field('o', o);
        if (f)
            check_report(f->line, f->column, SEV_NOTE,
                         "object %d (%s) starts nowhere and no script brings it into play", o,
                         shown_world(text_of(world.objects[o].name), -1));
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
        const char *shown = shown_source(f->line, word, -1);
        int later = word_entry(&world.nouns, word);
        if (later >= 0) {
            const TraceField *decl = declaration_field('n', later);
            check_report(f->line, f->column, SEV_WARNING,
                         "noun '%s' is used before its declaration at %s:%d, so object %d has no noun",
                         shown, decl ? shown_bytes(file_of_line(decl->line), -1) : "?",
                         decl ? compile_trace.lines[decl->line].number : 0, f->number);
            continue;
        }
        const char *hint = suggest_from(SUGGEST_NOUNS, word);
        if (hint)
            check_report(f->line, f->column, SEV_WARNING,
                         "unknown noun '%s', so object %d has no noun; did you mean '%s'?", shown,
                         f->number, shown_world(hint, -1));
        else
            check_report(f->line, f->column, SEV_WARNING, "unknown noun '%s', so object %d has no noun",
                         shown, f->number);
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
