/*
** Loading an adventure for the checks (the compiler with its trace on and its
** messages kept back), running them, and the compiler's own messages in words.
*/
#include "check/check.h"

#include "base/files.h"
#include "check/suggest.h"
#include "compiler/compiler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Takes an adventure from a file or from text in memory to a set of findings. Both loaders end in
// load_from, which drops the adventure held before, compiles the new one and indexes its trace;
// the two run functions then put the loaded world through the checks. check_compiler_messages
// turns the traced messages into findings and has quiet_cascade silence the lines that follow a
// broken header. World, trace and findings are shared global state, so one adventure is held at a
// time, until check_unload or the next load.
enum { FINDING_TEXT = 400 };

/* Compiles the opened source and indexes what the compile traced; closes it. */
static int load_from(FILE *f, const char *path)
{
    // The old adventure goes first, so it is lost even when this load fails. The world and
    // compiler are reset and the trace begun before read_source, which fills them, and the index
    // is built last because it needs the finished trace.
    check_unload();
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

int check_load(const char *name, char *path, int size)
{
    size_t len = strcspn(name, ".");
    // The name is cut at its first dot before the ending is added: "cave.txt" opens "cave.adv". A
    // result of size or more means the path was cut, and it is refused rather than opened as some
    // other file.
    int n = snprintf(path, static_cast<size_t>(size), "%.*s.adv", static_cast<int>(len), name);
    if (n < 0 || n >= size) return -1;
    FILE *f = open_regular(path, "rb");
    if (!f) return -1;
    return load_from(f, path);
}

int check_load_text(const char *path, const char *text, size_t length)
{
#ifdef _WIN32
    // The text goes through a temporary file, rewound to be read from its start; tmpfile removes
    // it when load_from closes it.
    FILE *f = tmpfile();
    if (f && (fwrite(text, 1, length, f) != length || fseek(f, 0, SEEK_SET) != 0)) {
        fclose(f);
        f = nullptr;
    }
#else
    /* An empty buffer is no stream for fmemopen: it reads as an empty file. */
    FILE *f = length ? fmemopen(const_cast<char *>(text), length, "rb") : fopen("/dev/null", "rb");
#endif
    if (!f) return -1;
    return load_from(f, path);
}

static void run_checks(void)
{
    // Runs first, as the pass that quiets the lines after a broken header. check_findings_done
    // belongs after the last pass that reports.
    check_compiler_messages();
    check_lines();
    check_scripts();
    check_places();
    check_vocabulary();
    check_texts();
    check_pictures();
    check_shown();
    check_findings_done();
}

int check_run(const char *name, char *path, int size)
{
    // -1 means that nothing was loaded and no check ran; an adventure full of errors still gives
    // 0. It stays loaded afterwards, along with its findings.
    if (check_load(name, path, size) < 0) return -1;
    run_checks();
    return 0;
}

int check_run_text(const char *path, const char *text, size_t length)
{
    if (check_load_text(path, text, length) < 0) return -1;
    run_checks();
    return 0;
}

void check_unload(void)
{
    // load_from calls this before the first load too, so what is called here has to cope with
    // nothing being held.
    check_index_free();
    script_exits_free();
    suggest_forget();
    trace_end();
    free_world();
    pool_free();
    check_findings_free();
}

/* The compiler's messages in words, with its own code after them. */
static const char *cause_text(int cause, char section)
{
    // The results are formats for snprintf, given the line's text as their one argument: a message
    // may hold a single %s or none, and a literal percent sign would have to be doubled.
    switch (cause) {
    case CAUSE_INCLUDE_OPEN: return "cannot open include file '%s'";
    case CAUSE_INCLUDE_DEPTH: return "include file '%s' nests deeper than 32 includes";
    case CAUSE_INCLUDE_COUNT:
        return "include file '%s' is not read: the source reads more than 1024 include files";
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
    case CAUSE_SOURCE_CUT:
        return "the source is cut short: a file may hold 8 MiB, a compilation 64 MiB; the rest is not "
               "read";
    case CAUSE_SOURCE_UNREADABLE: return "the file cannot be read to its end; the rest is not read";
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

static const char *section_name(char section)
{
    switch (section) {
    case 's': return "[System]";
    case 'y': return "[Sysmsg]";
    case 'd': return "[Directions]";
    case 'i': return "[Shows]";
    case 'l': return "[Locations]";
    case 'o': return "[Objects]";
    case 'm': return "[Messages]";
    case 'v': return "[Verbs]";
    case 'n': return "[Nouns]";
    case 'f': return "[Vars]";
    case 'e': return "[Events]";
    case 'a': return "[Actions]";
    default: return "no section";
    }
}

/* After a line that is no section header, the lines up to the next one go on in
   the section before it, and what they draw there only follows from the one
   mistake: those findings are left out, and one note says how far it reached. */
static void quiet_cascade(int header)
{
    // `header` is an index into the trace's lines, not a line number of the source.
    const CompileTrace *t = &compile_trace;
    int file = t->lines[header].file;
    int last = -1, handed = 0;
    for (int j = header + 1; j < t->line_count; j++) {
        const TraceLine *l = &t->lines[j];
        // Lines of an included file can stand between those of this one in the trace; they are
        // passed over, neither quieted nor ending the walk.
        if (l->file != file) continue;
        const char *raw = trace_text(l->raw);
        // Any bracket ends the stretch, even on a header that is itself unknown.
        if (raw[0] == '[') break;
        /* An include line means the same in every section. */
        if (raw[0] == '@') continue;
        check_quiet_line(j);
        last = j;
        handed |= l->handed >= 0;
    }
    // With no line after the header, or none that has a handed text, there is nothing to tell and
    // the note is left out.
    if (last < 0 || !handed) return;
    int lines = t->lines[last].number - t->lines[header].number;
    check_report(header, 1, SEV_NOTE,
                 "so the %d line%s after it, to line %d, %s read as lines of %s; what %s drew there "
                 "is not reported",
                 lines, lines == 1 ? "" : "s", t->lines[last].number, lines == 1 ? "is" : "are",
                 section_name(t->lines[header].section), lines == 1 ? "it" : "they");
}

void check_compiler_messages(void)
{
    // Set back to 0 after the loop; a return added in between would leave the mode on for the
    // checks that follow.
    check_reporting_for_compiler(1);
    const CompileTrace *t = &compile_trace;
    for (int i = 0; i < t->message_count; i++) {
        const TraceMessage *m = &t->messages[i];
        const TraceLine *l = m->line >= 0 ? &t->lines[m->line] : nullptr;
        const char *text = l ? trace_text(l->handed >= 0 ? l->handed : l->raw) : "";
        const char *shown = text;
        // Drops the character in front of the file name. The range test relies on the include
        // causes standing together in their enum, from CAUSE_INCLUDE_OPEN to
        // CAUSE_INCLUDE_WARNINGS.
        if (m->cause >= CAUSE_INCLUDE_OPEN && m->cause <= CAUSE_INCLUDE_WARNINGS) shown = text + 1;
        char words[FINDING_TEXT];
        const char *cause = cause_text(m->cause, l ? l->section : ' ');
        snprintf(words, sizeof words, cause, shown_source(m->line, shown, -1));
        const char *header = m->cause == CAUSE_UNKNOWN_HEADER ? suggest_header(shown) : nullptr;
        if (header) {
            size_t n = strlen(words);
            // words holds at most 399 characters here, so the size left is at least 1; a
            // suggestion that does not fit is cut.
            snprintf(words + n, sizeof words - n, "; did you mean '%s'?", header);
        }
        // The bare format is passed, not the finished words, so two unknown headers with different
        // texts give the same value.
        check_report_sort(cause);
        // The sign of the code sets the severity and is dropped in print: -3 shows as "Error 3", 5
        // as "Warning 5". The words go in through %s, so a percent sign from the source is not
        // read as a format.
        check_report(m->line, 1, m->code < 0 ? SEV_ERROR : SEV_WARNING, "%s (%s %d)", words,
                     m->code < 0 ? "Error" : "Warning", m->code < 0 ? -m->code : m->code);
        if (m->cause == CAUSE_UNKNOWN_HEADER && l) quiet_cascade(m->line);
    }
    check_reporting_for_compiler(0);
}
