/*
** Completion and the outline.  A script line is offered the keywords of its kind
** (conditions after if, or, and, while; actions otherwise), the openers at its
** start, and the adventure's verbs, nouns and variables; a line starting with '['
** the section headers; a [System] line its keys.  The outline lists the headers
** of locations, objects and messages with their names.
*/
#include "lang/internal.h"

#include "check/check.h"
#include "compiler/compiler.h"

#include <cstdio>
#include <cstring>

// Fills two kinds of list for an editor, in arrays the caller owns: what may follow the cursor,
// and the headers of one file. Completion finds the section of the line and the word being typed,
// then passes each candidate through one filter that drops mismatches and repeats. Both lists go
// on counting past the caller's maximum, so the result can be larger than the number of entries
// written. Sections, words and names come from the trace and world of the loaded analysis. The
// first four openers must stay those that introduce a condition, because completion tests them by
// position.
static const char *const openers[] = {"if",    "and", "or",     "while",  "then", "do",
                                      "begin", "end", "fbegin", "sbegin", nullptr};
static const char *const system_keys[] = {
    "Title=",     "StartLocation=", "MaxItems=", "Boolean=", "Prompt=",  "ShowExits=",
    "ImagePath=", "StatusLine=",    "BgColor=",  "FgColor=", "CharSet=", nullptr};

// One list being built. The first min(count, max) entries of out are filled; prefix points into
// the caller's line and is not copied.
struct Items {
    LangItem *out;
    int max;
    int count;
    const char *prefix; /* what the cursor's word holds so far */
};

static int starts_nocase(const char *word, const char *prefix)
{
    size_t n = strlen(prefix);
    return compare_nocase_n(word, prefix, static_cast<int>(n)) == 0;
}

// Adds a candidate unless its label is empty, fails the prefix, or is already stored with the same
// kind. The same label under two kinds, a verb and a noun say, is kept twice.
static void offer(Items *items, char kind, const char *label, const char *detail)
{
    if (!label[0] || !starts_nocase(label, items->prefix)) return;
    // Count may have run past the array, so the search needs the second bound as well.
    for (int i = 0; i < items->count && i < items->max; i++)
        if (items->out[i].kind == kind && strcmp(items->out[i].label, label) == 0) return;
    if (items->count < items->max) {
        LangItem *it = &items->out[items->count];
        it->kind = kind;
        snprintf(it->label, sizeof it->label, "%s", label);
        snprintf(it->detail, sizeof it->detail, "%s", detail);
    }
    // Counted even when nothing was stored: with max 2 and three matches, out holds two items and
    // count ends at 3.
    items->count++;
}

// Offers the rows of a table from the given one on. A variable is numbered by its row, other words
// by their value, so synonyms appear as separate items with the same number. Labels are converted
// before the prefix test, which therefore compares UTF-8 with what was typed.
static void offer_words(Items *items, const WordTable *table, char kind, const char *what, int from)
{
    for (int i = from; i < table->count; i++) {
        char word[9];
        // A name of eight bytes may fill its field with no NUL, so the length is capped and the
        // copy terminated here.
        size_t n = strnlen(table->rows[i].name, 8);
        memcpy(word, table->rows[i].name, n);
        word[n] = '\0';
        char label[LANG_LABEL], detail[LANG_LABEL];
        text_to_utf8(word, label, sizeof label);
        if (kind == ITEM_VARIABLE)
            snprintf(detail, sizeof detail, "%s %d", what, i);
        else
            snprintf(detail, sizeof detail, "%s %d", what, table->rows[i].value);
        offer(items, kind, label, detail);
    }
}

/* The section of a line: the reader's own for a line it traced, else that of the
   nearest traced line above it in the file. */
static char section_of(int file, int line)
{
    char section = 0;
    int best = 0;
    for (int i = 0; i < compile_trace.line_count; i++) {
        const TraceLine *l = &compile_trace.lines[i];
        // Keeps the highest line number not beyond the one asked for, whatever the order of the
        // trace; among entries with equal numbers the later one wins.
        if (l->file != file || l->number > line || l->number < best) continue;
        best = l->number;
        section = l->section;
        /* A header line is traced with the section before it. */
        const char *raw = trace_text(l->raw);
        if (l->number < line && raw[0] == '[') {
            for (int h = 0; section_header(h); h++)
                if (compare_nocase_n(raw, section_header(h), static_cast<int>(strlen(section_header(h))))
                    == 0)
                    section = "sydiilomvnfea"[h];
        }
    }
    return section;
}

int lang_complete(int file, int line, const char *before, LangItem *out, int max)
{
    const char *start = before + strspn(before, " \t");
    // Start skips the indentation and word backs up to the last blank, so for "  if ta" start is
    // "if ta" and word is "ta". After a trailing blank the word is empty.
    const char *word = before + strlen(before);
    while (word > start && word[-1] != ' ' && word[-1] != '\t') word--;
    Items items = {out, max, 0, word};
    if (start[0] == '[') {
        // The prefix is everything from the bracket on, so a blank typed within a header does not
        // cut it short.
        items.prefix = start;
        for (int h = 0; section_header(h); h++)
            offer(&items, ITEM_SECTION, section_header(h), "section");
        return items.count;
    }
    // A negative file means the place is unknown; it is treated as a script line.
    char section = file >= 0 ? section_of(file, line) : 'a';
    if (section == 's') {
        // Keys are offered only while the first word is being typed; after a blank the list is
        // empty.
        if (word == start)
            for (int k = 0; system_keys[k]; k++) offer(&items, ITEM_KEYWORD, system_keys[k], "setting");
        return items.count;
    }
    if (section != 'e' && section != 'a') return 0;
    int condition = 0;
    // The opener must be followed by a space: "if ta" is a condition, but a bare "if" is still a
    // word being typed and gets openers and actions.
    for (int o = 0; o < 4; o++) {
        size_t n = strlen(openers[o]);
        if (compare_nocase_n(start, openers[o], static_cast<int>(n)) == 0 && start[n] == ' ')
            condition = 1;
    }
    if (word == start)
        for (int o = 0; openers[o]; o++) offer(&items, ITEM_KEYWORD, openers[o], "line opener");
    for (int k = 0; script_keyword(condition, k); k++)
        offer(&items, ITEM_KEYWORD, script_keyword(condition, k), condition ? "condition" : "action");
    if (condition) {
        offer_words(&items, &world.verbs, ITEM_VERB, "verb", 0);
        offer_words(&items, &world.nouns, ITEM_NOUN, "noun", 0);
    }
    // Row 0 of the variables is left out.
    offer_words(&items, &world.vars, ITEM_VARIABLE, "variable", 1);
    return items.count;
}

int lang_outline(int file, LangSymbol *out, int max)
{
    int found = 0;
    for (int i = 0; i < use_count(); i++) {
        const Use *u = use_entry(i);
        // Mere references and lines of other files are passed over; below, so are other kinds and
        // numbers with no defined record, before a name is read.
        if (!u->declares || compile_trace.lines[u->line].file != file) continue;
        const char *name = nullptr;
        if (u->kind == REF_LOCATION && location_defined(u->number))
            name = text_of(world.locations[u->number].name);
        else if (u->kind == REF_OBJECT && object_defined(u->number))
            name = text_of(world.objects[u->number].name);
        else if (u->kind == REF_MESSAGE && message_defined(u->number))
            name = text_of(world.messages[u->number]);
        else
            continue;
        if (found < max) {
            LangSymbol *s = &out[found];
            s->kind = u->kind;
            s->number = u->number;
            char text[LANG_LABEL];
            text_to_utf8(name, text, sizeof text - 8);
            snprintf(s->name, sizeof s->name, "%d %.48s", u->number, text);
            spot_of(u->line, 1, 0, &s->spot);
            const char *raw = trace_text(compile_trace.lines[u->line].raw);
            // The columns are 1-based, so length + 1 is the one just past the text: a line of 12
            // ASCII bytes gives column 13 and character 12, and the symbol spans the whole line.
            s->spot.end = column_to_character(u->line, static_cast<int>(strlen(raw)) + 1);
        }
        found++;
    }
    return found;
}
