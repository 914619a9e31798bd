/*
** The script line compiler of [Events] and [Actions]: block lines, and condition
** and action lines of up to 16 slots, each a one-byte operation with two 16-bit
** operands.  Variable, verb and noun names in operand places become their numbers
** from the vocabulary declared so far; unknown words compile to nothing.
*/
#include "compiler/compiler.h"
#include "compiler/state.h"
#include "compiler/trace.h"
#include "world/world.h"

#include <cstring>

struct Keyword {
    const char *word;
    char letter;
};

static const Keyword conditions[] = {
    {"begin", COND_BEGIN},
    {"verb", COND_VERB},
    {"noun", COND_NOUN},
    {"noun2", COND_NOUN2},
    {"noun3", COND_NOUN3},
    {"anynoun", COND_ANYNOUN},
    {"move", COND_MOVE},
    {"at", COND_AT},
    {"exist", COND_EXIST},
    {"isin", COND_ISIN},
    {"carried", COND_CARRIED},
    {"worn", COND_WORN},
    {"owned", COND_OWNED},
    {"here", COND_HERE},
    {"present", COND_PRESENT},
    {"dark", COND_DARK},
    {"eq", COND_EQ},
    {"gt", COND_GT},
    {"lt", COND_LT},
    {"free", COND_FREE},
    {"random", COND_RANDOM},
    {"continued", COND_CONTINUED},
    {nullptr, 0},
};

/* "reset" is "set" with the value 0; it is told apart by its word, not its letter. */
static const Keyword actions[] = {
    {"create", ACT_CREATE},
    {"destroy", ACT_DESTROY},
    {"get", ACT_GET},
    {"wear", ACT_WEAR},
    {"put", ACT_PUT},
    {"moveall", ACT_MOVEALL},
    {"swap", ACT_SWAP},
    {"go", ACT_GO},
    {"at", ACT_AT},
    {"exit", ACT_EXIT},
    {"subst", ACT_SUBST},
    {"light", ACT_LIGHT},
    {"message", ACT_MESSAGE},
    {"sysmsg", ACT_SYSMSG},
    {"show", ACT_SHOW},
    {"pause", ACT_PAUSE},
    {"quit", ACT_QUIT},
    {"set", ACT_SET},
    {"reset", ACT_SET},
    {"add", ACT_ADD},
    {"sub", ACT_SUB},
    {"mchoiche", ACT_MCHOICHE},
    {"bchoiche", ACT_BCHOICHE},
    {"redesc", ACT_REDESC},
    {"cls", ACT_CLS},
    {"halt", ACT_HALT},
    {"continue", ACT_CONTINUE},
    {"break", ACT_BREAK},
    {nullptr, 0},
};

struct BlockForm {
    const char *text;
    char kind;
    int exact; /* braces are matched exactly, words case-blind */
};

static const BlockForm block_forms[] = {
    {"{", KIND_BEGIN, 1},        {"begin", KIND_BEGIN, 0},
    {"then {", KIND_BEGIN, 1},   {"then begin", KIND_BEGIN, 0},
    {"do {", KIND_BEGIN, 1},     {"do begin", KIND_BEGIN, 0},
    {"{/", KIND_FBEGIN, 1},      {"fbegin", KIND_FBEGIN, 0},
    {"then {/", KIND_FBEGIN, 1}, {"then fbegin", KIND_FBEGIN, 0},
    {"do {/", KIND_FBEGIN, 1},   {"do fbegin", KIND_FBEGIN, 0},
    {"{+", KIND_SBEGIN, 1},      {"sbegin", KIND_SBEGIN, 0},
    {"then {+", KIND_SBEGIN, 1}, {"then sbegin", KIND_SBEGIN, 0},
    {"do {+", KIND_SBEGIN, 1},   {"do sbegin", KIND_SBEGIN, 0},
    {"}", KIND_END, 1},          {"end", KIND_END, 0},
};

struct Opening {
    const char *text;
    int length;
    char kind;
};

static const Opening openings[] = {
    {"while ", 6, KIND_WHILE}, {"if ", 3, KIND_IF},   {"or ", 3, KIND_OR},
    {"and ", 4, KIND_AND},     {"then ", 5, KIND_DO}, {"do ", 3, KIND_DO},
};

const char *script_keyword(int condition, int i)
{
    const Keyword *table = condition ? conditions : actions;
    for (int n = 0; table[n].word; n++)
        if (n == i) return table[n].word;
    return nullptr;
}

static int is_blank(char c) { return c == ' ' || c == '\t'; }

int compile_script_line(char *line, ScriptList *list)
{
    char *text = line;
    while (is_blank(*text)) text++;
    size_t n = strlen(text);
    while (n > 0 && is_blank(text[n - 1])) text[--n] = '\0';

    for (const BlockForm &f : block_forms) {
        int same = f.exact ? strcmp(text, f.text) == 0 : compare_nocase(text, f.text) == 0;
        if (same) return add_block_marker(f.kind, list);
    }
    for (const Opening &o : openings)
        if (compare_nocase_n(text, o.text, o.length) == 0)
            return compile_line_body(text + o.length, o.kind, list);
    return compile_line_body(text, KIND_DO, list);
}

static void trace_appended(const ScriptList *list)
{
    trace_script(list == &world.events ? 'e' : 'a', list->count - 1);
}

/* Why a line could not be added: the list holds all it may, or no memory. */
static int list_full(const ScriptList *list)
{
    return list->count >= MAX_ENTRIES ? because(CAUSE_LIST_FULL, -1) : out_of_memory();
}

int add_block_marker(char kind, ScriptList *list)
{
    if (!append_script_line(list, kind)) return list_full(list);
    trace_appended(list);
    return 0;
}

static const Keyword *find_keyword(const Keyword *table, const char *word)
{
    for (const Keyword *k = table; k->word; k++)
        if (compare_nocase(word, k->word) == 0) return k;
    return nullptr;
}

/* Whether a keyword's first operand may be a variable's name.  The test goes by
   the letter alone, in condition and action lines alike, so the letters the two
   lists share count for both: eq is set, continued is add, noun2 is bchoiche. */
static int takes_variable(char letter)
{
    switch (letter) {
    case ACT_SET:
    case COND_GT:
    case COND_LT:
    case ACT_ADD:
    case ACT_SUB:
    case ACT_MCHOICHE:
    case ACT_BCHOICHE: return 1;
    default: return 0;
    }
}

static int takes_noun(char letter)
{
    return letter == COND_NOUN || letter == COND_NOUN2 || letter == COND_NOUN3 || letter == COND_ANYNOUN;
}

/* Whether the word is written as a number (what it then gives is another matter). */
static int reads_as_number(const char *word)
{
    const char *p = word;
    if (*p == '-' || *p == '+') p++;
    return *p >= '0' && *p <= '9';
}

/* The operand a word gives to a slot whose keyword has `letter`, 0 for none. */
static int operand_of(const char *word, char letter, int count, int condition)
{
    int value = static_cast<int16_t>(parse_number(word));
    if (value == 0 && count == 1 && takes_variable(letter)) value = find_var(word);
    if (value == 0 && count == 1 && condition && letter == COND_VERB) value = find_verb(word);
    if (value == 0 && count == 1 && condition && takes_noun(letter)) value = find_noun(word);
    return value;
}

int compile_line_body(char *text, char kind, ScriptList *list)
{
    int condition = kind != KIND_DO;
    const Keyword *table = condition ? conditions : actions;
    ScriptLine *line = append_script_line(list, kind);
    if (!line) return list_full(list);
    trace_appended(list);

    int slot = -1;    /* the last slot filled, -1 before the first */
    int current = -1; /* the slot taking operands, -1 for none */
    char letter = 0;  /* the current slot's keyword letter */
    int count = 0;    /* words since the current slot's keyword */
    int negate = 0;
    char *p = text;
    for (;;) {
        while (*p == ' ') p++;
        if (!*p) break;
        char *word = p;
        while (*p && *p != ' ') p++;
        if (*p) *p++ = '\0';

        if (compare_nocase(word, "not") == 0) {
            negate = 1;
            trace_word(word, WORD_NOT, 0, -1, 0);
            continue;
        }
        count++;
        int value = 0;
        /* What the word became, for a tool's trace only. */
        char role = WORD_IGNORED;
        int role_slot = current;
        int role_operand = current >= 0 ? (count < 127 ? count : 127) : 0;
        if (current >= 0 && (count == 1 || count == 2)) {
            value = operand_of(word, letter, count, condition);
            if (value != 0) {
                if (count == 1)
                    line->arg1[current] = static_cast<int16_t>(value);
                else
                    line->arg2[current] = static_cast<int16_t>(value);
                role = WORD_OPERAND;
            } else if (letter == ACT_SET && count == 2 && word[0] == '0') {
                line->arg2[current] = 0;
            }
        }
        char role_letter = letter;
        if (value == 0) {
            const Keyword *k = find_keyword(table, word);
            int var;
            if (k) {
                /* A keyword beyond the last slot is dropped together with its
                   operands, which would otherwise land in the last slot. */
                current = -1;
                role = WORD_DROPPED;
                role_letter = k->letter;
                role_slot = -1;
                role_operand = 0;
                if (slot < SCRIPT_SLOTS - 1) {
                    current = ++slot;
                    role = WORD_KEYWORD;
                    role_slot = slot;
                    int reset = !condition && compare_nocase(word, "reset") == 0;
                    line->op[slot] = static_cast<int8_t>(negate && !reset ? -k->letter : k->letter);
                    line->arg1[slot] = 0;
                    line->arg2[slot] = !condition && k->letter == ACT_SET && !reset ? 1 : 0;
                    letter = k->letter;
                    count = 0;
                }
            } else if ((var = find_var(word)) != 0 && slot < SCRIPT_SLOTS - 1) {
                current = ++slot;
                line->op[slot] = static_cast<int8_t>(negate ? -COND_GT : COND_GT);
                line->arg1[slot] = static_cast<int16_t>(var);
                line->arg2[slot] = 0;
                letter = COND_GT;
                count = 2;
                role = WORD_BARE_VAR;
                role_letter = COND_GT;
                role_slot = slot;
                role_operand = 0;
            }
        }
        if (role == WORD_IGNORED && reads_as_number(word)) role = WORD_ZERO;
        trace_word(word, role, role_letter, role_slot, role_operand);
        negate = 0;
    }
    return 0;
}
