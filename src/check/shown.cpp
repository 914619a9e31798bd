/*
** Checks of what the player is shown and can type: system messages the game
** shows by itself that the adventure lacks (it then shows nothing), text lines of
** [Messages] without their header (joined to whatever text came before), values
** of [System] cut to their field, and vocabulary words no player can type.
*/
#include "check/check.h"

#include "base/cp437.h"
#include "base/printable.h"
#include "base/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* The system messages the game shows by itself as the whole answer to a
   command, with what makes each one needed: a verb number the player can type
   (0: any verb), and for 7 an object without examine text. */
enum { NEEDS_VERB, NEEDS_EXAMINE_TEXT };

struct ShownSysmsg {
    int number;
    const char *role;
    int need;
    int verbs[4]; /* any of these verb numbers; {0} any verb at all */
};

static const ShownSysmsg shown_sysmsgs[] = {
    {1, "a command not understood", NEEDS_VERB, {0}},
    {2, "the object named is not here", NEEDS_VERB, {13, 14, 15}},
    {3, "the object does not allow that", NEEDS_VERB, {14, 15, 16, 17}},
    {4, "carrying too much", NEEDS_VERB, {14}},
    {5, "no exit that way", NEEDS_VERB, {1, 2, 3, 4}},
    {5, "no exit that way", NEEDS_VERB, {5, 6, 7, 8}},
    {5, "no exit that way", NEEDS_VERB, {9, 10}},
    {7, "examining an object without examine text", NEEDS_EXAMINE_TEXT, {13}},
    {8, "words understood that no entry allows", NEEDS_VERB, {0}},
    {9, "the answer to verb 18", NEEDS_VERB, {18}},
    {10, "done", NEEDS_VERB, {1, 2, 3, 4}},
    {10, "done", NEEDS_VERB, {5, 6, 7, 8}},
    {10, "done", NEEDS_VERB, {9, 10, 14, 15}},
    {10, "done", NEEDS_VERB, {16, 17}},
    {21, "the slot question of saving", NEEDS_VERB, {21}},
    {22, "the slot question of loading", NEEDS_VERB, {22}},
    {29, "a saved game that cannot be written or read", NEEDS_VERB, {21, 22}},
};

static int any_verb_of(const int *verbs)
{
    if (verbs[0] == 0) return world.verbs.count > 0;
    for (int i = 0; i < 4 && verbs[i]; i++)
        if (verb_number_declared(verbs[i])) return 1;
    return 0;
}

static int needed(const ShownSysmsg *s)
{
    switch (s->need) {
    case NEEDS_VERB: return any_verb_of(s->verbs);
    case NEEDS_EXAMINE_TEXT:
        if (!any_verb_of(s->verbs)) return 0;
        for (int o = 1; o <= world.last_object; o++)
            if (object_defined(o) && !world.objects[o].examine) return 1;
        return 0;
    default: return 0;
    }
}

/* The prefixes and endings of the lists (11, 12, 13, 14, 19) are left out: without
   them the list is still shown. */
static void missing_sysmsgs(void)
{
    char list[1200] = "";
    size_t used = 0;
    int last = 0;
    for (const ShownSysmsg &s : shown_sysmsgs) {
        if (s.number == last || sysmsg_defined(s.number) || !needed(&s)) continue;
        last = s.number;
        int n =
            snprintf(list + used, sizeof list - used, "%s%d (%s)", used ? ", " : "", s.number, s.role);
        if (n > 0 && static_cast<size_t>(n) < sizeof list - used) used += static_cast<size_t>(n);
    }
    if (!used) return;
    int line = -1;
    for (int y = 1; y < SYSMSG_COUNT && line < 0; y++) line = record_line('y', y);
    check_report(line, 1, SEV_NOTE,
                 "the game shows these system messages by itself and the adventure has no text for "
                 "them, so it shows nothing there: %s",
                 list);
}

static int ends_sentence(const char *text)
{
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') n--;
    return n > 0 && strchr(".!?\"", text[n - 1]) != nullptr;
}

/* Text lines of [Messages] without a '#n,' header: after a header that stored no
   text (or before any) such a line is joined to the last text stored anywhere;
   after a message that ends a sentence, one that starts like a sentence was most
   likely meant as a message of its own. */
static void message_lines(void)
{
    const CompileTrace *t = &compile_trace;
    unsigned char *told =
        static_cast<unsigned char *>(calloc(static_cast<size_t>(t->line_count) + 1, 1));
    if (!told) return;
    for (int i = 0; i < t->message_count; i++)
        if (t->messages[i].line >= 0 && t->messages[i].line < t->line_count)
            told[t->messages[i].line] = 1;
    int message = 0, previous = -1, field = 0;
    for (int i = 0; i < t->line_count; i++) {
        const TraceLine *l = &t->lines[i];
        while (field < t->field_count && t->fields[field].line < i) field++;
        if (l->section != 'm' || l->handed < 0) {
            if (l->handed >= 0 || l->section != 'm') message = 0;
            continue;
        }
        const char *text = trace_text(l->handed);
        if (text[0] == '@') {
            message = 0;
            continue;
        }
        if (text[0] == '#') {
            int accepted = field < t->field_count && t->fields[field].line == i
                           && t->fields[field].kind == FIELD_RECORD && !told[i];
            message = accepted ? t->fields[field].number : 0;
            previous = i;
            continue;
        }
        if (!message) {
            check_report(i, 1, SEV_WARNING,
                         "text line without a '#n,' header in [Messages] and no message above it: it is "
                         "joined to the text stored last, whatever that belongs to");
        } else {
            const char *before = trace_text(t->lines[previous].handed);
            unsigned char first = static_cast<unsigned char>(text[strspn(text, " ")]);
            if (ends_sentence(before) && first >= 'A' && first <= 'Z')
                check_report(i, 1, SEV_NOTE,
                             "this line has no '#n,' header, so it is joined to message %d; give it a "
                             "header if it is a message of its own",
                             message);
        }
        previous = i;
    }
    free(told);
}

/* Values of [System] longer than the field that keeps them. */
static void cut_settings(void)
{
    static const struct {
        int key;
        const char *name;
        int kept;
    } fields[] = {
        {SYS_TITLE, "Title=", 63},
        {SYS_PROMPT, "Prompt=", 15},
        {SYS_IMAGEPATH, "ImagePath=", 31},
        {SYS_STATUSLINE, "StatusLine=", 63},
    };
    for (const auto &k : fields) {
        const TraceField *f = find_field(FIELD_SETTING, 0, k.key);
        if (!f || f->length <= k.kept) continue;
        const char *value = trace_text(compile_trace.lines[f->line].handed) + f->column - 1;
        char kept[4 * 64 + 1];
        printable_world_text(value, k.kept, kept, sizeof kept);
        check_report(f->line, f->column + k.kept, SEV_WARNING,
                     "%s holds %d characters and only the first %d are kept: '%s'", k.name, f->length,
                     k.kept, kept);
    }
}

/* Why no player can type the word (nullptr: one can): the parser splits what is
   typed at blanks and apostrophes and takes no control characters, and in a
   file read without CharSet=u the bytes of a UTF-8 character are other
   characters to the game than the one typed. */
static const char *untypable(const TraceField *f, const char *word, size_t n)
{
    if (n == 0) return "it is empty";
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c == ' ' || c == '\'') return "the parser splits typed words at blanks and apostrophes";
        if (c < 32 || c == 127) return "it holds a control character";
        if (cp437_byte_of(cp437_char_of(c)) != c) return "it holds a character no key gives";
    }
    if (!f) return nullptr;
    const TraceLine *l = &compile_trace.lines[f->line];
    if (l->charset == 'u') return nullptr;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(word);
    for (size_t i = 0; i < n; i++) {
        unsigned long ch;
        if (p[i] >= 0xC2 && utf8_decode(p + i, static_cast<int>(n - i), &ch) > 1)
            return "it is written in UTF-8 in a file without CharSet=u, so a player's typed "
                   "characters never match its bytes";
    }
    return nullptr;
}

static void untypable_words(char section, WordTable *table, const char *kind)
{
    unsigned char *typable = static_cast<unsigned char *>(calloc(65536, 1));
    const char **why =
        static_cast<const char **>(calloc(static_cast<size_t>(table->count) + 1, sizeof(char *)));
    if (!typable || !why) {
        free(typable);
        free(why);
        return;
    }
    for (int i = 0; i < table->count; i++) {
        const WordRec *w = &table->rows[i];
        why[i] = untypable(declaration_field(section, i), w->name, strnlen(w->name, 8));
        if (!why[i]) typable[static_cast<uint16_t>(w->value)] = 1;
    }
    for (int i = 0; i < table->count; i++) {
        if (!why[i]) continue;
        const WordRec *w = &table->rows[i];
        const TraceField *f = declaration_field(section, i);
        if (!f) continue;
        const char *text = trace_text(compile_trace.lines[f->line].handed) + f->column - 1;
        char shown[4 * 64 + 1];
        int n = f->length < 64 ? f->length : 64;
        if (strchr("uw", compile_trace.lines[f->line].charset))
            printable_world_text(text, n, shown, sizeof shown);
        else
            printable_source_text(text, n, shown, sizeof shown);
        if (typable[static_cast<uint16_t>(w->value)])
            check_report(f->line, f->column, SEV_NOTE,
                         "no player can type the %s '%s' (%s); %s %d has "
                         "other words",
                         kind, shown, why[i], kind, w->value);
        else
            check_report(f->line, f->column, SEV_WARNING,
                         "no player can type the %s '%s' (%s), and %s "
                         "%d has no other word",
                         kind, shown, why[i], kind, w->value);
    }
    free(typable);
    free(why);
}

void check_shown(void)
{
    missing_sysmsgs();
    message_lines();
    cut_settings();
    untypable_words('v', &world.verbs, "verb");
    untypable_words('n', &world.nouns, "noun");
}
