/*
** Checks of what lines hold and of the texts: tabs and control bytes inside a
** line, a file that looks like UTF-8 without CharSet=u, characters that CharSet=u
** cannot convert, %name% references that name no variable, and descriptions,
** names and status lines longer than their panes, measured with the pane
** writer's own wrap.
*/
#include "check/check.h"

#include "base/cp437.h"
#include "base/utf8.h"
#include "compiler/compiler.h"
#include "console/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// WIDEST_VALUE is the 16-bit minimum: "-32768" prints as six characters, one more than "32767", so
// no other 16-bit value takes more room in a text.
enum { DESCRIPTION_LINES = 20, NAME_LINES_WITH_STATUS = 2, WIDEST_VALUE = -32768 };
enum { PIECE_MARK_AT = 510 }; /* where a read cut from a longer line ends */

/* The character column of byte `at` of the line: UTF-8 lines count characters. */
static int column_at(const char *text, int at, char charset)
{
    // Outside CharSet=u each byte is one character, so the zero-based byte index becomes a
    // one-based column by adding 1.
    if (charset != 'u') return at + 1;
    int column = 1;
    // Bytes of the form 10xxxxxx continue a character and are not counted. For C3 A9 followed by a
    // tab, `at` is 2: C3 raises the column to 2, A9 leaves it there, and the tab is reported at
    // column 2.
    for (int i = 0; i < at; i++)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) column++;
    return column;
}

// The encoder's return value is the length it wrote, which places the terminator; five bytes hold
// the longest sequence of four and its NUL.
static void utf8_of(unsigned long ch, char out[5]) { out[utf8_encode(ch, out)] = '\0'; }

// Scans the raw line rather than the handed one, and reports each offending byte separately. The
// section decides only the wording for tabs, since in the event and action lists a tab changes how
// words are split.
static void control_bytes(int line, const TraceLine *l)
{
    const char *text = trace_text(l->raw);
    int script = l->section == 'e' || l->section == 'a';
    for (int i = 0; text[i]; i++) {
        // Without the cast, a signed char would make bytes from 0x80 up negative, and they would
        // pass the `c < 32` test as control bytes.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
            check_report(line, column_at(text, i, l->charset), SEV_WARNING, "tab inside the line%s",
                         script ? ": script words are split at blanks only, so it joins the words "
                                  "around it into one"
                                : ": it is drawn as a character, not as space");
        else if (c < 32 || c == 127)
            check_report(line, column_at(text, i, l->charset), SEV_WARNING,
                         "control byte 0x%02X inside the line", c);
    }
}

/* Per file: whether its lines read without CharSet=u look like UTF-8. */
struct Utf8Sign {
    // The three first_ fields describe a real place only once `sequences` is above 0.
    int first_line, first_column;
    unsigned long first_character;
    int sequences, stray_bytes;
};

// Adds one line's evidence to its file's sign. `from` is 3 on a line that opens with a byte order
// mark, because EF BB BF is itself a valid sequence and would otherwise count as evidence.
static void look_for_utf8(int line, const TraceLine *l, Utf8Sign *sign, int from)
{
    const unsigned char *text = reinterpret_cast<const unsigned char *>(trace_text(l->raw));
    int len = static_cast<int>(strlen(trace_text(l->raw)));
    for (int i = from; i < len; i++) {
        if (text[i] < 0x80) continue;
        // 0xFF cannot occur in UTF-8, so the mark of a cut line would count as a stray byte and
        // silence the warning for the whole file.
        if (i == PIECE_MARK_AT && text[i] == 0xFF) continue;
        unsigned long ch;
        int n = utf8_decode(text + i, len - i, &ch);
        // A byte that starts no valid sequence is counted and the scan resumes at the very next
        // byte. One such byte in a file is enough to suppress its UTF-8 warning.
        if (n <= 0) {
            sign->stray_bytes++;
            continue;
        }
        // The old count is compared, so only the file's first sequence records its place.
        if (sign->sequences++ == 0) {
            sign->first_line = line;
            sign->first_column = i + 1;
            sign->first_character = ch;
        }
        // The loop's own i++ supplies the last step: a three-byte sequence at 4 moves i to 6, then
        // to 7.
        i += n - 1;
    }
}

void check_lines(void)
{
    const CompileTrace *t = &compile_trace;
    /* One pass over the lines, each file's signs of UTF-8 kept apart. */
    Utf8Sign *signs =
        static_cast<Utf8Sign *>(malloc(sizeof(Utf8Sign) * static_cast<size_t>(t->file_count + 1)));
    // Zeroed flags, one per file, telling whether a line of that file has been met. The extra
    // element keeps both requests above zero bytes when there are no files.
    unsigned char *seen =
        static_cast<unsigned char *>(calloc(static_cast<size_t>(t->file_count + 1), 1));
    // Either allocation may have failed alone; free accepts the null one. The check of
    // unconvertible characters further down is then skipped too.
    if (!signs || !seen) {
        free(signs);
        free(seen);
        return;
    }
    for (int f = 0; f < t->file_count; f++) signs[f] = Utf8Sign{-1, 1, 0, 0, 0};
    for (int i = 0; i < t->line_count; i++) {
        const TraceLine *l = &t->lines[i];
        // The file number indexes both arrays, so a line without a valid one must be dropped here.
        if (l->file < 0 || l->file >= t->file_count) continue;
        const char *raw = trace_text(l->raw);
        // A byte order mark counts only on the first line met of each file, so this test has to
        // come before `seen` is set.
        int mark = !seen[l->file] && memcmp(raw, "\xEF\xBB\xBF", 3) == 0;
        if (mark)
            check_report(i, 1, SEV_WARNING,
                         "the file starts with a UTF-8 byte order mark: the compiler reads it as "
                         "part of the first line; save the file without it");
        seen[l->file] = 1;
        if (l->handed >= 0) control_bytes(i, l);
        // The charset is kept per line, so lines read under CharSet=u add nothing to the file's
        // sign.
        if (l->charset != 'u') look_for_utf8(i, l, &signs[l->file], mark ? 3 : 0);
    }
    for (int f = 0; f < t->file_count; f++) {
        const Utf8Sign &sign = signs[f];
        // Both conditions are needed: text in a one-byte charset can hold a pair that happens to
        // decode, but an accented letter followed by a plain one gives a stray byte.
        if (sign.sequences > 0 && sign.stray_bytes == 0) {
            char shown[5];
            utf8_of(sign.first_character, shown);
            check_report(sign.first_line, sign.first_column, SEV_WARNING,
                         "this file looks like UTF-8 ('%s' here) but does not say CharSet=u in "
                         "[System]: its characters will show as pairs of wrong ones",
                         shown_bytes(shown, -1));
        }
    }
    free(signs);
    free(seen);
    for (int i = 0; i < t->char_count; i++) {
        const TraceChar *c = &t->chars[i];
        // The top bit marks a raw byte that did not decode, held in the low eight bits: 0x800000E9
        // is reported as byte 0xE9. Without it the value is a code point.
        if (c->character & 0x80000000UL) {
            check_report(c->line, c->column, SEV_WARNING,
                         "byte 0x%02lX is not UTF-8; CharSet=u makes it '?'", c->character & 0xFF);
        } else {
            char shown[5];
            utf8_of(c->character, shown);
            check_report(c->line, c->column, SEV_WARNING,
                         "'%s' (U+%04lX) has no character in the font; CharSet=u makes it '?'",
                         shown_bytes(shown, -1), c->character);
        }
    }
}

/* How a text fares with its variables at 0 and at their widest: 0 fits, 1 fits
   only while the variables stay short, 2 does not fit. */
static int fit(const char *text, int pane, int most, int *lines)
{
    *lines = pane_text_lines(text, pane, 0);
    // Too long already with the values as they stand, so the wide measurement is not needed.
    if (*lines > most) return 2;
    if (!strchr(text, '%')) return 0;
    // The pane writer reads values from the world, so they are changed there for the second
    // measurement. Entry 0 is the placeholder and is left alone.
    for (int v = 1; v < world.vars.count; v++) world.vars.rows[v].value = WIDEST_VALUE;
    int wide = pane_text_lines(text, pane, 0);
    // Values go back to 0, not to a saved copy, so this relies on the variables standing at 0 when
    // the checks run.
    for (int v = 1; v < world.vars.count; v++) world.vars.rows[v].value = 0;
    if (wide > most) {
        *lines = wide;
        // The caller's message must give the wide line count, not the one measured at 0.
        return 1;
    }
    return 0;
}

// Verdict 2 is a warning and verdict 1 a note, as the latter depends on play; verdict 0 reports
// nothing.
static void report_fit(int verdict, int line, const char *what, int lines, const char *room, int most)
{
    if (verdict == 2)
        check_report(line, 1, SEV_WARNING, "%s takes %d lines; %s %d", what, lines, room, most);
    else if (verdict == 1)
        check_report(line, 1, SEV_NOTE,
                     "%s takes %d lines when its variables are at their widest "
                     "(%d); %s %d",
                     what, lines, WIDEST_VALUE, room, most);
}

/* Each %name% of the text that names no variable: the pane writer shows 0 there.
   The names are cut to the 8 characters that count, as the writer cuts them. */
static void unknown_references(const char *text, int line, int column)
{
    if (!text) return;
    for (const char *p = text; (p = strchr(p, '%')) != nullptr;) {
        // A doubled percent sign is passed as a pair, so its second half does not open a name: in
        // "50%% of %gold%" only gold is looked up.
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        const char *close = strchr(p + 1, '%');
        // A last percent sign without a partner opens no reference, and nothing after it can.
        if (!close) return;
        char name[9];
        size_t n = static_cast<size_t>(close - p - 1) < 8 ? static_cast<size_t>(close - p - 1) : 8;
        memcpy(name, p + 1, n);
        name[n] = '\0';
        // Index 0 is the placeholder entry, so it stands for "not found". The report shows the
        // name in full although only its first 8 characters were looked up.
        if (find_var(name) == 0)
            check_report(line, column, SEV_WARNING, "'%%%s%%' names no variable; it shows as 0",
                         shown_world(p + 1, static_cast<int>(close - p - 1)));
        // The closing sign is consumed, so it cannot open another name: "%a%b%c%" refers to a and
        // c, with b as plain text.
        p = close + 1;
    }
}

static void check_references(void)
{
    const TraceField *status = find_field(FIELD_SETTING, 0, SYS_STATUSLINE);
    // The setting is checked only if the source has a field for it, which also gives the place to
    // report.
    if (status) unknown_references(world.settings.status_line, status->line, status->column);
    const TraceField *prompt = find_field(FIELD_SETTING, 0, SYS_PROMPT);
    if (prompt) unknown_references(world.settings.prompt, prompt->line, prompt->column);
    // Locations count from 0, while the other records below start at 1. Their texts are reported
    // at column 1 of the record's line, not at the reference itself.
    for (int l = 0; l <= world.last_location; l++) {
        if (!location_defined(l)) continue;
        unknown_references(text_of(world.locations[l].name), record_line('l', l), 1);
        unknown_references(text_of(world.locations[l].description), record_line('l', l), 1);
    }
    for (int o = 1; o <= world.last_object; o++) {
        if (!object_defined(o)) continue;
        unknown_references(text_of(world.objects[o].name), record_line('o', o), 1);
        unknown_references(text_of(world.objects[o].examine), record_line('o', o), 1);
    }
    for (int m = 1; m <= world.last_message; m++)
        if (message_defined(m)) unknown_references(text_of(world.messages[m]), record_line('m', m), 1);
    for (int y = 1; y < SYSMSG_COUNT; y++)
        if (sysmsg_defined(y)) unknown_references(text_of(world.sysmsgs[y]), record_line('y', y), 1);
    for (int i = 1; i <= world.last_show; i++)
        if (show_defined(i)) unknown_references(text_of(world.shows[i].text), record_line('i', i), 1);
}

void check_texts(void)
{
    check_references();
    char status[sizeof world.settings.status_line + 1];
    // The setting may fill its array with no terminator, so it is copied into a buffer one byte
    // longer before it is measured as a string.
    memcpy(status, world.settings.status_line, sizeof world.settings.status_line);
    status[sizeof world.settings.status_line] = '\0';
    int lines;
    if (status[0]) {
        const TraceField *f = find_field(FIELD_SETTING, 0, SYS_STATUSLINE);
        int verdict = fit(status, PANE_NAME, 1, &lines);
        if (verdict == 2)
            check_report(f ? f->line : -1, f ? f->column : 1, SEV_WARNING,
                         "the status line is wider than its box: it takes %d lines of 47 characters, "
                         "drawn over each other",
                         lines);
        else if (verdict == 1)
            check_report(f ? f->line : -1, f ? f->column : 1, SEV_NOTE,
                         "the status line is wider than its box when its variables are at their "
                         "widest (%d)",
                         WIDEST_VALUE);
    }
    for (int l = 0; l <= world.last_location; l++) {
        if (!location_defined(l)) continue;
        int line = record_line('l', l);
        const char *description = text_of(world.locations[l].description);
        if (description) {
            int verdict = fit(description, PANE_DESCRIPTION, DESCRIPTION_LINES, &lines);
            report_fit(verdict, line, "the description", lines, "its pane shows", DESCRIPTION_LINES);
        }
        // The name is held to two lines only when a status line shares its box; without one its
        // length is not checked.
        if (status[0]) {
            int verdict =
                fit(text_of(world.locations[l].name), PANE_NAME, NAME_LINES_WITH_STATUS, &lines);
            report_fit(verdict, line, "the name", lines, "above the status line its box shows",
                       NAME_LINES_WITH_STATUS);
        }
    }
}
