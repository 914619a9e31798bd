/*
** The compiler's trace for authors' tools: growing tables of the lines, words,
** fields, messages and unconvertible characters met while reading a source, with
** their texts kept in one growing buffer.  Every entry point does nothing while
** tracing is off, so the compiler calls them unconditionally.
*/
#include "compiler/trace.h"

#include <cstdlib>
#include <cstring>

// Gathers what the compiler reports into growable arrays, whose records refer to each other by
// index and to their texts by offset, because realloc may move any array. A source gets its index
// from trace_file, trace_line opens a line and makes it current, and trace_handed sets the start
// that columns are measured from. Words, fields, characters and script positions then attach to
// the current line. A cause waits in a static variable until the next trace_message takes it.
// Nothing is recorded before trace_begin, and trace_end frees it all.
CompileTrace compile_trace;

// At -1 there is no current line: words, fields and characters are then dropped, but a message is
// still kept, with -1 as its line.
static int current_line = -1;
static const char *current_base = nullptr;
static int pending_cause = CAUSE_NONE;

/* Room for one more record; 0, or -1 without memory (the record is then lost). */
static int room(void **table, int *cap, int used, size_t size)
{
    if (used < *cap) return 0;
    int n = *cap ? *cap * 2 : 64;
    void *p = realloc(*table, static_cast<size_t>(n) * size);
    // A failed realloc leaves the old block and its capacity untouched, so earlier records survive
    // and the next call tries again.
    if (!p) return -1;
    *table = p;
    *cap = n;
    return 0;
}

#define ROOM(table, used, cap)                                                                          \
    room(reinterpret_cast<void **>(&compile_trace.table), &compile_trace.cap, compile_trace.used,       \
         sizeof compile_trace.table[0])

// Copies the text with its terminator and returns its offset, or 0 when the buffer cannot grow.
static int keep_text(const char *text)
{
    CompileTrace *t = &compile_trace;
    int n = static_cast<int>(strlen(text)) + 1;
    if (t->text_used + n > t->text_cap) {
        // Doubles until the text fits: with 4000 bytes used and 200 to add, 4096 becomes 8192.
        int cap = t->text_cap ? t->text_cap : 4096;
        while (cap < t->text_used + n) cap *= 2;
        char *p = static_cast<char *>(realloc(t->text, static_cast<size_t>(cap)));
        if (!p) return 0;
        t->text = p;
        t->text_cap = cap;
    }
    memcpy(t->text + t->text_used, text, static_cast<size_t>(n));
    t->text_used += n;
    return t->text_used - n;
}

void trace_begin(int quiet)
{
    trace_end();
    compile_trace.on = 1;
    compile_trace.quiet = quiet;
    keep_text(""); /* offset 0 is the empty text */
}

void trace_end(void)
{
    CompileTrace *t = &compile_trace;
    free(t->text);
    free(t->files);
    free(t->lines);
    free(t->words);
    free(t->fields);
    free(t->messages);
    free(t->chars);
    // Clearing the pointers and capacities along with the switch lets the next trace start from
    // empty tables.
    memset(t, 0, sizeof *t);
    current_line = -1;
    current_base = nullptr;
    pending_cause = CAUSE_NONE;
}

// The pointer lasts only until the next text is kept or the trace ends, as growth may move the
// buffer; hold the offset instead.
const char *trace_text(int offset) { return compile_trace.text ? compile_trace.text + offset : ""; }

int trace_file(const char *path)
{
    CompileTrace *t = &compile_trace;
    if (!t->on || ROOM(files, file_count, file_cap) < 0) return -1;
    TraceFile *f = &t->files[t->file_count];
    f->name = keep_text(path);
    return t->file_count++;
}

int trace_line(int file, int number, char section, char charset, const char *line)
{
    CompileTrace *t = &compile_trace;
    current_base = nullptr;
    // A line that cannot be recorded also clears the current line, so that its words do not attach
    // to the one before.
    if (!t->on || file < 0 || ROOM(lines, line_count, line_cap) < 0) return current_line = -1;
    TraceLine *l = &t->lines[t->line_count];
    l->file = file;
    l->number = number;
    l->section = section;
    l->charset = charset;
    l->list = 0;
    l->script_index = -1;
    l->raw = keep_text(line);
    l->handed = -1;
    return current_line = t->line_count++;
}

void trace_handed(int line, const char *handed)
{
    current_line = line;
    current_base = handed;
    if (!compile_trace.on || line < 0) return;
    /* Most lines reach their handler as they were read: they share the copy. */
    TraceLine *l = &compile_trace.lines[line];
    l->handed = strcmp(trace_text(l->raw), handed) == 0 ? l->raw : keep_text(handed);
}

void trace_script(char list, int index)
{
    if (!compile_trace.on || current_line < 0) return;
    compile_trace.lines[current_line].list = list;
    compile_trace.lines[current_line].script_index = index;
}

static int column_of(const char *p)
{
    // A word 4 bytes past the start is in column 5; without a known start, or before it, the
    // column is 1.
    return current_base && p >= current_base ? static_cast<int>(p - current_base) + 1 : 1;
}

void trace_word(const char *word, char role, char letter, int slot, int operand)
{
    CompileTrace *t = &compile_trace;
    if (!t->on || current_line < 0 || ROOM(words, word_count, word_cap) < 0) return;
    TraceWord *w = &t->words[t->word_count++];
    w->line = current_line;
    w->column = static_cast<int16_t>(column_of(word));
    w->length = static_cast<int16_t>(strlen(word));
    w->role = role;
    w->letter = letter;
    w->slot = static_cast<int8_t>(slot);
    w->operand = static_cast<int8_t>(operand);
}

void trace_field(const char *field, char kind, int number, int index)
{
    CompileTrace *t = &compile_trace;
    if (!t->on || !field || current_line < 0 || ROOM(fields, field_count, field_cap) < 0) return;
    TraceField *f = &t->fields[t->field_count++];
    f->line = current_line;
    f->column = column_of(field);
    f->length = static_cast<int>(strlen(field));
    f->kind = kind;
    f->number = number;
    f->index = index;
}

// The caller counts the column: utf8_to_cp437 adds one per byte it writes, so after one two-byte
// character the next is in column 2.
void trace_char(int column, unsigned long character)
{
    CompileTrace *t = &compile_trace;
    if (!t->on || current_line < 0 || ROOM(chars, char_count, char_cap) < 0) return;
    TraceChar *c = &t->chars[t->char_count++];
    c->line = current_line;
    c->column = column;
    c->character = character;
}

void trace_cause(int cause) { pending_cause = cause; }

int trace_message(int code)
{
    int cause = pending_cause;
    // Cleared before any test, so that a cause never passes to a later message, even when tracing
    // is off or the code is 0.
    pending_cause = CAUSE_NONE;
    CompileTrace *t = &compile_trace;
    if (!t->on || code == 0) return 0;
    if (ROOM(messages, message_count, message_cap) == 0) {
        TraceMessage *m = &t->messages[t->message_count++];
        m->line = current_line;
        m->code = code;
        m->cause = cause;
    }
    // The answer is the same when the record was lost for want of memory.
    return t->quiet;
}

void trace_set_current_line(int line)
{
    current_line = line;
    // The start of the handed line is forgotten, so columns read 1 until trace_handed is called
    // again.
    current_base = nullptr;
}
