/*
** Loading an adventure for the checks (the compiler with its trace on and its
** messages kept back), and the findings: collected as they are found, printed in
** the form editors and CI read, FILE:LINE:COLUMN: error|warning|note: TEXT.
*/
#include "check/check.h"

#include "base/files.h"
#include "check/suggest.h"
#include "compiler/compiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { FINDING_TEXT = 400 };

struct Finding {
    int line;
    int column;
    char severity;
    int from_compiler;
    int order;
    char text[FINDING_TEXT];
};

static Finding *findings;
static int finding_count, finding_cap;
static int findings_sorted;              /* the findings sorted for printing, from the first */
static int compiler_reporting;          /* findings made now are the compiler's own */

int check_load(const char *name, char *path, int size)
{
    size_t len = strcspn(name, ".");
    int n = snprintf(path, static_cast<size_t>(size), "%.*s.adv", static_cast<int>(len), name);
    if (n < 0 || n >= size) return -1;
    FILE *f = open_regular(path, "rb");
    if (!f) return -1;
    if (pool_alloc() < 0) {
        fclose(f);
        return -1;
    }
    init_world();
    reset_compiler_state();
    trace_begin(1);
    read_source(f, path);
    fclose(f);
    check_index_build();
    return 0;
}

int check_run(const char *name, char *path, int size)
{
    if (check_load(name, path, size) < 0) return -1;
    check_compiler_messages();
    check_lines();
    check_scripts();
    check_places();
    check_vocabulary();
    check_texts();
    check_pictures();
    return 0;
}

int check_finding_count(void)
{
    return finding_count;
}

void check_unload(void)
{
    check_index_free();
    script_exits_free();
    suggest_forget();
    trace_end();
    free_world();
    pool_free();
    free(findings);
    findings = nullptr;
    finding_count = finding_cap = 0;
    findings_sorted = 0;
}

void check_report(int line, int column, char severity, const char *format, ...)
{
    if (finding_count == finding_cap) {
        int cap = finding_cap ? finding_cap * 2 : 64;
        void *p = realloc(findings, static_cast<size_t>(cap) * sizeof(Finding));
        if (!p) return;
        findings = static_cast<Finding *>(p);
        finding_cap = cap;
    }
    Finding *f = &findings[finding_count];
    f->line = line;
    f->column = column < 1 ? 1 : column;
    f->severity = severity;
    f->from_compiler = compiler_reporting;
    f->order = finding_count;
    va_list ap;
    va_start(ap, format);
    vsnprintf(f->text, sizeof f->text, format, ap);
    va_end(ap);
    finding_count++;
}

const char *file_of_line(int line)
{
    const CompileTrace *t = &compile_trace;
    int file = line >= 0 && line < t->line_count ? t->lines[line].file : 0;
    return file < t->file_count ? trace_text(t->files[file].name) : "";
}

static int number_of_line(int line)
{
    return line >= 0 && line < compile_trace.line_count ? compile_trace.lines[line].number : 1;
}

static int file_index(int line)
{
    return line >= 0 && line < compile_trace.line_count ? compile_trace.lines[line].file : 0;
}

static bool before(const Finding &a, const Finding &b)
{
    if (a.from_compiler != b.from_compiler) return a.from_compiler > b.from_compiler;
    if (a.from_compiler) return a.order < b.order;
    if (file_index(a.line) != file_index(b.line)) return file_index(a.line) < file_index(b.line);
    if (number_of_line(a.line) != number_of_line(b.line))
        return number_of_line(a.line) < number_of_line(b.line);
    if (a.column != b.column) return a.column < b.column;
    return a.order < b.order;
}

static void sort_findings(void)
{
    if (findings_sorted == finding_count) return;
    std::stable_sort(findings, findings + finding_count, before);
    findings_sorted = finding_count;
}

int check_finding(int i, int *line, int *column, char *severity, const char **text)
{
    sort_findings();
    if (i < 0 || i >= finding_count) return -1;
    *line = findings[i].line;
    *column = findings[i].column;
    *severity = findings[i].severity;
    *text = findings[i].text;
    return 0;
}

int check_print(void)
{
    sort_findings();
    int status = CHECK_CLEAN;
    for (int i = 0; i < finding_count; i++) {
        const Finding *f = &findings[i];
        const char *word = f->severity == SEV_ERROR ? "error"
                         : f->severity == SEV_WARNING ? "warning" : "note";
        printf("%s:%d:%d: %s: %s\n", file_of_line(f->line), number_of_line(f->line), f->column,
               word, f->text);
        if (f->severity == SEV_ERROR) status = CHECK_ERRORS;
        else if (f->severity == SEV_WARNING && status == CHECK_CLEAN) status = CHECK_WARNINGS;
    }
    fflush(stdout);
    return status;
}

/* The compiler's messages in words, with its own code after them. */
static const char *cause_text(int cause, char section)
{
    switch (cause) {
    case CAUSE_INCLUDE_OPEN: return "cannot open include file '%s'";
    case CAUSE_INCLUDE_DEPTH: return "include file '%s' nests deeper than 32 includes";
    case CAUSE_INCLUDE_COUNT: return "include file '%s' is not read: the source reads more than 1024 include files";
    case CAUSE_INCLUDE_ERRORS: return "include file '%s' has errors";
    case CAUSE_INCLUDE_WARNINGS: return "include file '%s' has warnings";
    case CAUSE_UNKNOWN_HEADER: return "'%s' is no section header";
    case CAUSE_NO_SECTION: return "line before the first section header";
    case CAUSE_SYSTEM_KEY: return "'%s' is no [System] key";
    case CAUSE_START_ZERO: return "StartLocation=0 is refused; the start stays at 1";
    case CAUSE_MAXITEMS_ZERO: return "MaxItems=0 is refused; the limit stays as it was";
    case CAUSE_BOOLEAN_SHORT: return "Boolean= needs two characters, the yes and the no key";
    case CAUSE_SHOWEXITS_VALUE: return "ShowExits= takes 0, n, 1 or y";
    case CAUSE_COLOUR_RANGE: return "a colour is a number from 0 to 15";
    case CAUSE_NO_HASH: return "lines of this section are headers starting with '#'";
    case CAUSE_NO_RECORD: return "text line with no record open above it";
    case CAUSE_MISSING_TEXT: return "header without its text (no comma after the number)";
    case CAUSE_MISSING_NAME: return "header without its name field";
    case CAUSE_MISSING_PICTURE: return "header without its picture field";
    case CAUSE_MISSING_PLACE: return "header without its place field";
    case CAUSE_MISSING_ATTRIBUTES: return "header without its attributes field";
    case CAUSE_MISSING_WORD: return "header without any word";
    case CAUSE_TABLE_FULL: return "the word table is full (32767 words)";
    case CAUSE_LIST_FULL: return "the script list is full (32767 lines)";
    case CAUSE_NO_MEMORY: return "no memory to enlarge the table";
    case CAUSE_NUMBER_RANGE:
        switch (section) {
        case 'y': return "system message number out of range (1 to 31)";
        case 'd': return "direction number out of range (1 to 10)";
        case 'i': return "show number out of range (1 to 32767)";
        case 'l': return "location number out of range (0 to 32766)";
        default: return "number out of range (1 to 32766)";
        }
    default: return "problem in this line";
    }
}

void check_compiler_messages(void)
{
    compiler_reporting = 1;
    const CompileTrace *t = &compile_trace;
    for (int i = 0; i < t->message_count; i++) {
        const TraceMessage *m = &t->messages[i];
        const TraceLine *l = m->line >= 0 ? &t->lines[m->line] : nullptr;
        const char *text = l ? trace_text(l->handed >= 0 ? l->handed : l->raw) : "";
        const char *shown = text;
        if (m->cause >= CAUSE_INCLUDE_OPEN && m->cause <= CAUSE_INCLUDE_WARNINGS) shown = text + 1;
        char words[FINDING_TEXT];
        snprintf(words, sizeof words, cause_text(m->cause, l ? l->section : ' '), shown);
        const char *header = m->cause == CAUSE_UNKNOWN_HEADER ? suggest_header(shown) : nullptr;
        if (header) {
            size_t n = strlen(words);
            snprintf(words + n, sizeof words - n, "; did you mean '%s'?", header);
        }
        check_report(m->line, 1, m->code < 0 ? SEV_ERROR : SEV_WARNING, "%s (%s %d)", words,
                     m->code < 0 ? "Error" : "Warning", m->code < 0 ? -m->code : m->code);
    }
    compiler_reporting = 0;
}
