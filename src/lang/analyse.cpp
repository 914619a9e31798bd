/*
** One analysis of an adventure and what it found: the checker loaded and run, the
** files it read, the diagnostics in editor positions, and the conversion between
** the compiler's byte columns and the characters editors count.
*/
#include "lang/lang.h"
#include "lang/internal.h"

#include "base/cp437.h"
#include "base/utf8.h"
#include "check/check.h"
#include "compiler/compiler.h"

#include <cstdio>
#include <cstring>

static int loaded;   /* the checker holds an analysis */
static int unopened; /* the last source could not be opened */
static char unopened_path[LANG_TEXT];

int lang_analyse(const char *name)
{
    lang_release();
    char path[LANG_TEXT];
    if (check_run(name, path, sizeof path) < 0) {
        check_unload();
        lang_unopened(path);
        return -1;
    }
    loaded = 1;
    build_uses();
    return 0;
}

void lang_release(void)
{
    forget_uses();
    if (loaded) check_unload();
    loaded = 0;
    unopened = 0;
}

void lang_unopened(const char *path)
{
    lang_release();
    unopened = 1;
    snprintf(unopened_path, sizeof unopened_path, "%s", path);
}

int lang_file_count(void) { return loaded ? compile_trace.file_count : unopened; }

const char *lang_file_path(int file)
{
    if (unopened) return file == 0 ? unopened_path : "";
    return file >= 0 && file < lang_file_count() ? trace_text(compile_trace.files[file].name) : "";
}

int lang_file_of(const char *path)
{
    while (path[0] == '.' && path[1] == '/') path += 2;
    for (int i = 0; i < lang_file_count(); i++) {
        const char *p = lang_file_path(i);
        while (p[0] == '.' && p[1] == '/') p += 2;
        if (strcmp(p, path) == 0) return i;
    }
    return -1;
}

/* Characters in UTF-16 units for the first `bytes` bytes of a line as read: a
   byte that starts no well-formed UTF-8 sequence counts as one character, as an
   editor shows it as one replacement character. */
static int units_of(const char *raw, int bytes)
{
    int units = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(raw);
    int i = 0, length = static_cast<int>(strlen(raw));
    while (i < bytes && i < length) {
        unsigned long ch;
        int n = p[i] < 0x80 ? 1 : utf8_decode(p + i, length - i, &ch);
        if (n <= 0) n = 1;
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

int column_to_character(int trace_line, int column)
{
    if (trace_line < 0 || trace_line >= compile_trace.line_count || column < 1) return 0;
    const TraceLine *l = &compile_trace.lines[trace_line];
    /* A line converted from UTF-8 was handed on one byte per character. */
    if (l->charset == 'u') return column - 1;
    return units_of(trace_text(l->raw), column - 1);
}

int character_to_column(int trace_line, int character)
{
    if (trace_line < 0 || trace_line >= compile_trace.line_count || character < 0) return 1;
    const TraceLine *l = &compile_trace.lines[trace_line];
    if (l->charset == 'u') return character + 1;
    const char *raw = trace_text(l->raw);
    int bytes = 0, units = 0, length = static_cast<int>(strlen(raw));
    while (bytes < length && units < character) {
        bytes++;
        units = units_of(raw, bytes);
    }
    return bytes + 1;
}

void spot_of(int trace_line, int column, int length, LangSpot *spot)
{
    const CompileTrace *t = &compile_trace;
    if (trace_line < 0 || trace_line >= t->line_count) {
        *spot = LangSpot{0, 1, 0, 0};
        return;
    }
    spot->file = t->lines[trace_line].file;
    spot->line = t->lines[trace_line].number;
    spot->start = column_to_character(trace_line, column);
    spot->end = column_to_character(trace_line, column + length);
}

int trace_line_at(int file, int line)
{
    const CompileTrace *t = &compile_trace;
    if (!loaded) return -1;
    for (int i = 0; i < t->line_count; i++)
        if (t->lines[i].file == file && t->lines[i].number == line) return i;
    return -1;
}

void text_to_utf8(const char *text, char *out, int size)
{
    int n = text ? static_cast<int>(strlen(text)) : 0;
    int used = cp437_to_utf8(text ? text : "", n, out, size - 1);
    out[used] = '\0';
}

/* Finding texts quote the source's bytes: those that are no UTF-8 are taken as
   the code page the game shows, so the editor gets well-formed text. */
static void finding_to_utf8(const char *text, char *out, int size)
{
    int used = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p && used < size - 5) {
        unsigned long ch;
        int n = *p < 0x80
                    ? 1
                    : utf8_decode(p, static_cast<int>(strlen(reinterpret_cast<const char *>(p))), &ch);
        if (n > 0) {
            memcpy(out + used, p, static_cast<size_t>(n));
            used += n;
            p += n;
        } else {
            used += utf8_encode(cp437_char_of(*p), out + used);
            p++;
        }
    }
    out[used] = '\0';
}

int lang_diagnostic_count(void)
{
    if (unopened) return 1;
    if (!loaded) return 0;
    int n = 0, line, column;
    char severity;
    const char *text;
    while (check_finding(n, &line, &column, &severity, &text) == 0) n++;
    return n;
}

int lang_diagnostic(int i, LangDiagnostic *out)
{
    if (unopened) {
        if (i != 0) return -1;
        out->spot = LangSpot{0, 1, 0, 0};
        out->severity = SEV_ERROR;
        snprintf(out->text, sizeof out->text, "cannot open the source");
        return 0;
    }
    int line, column;
    char severity;
    const char *text;
    if (!loaded || check_finding(i, &line, &column, &severity, &text) < 0) return -1;
    if (line < 0) {
        out->spot = LangSpot{0, 1, 0, 0};
    } else {
        /* The finding's word runs to the next blank: the editor underlines it. */
        const TraceLine *l = &compile_trace.lines[line];
        const char *handed = trace_text(l->handed >= 0 ? l->handed : l->raw);
        int length = static_cast<int>(strlen(handed));
        int end = column - 1;
        while (end < length && handed[end] != ' ' && handed[end] != '\t') end++;
        spot_of(line, column, end - (column - 1), &out->spot);
        if (out->spot.end <= out->spot.start) out->spot.end = out->spot.start + 1;
    }
    out->severity = severity;
    finding_to_utf8(text, out->text, sizeof out->text);
    return 0;
}
