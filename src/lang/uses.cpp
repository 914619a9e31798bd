/*
** The table of uses: every script operand, bare variable and header field that
** names a location, object, message, system message, show, variable, verb, noun
** or direction, with the thing's number as the compiler read it, sorted in source
** order.  Go to definition, find uses and the word under the cursor all read it.
*/
#include "lang/internal.h"

#include "check/check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

/* What the operands of a keyword name: the first and the second. */
struct OperandKinds {
    char letter;
    char first, second;
};

/* A place operand names a location when it is above 0 (0, -1 and -2 are nowhere,
   carried and worn): REF_LOCATION stands for both. */
static const OperandKinds condition_kinds[] = {
    {COND_VERB, REF_VERB, 0},          {COND_NOUN, REF_NOUN, 0},
    {COND_NOUN2, REF_NOUN, 0},         {COND_NOUN3, REF_NOUN, 0},
    {COND_ANYNOUN, REF_NOUN, 0},       {COND_AT, REF_LOCATION, 0},
    {COND_EXIST, REF_OBJECT, 0},       {COND_ISIN, REF_OBJECT, REF_LOCATION},
    {COND_CARRIED, REF_OBJECT, 0},     {COND_WORN, REF_OBJECT, 0},
    {COND_OWNED, REF_OBJECT, 0},       {COND_HERE, REF_OBJECT, 0},
    {COND_PRESENT, REF_OBJECT, 0},     {COND_EQ, REF_VARIABLE, 0},
    {COND_GT, REF_VARIABLE, 0},        {COND_LT, REF_VARIABLE, 0},
    {COND_CONTINUED, REF_VARIABLE, 0}, {0, 0, 0},
};

// Letters missing from the table name nothing: operand_kind gives 0 for them, which equals
// REF_NONE, and add_use drops it. The row with letter 0 ends the search, so it must stay last.
static const OperandKinds action_kinds[] = {
    {ACT_CREATE, REF_OBJECT, 0},
    {ACT_DESTROY, REF_OBJECT, 0},
    {ACT_GET, REF_OBJECT, 0},
    {ACT_WEAR, REF_OBJECT, 0},
    {ACT_PUT, REF_OBJECT, REF_LOCATION},
    {ACT_MOVEALL, REF_LOCATION, REF_LOCATION},
    {ACT_SWAP, REF_OBJECT, REF_OBJECT},
    {ACT_GO, REF_LOCATION, 0},
    {ACT_AT, REF_LOCATION, 0},
    {ACT_EXIT, REF_DIRECTION, REF_LOCATION},
    {ACT_SUBST, REF_LOCATION, REF_LOCATION},
    {ACT_MESSAGE, REF_MESSAGE, 0},
    {ACT_SYSMSG, REF_SYSMSG, 0},
    {ACT_SHOW, REF_SHOW, 0},
    {ACT_SET, REF_VARIABLE, 0},
    {ACT_ADD, REF_VARIABLE, 0},
    {ACT_SUB, REF_VARIABLE, 0},
    {ACT_MCHOICHE, REF_VARIABLE, 0},
    {ACT_BCHOICHE, REF_VARIABLE, 0},
    {0, 0, 0},
};

// One heap array, sorted by build_uses. Pointers from use_entry last until the next build_uses or
// forget_uses, which frees the array.
static Use *uses;
static int count, cap;

static void add_use(int line, int column, int length, char kind, int number, char declares)
{
    // Location 0 passes here, so a header or the start setting may record it, while every other
    // kind needs a number above 0. Callers for which 0 means "no location" filter it themselves.
    if (kind == REF_NONE || (kind == REF_LOCATION && number < 0)) return;
    if (kind != REF_LOCATION && number <= 0) return;
    if (count == cap) {
        int n = cap ? cap * 2 : 256;
        void *p = realloc(uses, sizeof(Use) * static_cast<size_t>(n));
        // When memory runs out this use is left out, and the table built so far stays valid
        // because realloc leaves the old block alone on failure.
        if (!p) return;
        uses = static_cast<Use *>(p);
        cap = n;
    }
    uses[count++] = Use{line, column, length, kind, declares, number};
}

static char operand_kind(int condition, char letter, int operand)
{
    // Conditions and actions are looked up in separate tables, so the caller must say which sort
    // of row the letter comes from. An operand position other than 1 or 2 gives 0.
    for (const OperandKinds *k = condition ? condition_kinds : action_kinds; k->letter; k++)
        if (k->letter == letter) return operand == 1 ? k->first : operand == 2 ? k->second : 0;
    return 0;
}

static void add_script_words(void)
{
    const CompileTrace *t = &compile_trace;
    for (int i = 0; i < t->word_count; i++) {
        const TraceWord *w = &t->words[i];
        if (w->role != WORD_OPERAND && w->role != WORD_BARE_VAR) continue;
        const TraceLine *l = &t->lines[w->line];
        // The trace line says which compiled list its row went into. Lines belonging to neither
        // list have no row to read operands from and are skipped.
        const ScriptList *list = l->list == 'e'   ? &world.events
                                 : l->list == 'a' ? &world.actions
                                                  : nullptr;
        if (!list || l->script_index < 0 || l->script_index >= list->count) continue;
        if (w->slot < 0 || w->slot >= SCRIPT_SLOTS) continue;
        // The number comes from the compiled row, not from the source text, so an operand written
        // as a name is recorded under the number the compiler gave it. The word's slot picks the
        // same position in arg1 and arg2.
        const ScriptLine *s = &list->rows[l->script_index];
        if (w->role == WORD_BARE_VAR) {
            add_use(w->line, w->column, w->length, REF_VARIABLE, s->arg1[w->slot], 0);
            continue;
        }
        // A KIND_DO row holds actions; every other kind is looked up as conditions.
        int condition = s->kind != KIND_DO;
        char kind = operand_kind(condition, w->letter, w->operand);
        int value = w->operand == 1 ? s->arg1[w->slot] : s->arg2[w->slot];
        /* `exit` and `subst` take 0 for "no exit" and "here": no location. */
        if (kind == REF_LOCATION && value == 0) continue;
        add_use(w->line, w->column, w->length, kind, value, 0);
    }
}

static char record_kind(char section)
{
    // The letters returned equal the section letters, and lang_definition relies on that when it
    // compares a section with a kind.
    switch (section) {
    case 'l': return REF_LOCATION;
    case 'o': return REF_OBJECT;
    case 'm': return REF_MESSAGE;
    case 'y': return REF_SYSMSG;
    case 'i': return REF_SHOW;
    case 'd': return REF_DIRECTION;
    case 'v': return REF_VERB;
    case 'n': return REF_NOUN;
    default: return REF_NONE;
    }
}

/* The number a header field holds, read from its text as the compiler does. */
static int field_number(const TraceField *f)
{
    const TraceLine *l = &compile_trace.lines[f->line];
    // Prefers the handed text of the line and falls back on the raw one. The field's column is
    // taken as a position in the text chosen here.
    const char *text = trace_text(l->handed >= 0 ? l->handed : l->raw);
    if (f->column < 1 || f->column - 1 > static_cast<int>(strlen(text))) return 0;
    // atoi stops at the first character that is no digit: in "12, 3" column 1 gives 12 and column
    // 5 gives 3. A column just past the end reads an empty text and gives 0.
    return atoi(text + f->column - 1);
}

static void add_fields(void)
{
    const CompileTrace *t = &compile_trace;
    for (int i = 0; i < t->field_count; i++) {
        const TraceField *f = &t->fields[i];
        char section = t->lines[f->line].section;
        switch (f->kind) {
        case FIELD_RECORD:
            // A record's own header is what lang_definition looks for first, hence declares = 1.
            // The FIELD_WORD case below gets the same number but counts as a plain use.
            add_use(f->line, f->column, f->length, record_kind(section), f->number, 1);
            break;
        case FIELD_WORD:
            add_use(f->line, f->column, f->length, record_kind(section), f->number, 0);
            break;
        case FIELD_VAR: add_use(f->line, f->column, f->length, REF_VARIABLE, f->index, 1); break;
        case FIELD_EXIT: {
            int target = field_number(f);
            if (target > 0) add_use(f->line, f->column, f->length, REF_LOCATION, target, 0);
            break;
        }
        case FIELD_PLACE: {
            int place = field_number(f);
            if (place > 0) add_use(f->line, f->column, f->length, REF_LOCATION, place, 0);
            break;
        }
        case FIELD_NOUN: {
            // The field carries the object's number, and the noun is taken from the compiled
            // object. The range test protects the array index, and the 0 it yields otherwise is
            // dropped by add_use.
            int noun =
                f->number >= 1 && f->number <= world.last_object ? world.objects[f->number].noun : 0;
            add_use(f->line, f->column, f->length, REF_NOUN, noun, 0);
            break;
        }
        case FIELD_SETTING:
            if (f->index == SYS_START)
                add_use(f->line, f->column, f->length, REF_LOCATION, field_number(f), 0);
            break;
        default: break;
        }
    }
}

static bool in_source_order(const Use &a, const Use &b)
{
    if (a.line != b.line) return a.line < b.line;
    return a.column < b.column;
}

void build_uses(void)
{
    forget_uses();
    add_script_words();
    add_fields();
    // The sort is needed by the binary search in lang_ref_at and gives lang_uses its source order.
    // Being stable, it keeps script words ahead of fields at the same line and column.
    std::stable_sort(uses, uses + count, in_source_order);
}

void forget_uses(void)
{
    free(uses);
    uses = nullptr;
    // Both must be cleared with the pointer, so that add_use allocates afresh instead of writing
    // through a null array.
    count = cap = 0;
}

int use_count(void) { return count; }

const Use *use_entry(int i) { return i >= 0 && i < count ? &uses[i] : nullptr; }

char lang_ref_at(int file, int line, int character, int *number, LangSpot *spot)
{
    const CompileTrace *t = &compile_trace;
    // One source line can have several trace lines in a row, so the search goes on until the file
    // or line number changes. A result of -1 from trace_line_at skips the loop and ends in
    // REF_NONE.
    for (int l = trace_line_at(file, line); l >= 0 && l < t->line_count; l++) {
        if (t->lines[l].file != file || t->lines[l].number != line) break;
        int column = character_to_column(l, character);
        /* The first use of the line: uses are sorted by trace line. */
        int lo = 0, hi = count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (uses[mid].line < l)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int i = lo; i < count && uses[i].line == l; i++) {
            const Use *u = &uses[i];
            // The end is inclusive, so a cursor just behind a word still hits it: column 5 with
            // length 3 answers for columns 5 to 8. Where two words touch, the earlier one wins.
            if (column >= u->column && column <= u->column + u->length) {
                *number = u->number;
                spot_of(l, u->column, u->length, spot);
                return u->kind;
            }
        }
    }
    *number = 0;
    return REF_NONE;
}

int lang_definition(char kind, int number, LangSpot *spot)
{
    // The table is in source order, so the earliest declaration wins when a number is declared
    // twice.
    for (int i = 0; i < count; i++) {
        const Use *u = &uses[i];
        if (u->declares && u->kind == kind && u->number == number) {
            spot_of(u->line, u->column, u->length, spot);
            return 1;
        }
    }
    /* A verb or noun is declared by its words when its header number is not. */
    for (int i = 0; i < count; i++) {
        const Use *u = &uses[i];
        if (u->kind == kind && u->number == number && compile_trace.lines[u->line].section == kind) {
            spot_of(u->line, u->column, u->length, spot);
            return 1;
        }
    }
    return 0;
}

int lang_uses(char kind, int number, LangSpot *out, int max)
{
    int found = 0;
    for (int i = 0; i < count; i++) {
        const Use *u = &uses[i];
        if (u->kind != kind || u->number != number) continue;
        // Counting goes on after `out` is full, so a caller can compare the result with `max` to
        // see whether spots were left out.
        if (found < max) spot_of(u->line, u->column, u->length, &out[found]);
        found++;
    }
    return found;
}
