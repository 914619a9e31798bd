/*
** Checks of the event and action lists: words that meant nothing to the script
** compiler (with what they may have meant), names used before they are declared,
** numbers that name no entry, "not" where it does nothing, keywords past the
** sixteenth slot, and blocks that do not balance.
*/
#include "check/check.h"
#include "check/suggest.h"

#include "compiler/compiler.h"

#include <cstdio>
#include <cstring>

/* What an operand must name. */
enum {
    // Must stay 0: the role tables write a plain 0 for an operand that needs no check, and
    // check_operands skips a role by testing it for zero.
    NAMES_NOTHING,
    NAMES_VERB,
    NAMES_NOUN,
    NAMES_LOCATION,
    // The _OR_0 roles accept 0 besides a real entry, for operands where 0 is a legal value of its
    // own.
    NAMES_LOCATION_OR_0,
    NAMES_OBJECT,
    NAMES_PLACE,
    NAMES_PLACE_OR_0,
    NAMES_VARIABLE,
    NAMES_MESSAGE,
    NAMES_SYSMSG,
    NAMES_SHOW,
    NAMES_DIRECTION,
    NAMES_MOVE
};

// One row per keyword letter: `first` is the role of the slot's arg1, `second` that of its arg2. A
// row with letter 0 ends a table.
struct OperandRoles {
    char letter;
    char first, second;
};

// Conditions and actions have separate tables, so a letter is judged only by the kind of line it
// stands in. A keyword without a row here gets no operand check at all.
static const OperandRoles condition_roles[] = {
    {COND_VERB, NAMES_VERB, 0},
    {COND_NOUN, NAMES_NOUN, 0},
    {COND_NOUN2, NAMES_NOUN, 0},
    {COND_NOUN3, NAMES_NOUN, 0},
    {COND_ANYNOUN, NAMES_NOUN, 0},
    {COND_MOVE, NAMES_MOVE, 0},
    {COND_AT, NAMES_LOCATION, 0},
    {COND_EXIST, NAMES_OBJECT, 0},
    {COND_ISIN, NAMES_OBJECT, NAMES_PLACE},
    {COND_CARRIED, NAMES_OBJECT, 0},
    {COND_WORN, NAMES_OBJECT, 0},
    {COND_OWNED, NAMES_OBJECT, 0},
    {COND_HERE, NAMES_OBJECT, 0},
    {COND_PRESENT, NAMES_OBJECT, 0},
    {COND_EQ, NAMES_VARIABLE, 0},
    {COND_GT, NAMES_VARIABLE, 0},
    {COND_LT, NAMES_VARIABLE, 0},
    {0, 0, 0},
};

// The two operands of a keyword can differ in strictness. ACT_MOVEALL with 0 and 5 passes on the
// first operand, while the second must satisfy place_valid(5); a 0 there would be reported.
static const OperandRoles action_roles[] = {
    {ACT_CREATE, NAMES_OBJECT, 0},
    {ACT_DESTROY, NAMES_OBJECT, 0},
    {ACT_GET, NAMES_OBJECT, 0},
    {ACT_WEAR, NAMES_OBJECT, 0},
    {ACT_PUT, NAMES_OBJECT, NAMES_PLACE},
    {ACT_MOVEALL, NAMES_PLACE_OR_0, NAMES_PLACE},
    {ACT_SWAP, NAMES_OBJECT, NAMES_OBJECT},
    {ACT_GO, NAMES_LOCATION, 0},
    {ACT_AT, NAMES_LOCATION, 0},
    {ACT_EXIT, NAMES_DIRECTION, NAMES_LOCATION_OR_0},
    {ACT_SUBST, NAMES_LOCATION_OR_0, NAMES_LOCATION},
    {ACT_MESSAGE, NAMES_MESSAGE, 0},
    {ACT_SYSMSG, NAMES_SYSMSG, 0},
    {ACT_SHOW, NAMES_SHOW, 0},
    {ACT_SET, NAMES_VARIABLE, 0},
    {ACT_ADD, NAMES_VARIABLE, 0},
    {ACT_SUB, NAMES_VARIABLE, 0},
    {ACT_MCHOICHE, NAMES_VARIABLE, 0},
    {ACT_BCHOICHE, NAMES_VARIABLE, 0},
    {0, 0, 0},
};

// The words that finish "%d names no ..." in check_operands. The ranges of direction and move are
// fixed text here, while names_something tests EXIT_COUNT and 0 to 2, so a changed range must be
// changed in both places.
static const char *role_noun(int role)
{
    switch (role) {
    case NAMES_VERB: return "verb";
    case NAMES_NOUN: return "noun";
    case NAMES_LOCATION:
    case NAMES_LOCATION_OR_0: return "location";
    case NAMES_OBJECT: return "object";
    case NAMES_PLACE:
    case NAMES_PLACE_OR_0: return "place";
    case NAMES_VARIABLE: return "variable";
    case NAMES_MESSAGE: return "message";
    case NAMES_SYSMSG: return "system message";
    case NAMES_SHOW: return "show";
    case NAMES_DIRECTION: return "direction (1 to 10)";
    // Only NAMES_MOVE is meant to arrive here: check_operands leaves out NAMES_NOTHING before it
    // asks for a noun.
    default: return "move (0 to 2)";
    }
}

// Nonzero when `n` is acceptable for the role. A new role needs a case here, since the default
// accepts every number and the check would silently pass.
static int names_something(int role, int n)
{
    switch (role) {
    case NAMES_VERB: return verb_number_declared(n);
    case NAMES_NOUN: return noun_number_declared(n);
    case NAMES_LOCATION: return location_defined(n);
    case NAMES_LOCATION_OR_0: return n == 0 || location_defined(n);
    case NAMES_OBJECT: return object_defined(n);
    case NAMES_PLACE: return place_valid(n);
    case NAMES_PLACE_OR_0: return n == 0 || place_valid(n);
    case NAMES_VARIABLE: return variable_defined(n);
    case NAMES_MESSAGE: return message_defined(n);
    case NAMES_SYSMSG: return sysmsg_defined(n);
    case NAMES_SHOW: return show_defined(n);
    case NAMES_DIRECTION: return n >= 1 && n <= EXIT_COUNT;
    case NAMES_MOVE: return n >= 0 && n <= 2;
    default: return 1;
    }
}

// A linear search up to the row with letter 0. Null means the keyword's operands have no known
// role, and the caller then passes over the slot.
static const OperandRoles *roles_of(int condition, char letter)
{
    for (const OperandRoles *r = condition ? condition_roles : action_roles; r->letter; r++)
        if (r->letter == letter) return r;
    return nullptr;
}

/* The word's text, cut to `size`. */
static void word_text(const TraceWord *w, char *out, size_t size)
{
    const TraceLine *l = &compile_trace.lines[w->line];
    // Columns count from 1, hence the -1. The text handed to the compiler is preferred; the raw
    // line serves only when nothing was handed on.
    const char *text = trace_text(l->handed >= 0 ? l->handed : l->raw) + w->column - 1;
    // One byte is kept for the terminator, which the word lacks inside its line. With a buffer of
    // 64, a word of 70 characters is cut to 63.
    size_t n = static_cast<size_t>(w->length) < size - 1 ? static_cast<size_t>(w->length) : size - 1;
    memcpy(out, text, n);
    out[n] = '\0';
}

/* "FILE:LINE" of a vocabulary entry's declaration, for naming it in a finding. */
static void declared_at(char section, int entry, char *out, size_t size)
{
    const TraceField *f = declaration_field(section, entry);
    if (f)
        snprintf(out, size, "%s:%d", shown_bytes(file_of_line(f->line), -1),
                 compile_trace.lines[f->line].number);
    else
        snprintf(out, size, "a later line");
}

/* An operand name that the compiler did not know at this line: declared later, or
   not at all (then with the closest name of its kind). */
static void unknown_operand(const TraceWord *w, const char *word, int condition)
{
    const char *shown = shown_source(w->line, word, -1);
    char where[300];
    const char *kind = nullptr;
    int entry = -1;
    char section = 0;
    int set = SUGGEST_VARIABLES;
    // The keyword's letter tells which table the name should have come from. Variable letters
    // count in both kinds of line, verb and noun letters only in conditions.
    if (strchr("=<>+-92", w->letter)) {
        kind = "variable";
        section = 'f';
        entry = word_entry(&world.vars, word);
    } else if (condition && w->letter == COND_VERB) {
        kind = "verb";
        section = 'v';
        entry = word_entry(&world.verbs, word);
        set = SUGGEST_VERBS;
    } else if (condition && strchr("n23y", w->letter)) {
        kind = "noun";
        section = 'n';
        entry = word_entry(&world.nouns, word);
        set = SUGGEST_NOUNS;
    }
    // No table of names belongs to this operand, so there is nothing to look up or to suggest.
    if (!kind) {
        check_report(w->line, w->column, SEV_WARNING,
                     "'%s' is no number; this operand takes a number and reads as 0", shown);
        return;
    }
    // The word is in the finished table although it meant nothing on this line, so its declaration
    // must come after the line. This is tested before any suggestion, which would only mislead for
    // a name that exists.
    if (entry >= 0) {
        declared_at(section, entry, where, sizeof where);
        check_report(w->line, w->column, SEV_WARNING,
                     "%s '%s' is used before its declaration at %s, so it reads as 0 here", kind, shown,
                     where);
        return;
    }
    const char *hint = suggest_from(set, word);
    if (hint)
        check_report(w->line, w->column, SEV_WARNING, "unknown %s '%s'; did you mean '%s'?", kind, shown,
                     shown_world(hint, -1));
    else
        check_report(w->line, w->column, SEV_WARNING, "unknown %s '%s'", kind, shown);
}

static int is_keyword_of(int condition, const char *word)
{
    for (int i = 0; script_keyword(condition, i); i++)
        if (compare_nocase(word, script_keyword(condition, i)) == 0) return 1;
    return 0;
}

/* A word that became nothing anywhere else in the line. */
static void unknown_word(const TraceWord *w, const char *word, int condition)
{
    const char *shown = shown_source(w->line, word, -1);
    const char *where = condition ? "a condition line" : "an action line";
    // The keyword list of the other kind of line is asked, hence the negation. It comes before the
    // vocabulary, so a word that is both an action keyword and a noun is reported in a condition
    // as the keyword.
    if (is_keyword_of(!condition, word)) {
        check_report(w->line, w->column, SEV_WARNING, "'%s' is %s keyword; in %s it is ignored", shown,
                     condition ? "an action" : "a condition", where);
        return;
    }
    // A word declared both as verb and as noun is called a verb. In a condition the finding gives
    // the cure: for a stray verb 'open' it says to write 'verb open'.
    if (word_entry(&world.verbs, word) >= 0 || word_entry(&world.nouns, word) >= 0) {
        int verb = word_entry(&world.verbs, word) >= 0;
        if (condition)
            check_report(w->line, w->column, SEV_WARNING,
                         "%s '%s' stands where nothing takes it; write '%s %s'", verb ? "verb" : "noun",
                         shown, verb ? "verb" : "noun", shown);
        else
            check_report(w->line, w->column, SEV_WARNING, "%s '%s' means nothing in an action line",
                         verb ? "verb" : "noun", shown);
        return;
    }
    int var = word_entry(&world.vars, word);
    if (var > 0) {
        char at[300];
        declared_at('f', var, at, sizeof at);
        check_report(w->line, w->column, SEV_WARNING,
                     "variable '%s' is used before its declaration at %s, so it is ignored here", shown,
                     at);
        return;
    }
    // Both of these sets hold the keywords of the line's kind and then the variables, so the hint
    // can be either.
    const char *hint = suggest_from(condition ? SUGGEST_CONDITION_WORDS : SUGGEST_ACTION_WORDS, word);
    if (hint)
        check_report(w->line, w->column, SEV_WARNING, "unknown word '%s' in %s; did you mean '%s'?",
                     shown, where, shown_world(hint, -1));
    else
        check_report(w->line, w->column, SEV_WARNING, "unknown word '%s' in %s", shown, where);
}

// Sorts the words by the role the compiler gave them and reports at most one finding for each.
// Keywords and operands that were understood pass silently here; the numbers they led to are
// judged by check_operands.
static void check_words(int line, int condition)
{
    const TraceWord *words;
    int n = words_of_line(line, &words);
    for (int i = 0; i < n; i++) {
        const TraceWord *w = &words[i];
        char word[64];
        word_text(w, word, sizeof word);
        if (w->role == WORD_IGNORED) {
            /* Only a first operand is looked up by name; a later word that is no
               number is most often a misspelled keyword. */
            if (w->slot >= 0 && w->operand == 1)
                unknown_operand(w, word, condition);
            else
                unknown_word(w, word, condition);
        } else if (w->role == WORD_DROPPED) {
            check_report(w->line, w->column, SEV_WARNING,
                         "'%s' is past the 16th keyword of the line and is dropped",
                         shown_source(w->line, word, -1));
        } else if (w->role == WORD_NOT && i + 1 < n) {
            // What follows decides whether 'not' has any effect. Before a condition keyword it is
            // an ordinary negation and goes unreported.
            const TraceWord *next = &words[i + 1];
            if (next->role == WORD_OPERAND || next->role == WORD_ZERO)
                check_report(w->line, w->column, SEV_WARNING, "'not' before an operand does nothing");
            else if (next->role == WORD_KEYWORD && !condition)
                check_report(w->line, w->column, SEV_WARNING,
                             "'not' before an action makes the action do nothing");
        }
    }
}

/* Whether a word meant as the slot's operand meant nothing (and was reported so). */
static int operand_unknown(int line, int slot, int operand)
{
    const TraceWord *words;
    int n = words_of_line(line, &words);
    for (int i = 0; i < n; i++)
        if (words[i].slot == slot && words[i].operand == operand && words[i].role == WORD_IGNORED)
            return 1;
    return 0;
}

/* The column of the word that gave the slot's operand, else of its keyword. */
static int operand_column(int line, int slot, int operand)
{
    const TraceWord *words;
    int n = words_of_line(line, &words);
    // Column 1 is the fallback when the slot has no word of its own, and doubles as the mark that
    // no keyword was seen yet.
    int keyword = 1;
    for (int i = 0; i < n; i++) {
        if (words[i].slot != slot) continue;
        if ((words[i].role == WORD_KEYWORD || words[i].role == WORD_BARE_VAR) && keyword == 1)
            keyword = words[i].column;
        // The operand's own word wins even though its keyword comes first. With the keyword in
        // column 3 and the operand in column 8 the answer is 8; with the operand left out it is 3.
        if ((words[i].role == WORD_OPERAND || words[i].role == WORD_ZERO) && words[i].operand == operand)
            return words[i].column;
    }
    return keyword;
}

// Judges the numbers stored in the compiled row, not the words. `index` is the row in the list and
// `line` its trace line; both must belong to the same entry, or the finding points at the wrong
// place.
static void check_operands(char list, int index, int line)
{
    const ScriptLine *l = list == 'e' ? &world.events.rows[index] : &world.actions.rows[index];
    // Every kind but KIND_DO is read as a condition. check_scripts makes the same test for
    // check_words, and the two must agree.
    int condition = l->kind != KIND_DO;
    for (int s = 0; s < SCRIPT_SLOTS; s++) {
        int op = l->op[s];
        // A blank marks an unused slot. It is skipped and does not end the loop, so a used slot
        // after it is still checked.
        if (op == ' ') continue;
        // The sign is dropped before the search, so an op of -110 finds the same row as 110, the
        // letter 'n'.
        const OperandRoles *r = roles_of(condition, static_cast<char>(op < 0 ? -op : op));
        if (!r) continue;
        int args[2] = {l->arg1[s], l->arg2[s]};
        int roles[2] = {r->first, r->second};
        for (int k = 0; k < 2; k++) {
            if (!roles[k] || names_something(roles[k], args[k])) continue;
            // An unknown name reads as 0 and check_words has already reported it, so a second
            // finding about the 0 is held back. A 0 that was really written is still reported.
            if (args[k] == 0 && operand_unknown(line, s, k + 1)) continue;
            check_report(line, operand_column(line, s, k + 1), SEV_WARNING, "%d names no %s", args[k],
                         role_noun(roles[k]));
        }
    }
}

// The three kinds of block opening share one depth, and a KIND_END closes the innermost, whichever
// kind opened it.
static void check_blocks(char list)
{
    int count = list == 'e' ? world.events.count : world.actions.count;
    const ScriptLine *lines = list == 'e' ? world.events.rows : world.actions.rows;
    int depth = 0;
    int open[64];
    for (int i = 0; i < count; i++) {
        char k = lines[i].kind;
        if (k == KIND_BEGIN || k == KIND_FBEGIN || k == KIND_SBEGIN) {
            // Only the first 64 levels remember their row, but the depth counts on, so block ends
            // further in still pair up correctly.
            if (depth < 64) open[depth] = i;
            depth++;
        } else if (k == KIND_END) {
            if (depth == 0)
                check_report(script_trace_line(list, i), 1, SEV_WARNING, "block end with no block open");
            else
                depth--;
        }
    }
    // What is left on the stack was never closed. Openings at rows 2 and 5 with one end at row 7
    // leave depth 1 and open[0] = 2, so row 2 is reported.
    for (int d = 0; d < depth && d < 64; d++)
        check_report(script_trace_line(list, open[d]), 1, SEV_WARNING,
                     "block opened here is never closed");
}

// Goes through the events, then the actions. It compares the finished world with the compile
// trace, so both must come from the same compilation and be complete before the call.
void check_scripts(void)
{
    for (int list = 0; list < 2; list++) {
        char which = list == 0 ? 'e' : 'a';
        int count = list == 0 ? world.events.count : world.actions.count;
        for (int i = 0; i < count; i++) {
            int line = script_trace_line(which, i);
            // A row without a trace line has no words or columns to point at. It still counts in
            // check_blocks, which walks all rows.
            if (line < 0) continue;
            const ScriptLine *l = which == 'e' ? &world.events.rows[i] : &world.actions.rows[i];
            check_words(line, l->kind != KIND_DO);
            check_operands(which, i, line);
        }
        // Called once per list, so a block opened in the events cannot be closed by an end in the
        // actions.
        check_blocks(which);
    }
}
