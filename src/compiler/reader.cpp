/*
** The source reader: reads a source file in pieces of at most 510 bytes, undoes
** the scrambling, cuts comments, converts accents, follows include lines,
** recognises the section headers and hands every other line to the handler of
** the current section, printing each problem at once through `error`.
*/
#include "compiler/compiler.h"
#include "compiler/state.h"
#include "base/files.h"
#include "base/printable.h"
#include "compiler/trace.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

enum { LINE_BUFFER = 512, READ_MAX = 510 };
enum { REPORTED_PATH_MAX = 1024 }; /* of a path in a message on standard error */
enum { CONTINUED = 0xFF };         /* last byte of a piece cut from a longer line */

enum Section {
    SECTION_NONE,
    SECTION_SYSTEM,
    SECTION_SYSMSG,
    SECTION_DIRECTIONS,
    SECTION_SHOWS,
    SECTION_LOCATIONS,
    SECTION_OBJECTS,
    SECTION_MESSAGES,
    SECTION_VERBS,
    SECTION_NOUNS,
    SECTION_VARS,
    SECTION_EVENTS,
    SECTION_ACTIONS
};

/* The sections as the trace names them, in the order of Section. */
static const char section_letters[] = " sydilomvnfea";

struct Header {
    const char *text;
    Section section;
};

static const Header headers[] = {
    {"[System]", SECTION_SYSTEM},
    {"[Sysmsg]", SECTION_SYSMSG},
    {"[Directions]", SECTION_DIRECTIONS},
    {"[Intro]", SECTION_SHOWS},
    {"[Shows]", SECTION_SHOWS},
    {"[Locations]", SECTION_LOCATIONS},
    {"[Objects]", SECTION_OBJECTS},
    {"[Messages]", SECTION_MESSAGES},
    {"[Verbs]", SECTION_VERBS},
    {"[Nouns]", SECTION_NOUNS},
    {"[Vars]", SECTION_VARS},
    {"[Events]", SECTION_EVENTS},
    {"[Actions]", SECTION_ACTIONS},
};

/* Prints a source's bytes.  On a terminal, control bytes (C0, DEL and C1) are shown
   as \xHH escapes, so a source cannot retitle, clear or ring the user's terminal;
   to a pipe or file every byte goes as it is. */
static void print_source_text(const char *text, int terminal)
{
    if (!terminal) {
        fputs(text, stdout);
        return;
    }
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        if (*p < 0x20 || (*p >= 0x7F && *p < 0xA0))
            printf("\\x%02X", *p);
        else
            putchar(*p);
    }
}

const char *section_header(int i)
{
    return i >= 0 && i < static_cast<int>(sizeof headers / sizeof headers[0]) ? headers[i].text
                                                                              : nullptr;
}

extern "C" int error(const char *line, int code, int line_number, const char *path)
{
    if (trace_message(code) || code == 0) return 0;
    int terminal = isatty(fileno(stdout)) != 0;
    if (code < 0)
        printf("Error %d ", -code);
    else
        printf("Warning %d ", code);
    printf("at line %d in file ", line_number);
    print_source_text(path, terminal);
    printf(":\n");
    print_source_text(line, terminal);
    printf("\n");
    return 0;
}

void rot13_line(char *line)
{
    for (unsigned char *p = reinterpret_cast<unsigned char *>(line); *p; p++) {
        unsigned char c = *p;
        if ((c >= 'a' && c <= 'm') || (c >= 'A' && c <= 'M'))
            *p = static_cast<unsigned char>(c + 13);
        else if ((c >= 'n' && c <= 'z') || (c >= 'N' && c <= 'Z'))
            *p = static_cast<unsigned char>(c - 13);
    }
}

/* Latin-1 accented letters to their code page 437 places.  The section sign is
   the one byte the builds differ in: each takes the byte its platform's own
   console shows as one, chosen by the build (KQM_SECTION_SIGN_BYTE). */
static unsigned char accent_of(unsigned char c)
{
    switch (c) {
    case 0xE0: return 0x85;
    case 0xE8: return 0x8A;
    case 0xEC: return 0x8D;
    case 0xF2: return 0x95;
    case 0xF9: return 0x97;
    case 0xE9: return 0x82;
    case 0xE7: return 0x87;
    case 0xB0: return 0xF8;
    case 0xA7: return KQM_SECTION_SIGN_BYTE;
    case 0xA3: return 0x9C;
    default: return c;
    }
}

void convert_charset(char *line, char charset)
{
    if (charset == 'u') utf8_to_cp437(line);
    if (charset != 'w') return;
    for (unsigned char *p = reinterpret_cast<unsigned char *>(line); *p; p++)
        if (*p >= 0xA3) *p = accent_of(*p);
}

static void fold_result(int *result, int code)
{
    if (code < 0)
        *result = -1;
    else if (code > 0 && *result == 0)
        *result = 1;
}

/* What one file may still cost, in bytes read; when it or the compilation's whole
   allowance runs out, the rest of the file is not read.  A read that fails (an
   error, or a file that blocked past its wait) ends the file too. */
struct Budget {
    long long left;
    int exhausted;
    int unreadable;
};

/* Charges n bytes; 0 while the file and the compilation both have room left. */
static int charge(Budget *budget, long long n)
{
    budget->left -= n;
    compiler_state.bytes_read += n;
    if (budget->left < 0 || compiler_state.bytes_read > SOURCE_TOTAL_BYTES_MAX) budget->exhausted = 1;
    return budget->exhausted ? -1 : 0;
}

/* One read of at most 510 bytes into `buf` (LINE_BUFFER bytes).  Returns 0 at the
   end of the file or of its budget, else 1.  The piece ends at its first NUL; a
   piece that fills the read without reaching the line end keeps the continuation
   byte as its last byte.  A line holding a NUL ends there for good: the rest of
   that physical line is skipped, so it is counted once and the reading stays in
   step. */
static int read_piece(FILE *file, char *buf, Budget *budget)
{
    if (budget->exhausted) return 0;
    memset(buf, 1, LINE_BUFFER);
    if (!fgets(buf, READ_MAX + 1, file)) {
        budget->unreadable = ferror(file) != 0;
        return 0;
    }
    const char *end = static_cast<const char *>(memchr(buf, '\n', READ_MAX));
    int ended = end != nullptr;
    if (charge(budget, ended ? static_cast<long long>(end - buf + 1) : READ_MAX + 0LL) < 0) return 0;
    int length = READ_MAX;
    while (length > 0 && buf[length] != '\0') length--;
    buf[READ_MAX] = static_cast<char>(CONTINUED);
    buf[READ_MAX + 1] = '\0';
    size_t text = strlen(buf);
    if (!ended && static_cast<int>(text) < length) {
        int c;
        while ((c = getc(file)) != EOF && c != '\n')
            if (charge(budget, 1) < 0) return 0;
        if (c == EOF && ferror(file)) budget->unreadable = 1;
    }
    return 1;
}

static int call_handler(Section section, char *line, char *charset)
{
    switch (section) {
    case SECTION_SYSTEM: return read_system_line(line, charset);
    case SECTION_SYSMSG: return read_sysmsg_line(line);
    case SECTION_DIRECTIONS: return read_direction_line(line);
    case SECTION_SHOWS: return read_show_line(line);
    case SECTION_LOCATIONS: return read_location_line(line);
    case SECTION_OBJECTS: return read_object_line(line);
    case SECTION_MESSAGES: return read_message_line(line);
    case SECTION_VERBS: return read_word_line(line, &world.verbs);
    case SECTION_NOUNS: return read_word_line(line, &world.nouns);
    case SECTION_VARS: return read_vars_line(line);
    case SECTION_EVENTS: return compile_script_line(line, &world.events);
    case SECTION_ACTIONS: return compile_script_line(line, &world.actions);
    default: return because(CAUSE_NO_SECTION, 1);
    }
}

int read_source(FILE *file, const char *path)
{
    char line[LINE_BUFFER];
    char work[LINE_BUFFER]; /* the handler's copy: it splits fields in place */
    Section section = SECTION_NONE;
    char charset = ' ';
    int scrambled = 0;
    int line_number = 0;
    int result = 0;
    Budget budget = {SOURCE_FILE_BYTES_MAX, 0, 0};
    int traced_file = trace_file(path);

    while (!(compiler_state.trouble & SOURCE_NO_MEMORY) && read_piece(file, line, &budget)) {
        if (line_number == 0
            && compare_nocase_n(line,
                                "\x15"
                                "crypt\x15",
                                7)
                   == 0) {
            scrambled = 1;
            continue;
        }
        line_number++;
        if (scrambled) rot13_line(line);
        if (line[0] == '|') continue;
        line[strcspn(line, "\n\r|")] = '\0';
        int traced = trace_line(traced_file, line_number, section_letters[section], charset, line);
        convert_charset(line, charset);

        if (line[0] == '@') {
            trace_handed(traced, line);
            int code = include_source(line + 1);
            trace_set_current_line(traced);
            if (compiler_state.trouble & SOURCE_NO_MEMORY)
                trace_message(code);
            else
                error(line, code, line_number, path);
            fold_result(&result, code);
            continue;
        }
        if (line[strspn(line, " \t")] == '\0') continue;

        int header = -1;
        for (int h = 0; h < static_cast<int>(sizeof headers / sizeof headers[0]); h++) {
            if (compare_nocase_n(line, headers[h].text, static_cast<int>(strlen(headers[h].text)))
                == 0) {
                header = h;
                break;
            }
        }
        if (header >= 0) {
            section = headers[header].section;
            continue;
        }
        int code;
        if (line[0] == '[') {
            code = because(CAUSE_UNKNOWN_HEADER, -1);
        } else {
            memcpy(work, line, strlen(line) + 1);
            trace_handed(traced, work);
            code = call_handler(section, work, &charset);
        }
        /* Without memory every later line would fail the same way: one message
           below says so instead. */
        if (compiler_state.trouble & SOURCE_NO_MEMORY)
            trace_message(code);
        else
            error(line, code, line_number, path);
        fold_result(&result, code);
    }
    if (budget.exhausted || budget.unreadable) {
        char shown[4 * REPORTED_PATH_MAX + 1];
        printable_source_text(path, static_cast<int>(strnlen(path, REPORTED_PATH_MAX)), shown,
                              sizeof shown);
        if (budget.exhausted)
            fprintf(stderr,
                    "kqm: %s: too much source (a file may hold %d MiB, a compilation %d MiB); "
                    "the rest is not read\n",
                    shown, SOURCE_FILE_BYTES_MAX >> 20, SOURCE_TOTAL_BYTES_MAX >> 20);
        else
            fprintf(stderr, "kqm: %s cannot be read to its end; the rest is not read\n", shown);
        compiler_state.trouble |= budget.exhausted ? SOURCE_CUT : SOURCE_UNREADABLE;
        trace_cause(budget.exhausted ? CAUSE_SOURCE_CUT : CAUSE_SOURCE_UNREADABLE);
        trace_message(-1);
        result = -1;
    }
    if ((compiler_state.trouble & SOURCE_NO_MEMORY) && compiler_state.include_depth == 0) {
        fprintf(stderr, "kqm: not enough memory for the adventure's tables; the source is not "
                        "read to its end\n");
        result = -1;
    }
    return result;
}

int include_source(const char *path)
{
    /* A file that includes itself, directly or through others, would otherwise
       hold one more open file per level until the process runs out. */
    if (compiler_state.include_depth >= INCLUDE_DEPTH_MAX) return because(CAUSE_INCLUDE_DEPTH, -3);
    /* Files that include each other several times over would otherwise be read a
       number of times that grows with every level. */
    if (compiler_state.includes_opened >= INCLUDE_FILES_MAX) {
        if (compiler_state.includes_opened++ == INCLUDE_FILES_MAX)
            fprintf(stderr, "kqm: more than %d include files; no more are read\n", INCLUDE_FILES_MAX);
        compiler_state.trouble |= SOURCE_CUT;
        return because(CAUSE_INCLUDE_COUNT, -3);
    }
    /* Read as bytes, as on every platform: a Windows text stream would end the file
       at a Ctrl+Z byte and change what a 510-byte read holds.  Only a regular file
       is read: a FIFO, device or folder cannot be opened, as a missing file. */
    FILE *file = open_regular(path, "rb");
    if (!file) return because(CAUSE_INCLUDE_OPEN, -3);
    compiler_state.includes_opened++;
    compiler_state.include_depth++;
    int result = read_source(file, path);
    compiler_state.include_depth--;
    fclose(file);
    return because(result < 0 ? CAUSE_INCLUDE_ERRORS : CAUSE_INCLUDE_WARNINGS, result);
}
