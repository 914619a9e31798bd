/*
** The findings of a check run: collected as the checks make them, then sorted
** (the compiler's own first, in the order it met them; the rest by file, line and
** column) and printed in the form editors and CI read,
**
**   FILE:LINE:COLUMN: error|warning|note: TEXT
**
** A finding whose text repeats is kept at its first places only, and the rest of
** its kind become one line with their count, so that a source of a million equal
** mistakes costs memory for a handful; and one sort of finding (one wording, or
** one cause of the compiler's) keeps its first thousand different texts, the
** rest again one line with their count.  So what the store holds is bounded by
** the checks there are, not by the number of findings.
*/
#include "check/check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { FINDING_TEXT = 400 };

/* A finding's place, which is also its place in the sorted report. */
struct Place {
    int line; /* in the trace; -1 the main file's first line */
    int column;
    int from_compiler;
    int order; /* when it was made */
};

struct Finding {
    Place place;
    int kind; /* its entry in `kinds` */
};

/* All findings with one severity and text. */
struct Kind {
    uint64_t hash;
    int text; /* offset in `texts` */
    char severity;
    int kept[FINDINGS_PER_KIND]; /* entries of `findings` */
    int kept_count;
    int latest; /* of `kept`, the one last in report order once full */
    int more;   /* findings of the kind past the kept ones */
    Place first_more, last_more;
};

static struct {
    Finding *findings;
    int finding_count, finding_cap;
    Kind *kinds;
    int kind_count, kind_cap;
    int *slots; /* hash of kinds, -1 empty */
    int slot_cap;
    char *texts;
    size_t text_used, text_cap;
    int orders;
    int lost; /* findings dropped for want of memory */
    int compiler_reporting;
    const char *next_template; /* the sort of the next finding, when not its format */
    unsigned char *quiet;      /* per trace line: its findings are left out */
    int quiet_size;
    CheckFinding *sorted; /* the report, made by check_findings_done */
    int sorted_count;
    int done; /* the report holds every finding made */
} store;

static uint64_t hash_of(char severity, const char *text)
{
    uint64_t h = 1469598103934665603ull ^ static_cast<unsigned char>(severity);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
        h = (h ^ *p) * 1099511628211ull;
    return h;
}

static const char *text_at(int offset) { return store.texts + offset; }

/* Copies text into the text store: its offset, -1 without memory. */
static int keep_text(const char *text)
{
    size_t n = strlen(text) + 1;
    if (store.text_used + n > store.text_cap) {
        size_t cap = store.text_cap ? store.text_cap : 4096;
        while (cap < store.text_used + n) cap *= 2;
        char *p = static_cast<char *>(realloc(store.texts, cap));
        if (!p) return -1;
        store.texts = p;
        store.text_cap = cap;
    }
    memcpy(store.texts + store.text_used, text, n);
    store.text_used += n;
    return static_cast<int>(store.text_used - n);
}

static int grow_slots(void)
{
    int cap = store.slot_cap ? store.slot_cap * 2 : 256;
    int *slots = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(cap)));
    if (!slots) return -1;
    for (int i = 0; i < cap; i++) slots[i] = -1;
    for (int k = 0; k < store.kind_count; k++) {
        int s = static_cast<int>(store.kinds[k].hash & static_cast<uint64_t>(cap - 1));
        while (slots[s] >= 0) s = (s + 1) & (cap - 1);
        slots[s] = k;
    }
    free(store.slots);
    store.slots = slots;
    store.slot_cap = cap;
    return 0;
}

/* The kind of a severity and text: the existing one, else a new one when `make`
   (else -2); -1 without memory. */
static int kind_of(char severity, const char *text, int make)
{
    uint64_t h = hash_of(severity, text);
    if ((store.kind_count + 1) * 2 > store.slot_cap && grow_slots() < 0) return -1;
    int s = static_cast<int>(h & static_cast<uint64_t>(store.slot_cap - 1));
    for (; store.slots[s] >= 0; s = (s + 1) & (store.slot_cap - 1)) {
        const Kind *k = &store.kinds[store.slots[s]];
        if (k->hash == h && k->severity == severity && strcmp(text_at(k->text), text) == 0)
            return store.slots[s];
    }
    if (!make) return -2;
    if (store.kind_count == store.kind_cap) {
        int cap = store.kind_cap ? store.kind_cap * 2 : 64;
        void *p = realloc(store.kinds, sizeof(Kind) * static_cast<size_t>(cap));
        if (!p) return -1;
        store.kinds = static_cast<Kind *>(p);
        store.kind_cap = cap;
    }
    int offset = keep_text(text);
    if (offset < 0) return -1;
    Kind *k = &store.kinds[store.kind_count];
    memset(k, 0, sizeof *k);
    k->hash = h;
    k->text = offset;
    k->severity = severity;
    store.slots[s] = store.kind_count;
    return store.kind_count++;
}

static int number_of_line(int line)
{
    return line >= 0 && line < compile_trace.line_count ? compile_trace.lines[line].number : 1;
}

static int file_index(int line)
{
    return line >= 0 && line < compile_trace.line_count ? compile_trace.lines[line].file : 0;
}

static bool before(const Place &a, const Place &b)
{
    if (a.from_compiler != b.from_compiler) return a.from_compiler > b.from_compiler;
    if (a.from_compiler) return a.order < b.order;
    if (file_index(a.line) != file_index(b.line)) return file_index(a.line) < file_index(b.line);
    if (number_of_line(a.line) != number_of_line(b.line))
        return number_of_line(a.line) < number_of_line(b.line);
    if (a.column != b.column) return a.column < b.column;
    return a.order < b.order;
}

static void count_more(Kind *k, const Place &p)
{
    if (k->more == 0 || before(p, k->first_more)) k->first_more = p;
    if (k->more == 0 || before(k->last_more, p)) k->last_more = p;
    k->more++;
}

/* Which of the kind's kept findings comes last in the report. */
static void latest_kept(Kind *k)
{
    k->latest = 0;
    for (int i = 1; i < k->kept_count; i++)
        if (before(store.findings[k->kept[k->latest]].place, store.findings[k->kept[i]].place))
            k->latest = i;
}

/* Keeps the finding among the first FINDINGS_PER_KIND of its kind in report
   order; the one it displaces, or the finding itself, is counted as one more. */
static void add_finding(int kind, const Place &p)
{
    Kind *k = &store.kinds[kind];
    if (k->kept_count == FINDINGS_PER_KIND) {
        Finding *f = &store.findings[k->kept[k->latest]];
        if (before(p, f->place)) {
            count_more(k, f->place);
            f->place = p;
            latest_kept(k);
        } else {
            count_more(k, p);
        }
        return;
    }
    if (store.finding_count == store.finding_cap) {
        int cap = store.finding_cap ? store.finding_cap * 2 : 64;
        void *q = realloc(store.findings, sizeof(Finding) * static_cast<size_t>(cap));
        if (!q) {
            store.lost++;
            return;
        }
        store.findings = static_cast<Finding *>(q);
        store.finding_cap = cap;
    }
    store.findings[store.finding_count] = Finding{p, kind};
    k->kept[k->kept_count++] = store.finding_count++;
    if (k->kept_count == FINDINGS_PER_KIND) latest_kept(k);
}

void check_quiet_line(int line)
{
    if (line < 0 || line >= compile_trace.line_count) return;
    if (!store.quiet) {
        store.quiet_size = compile_trace.line_count;
        store.quiet = static_cast<unsigned char *>(calloc(static_cast<size_t>(store.quiet_size), 1));
        if (!store.quiet) return;
    }
    if (line < store.quiet_size) store.quiet[line] = 1;
}

/* The findings made from one format: how many different texts it gave, and the
   ones left out past TEXTS_PER_TEMPLATE of them. */
struct Template {
    const char *format;
    int texts;
    int left_out;
    char severity;
    Place first, last; /* of those left out, in report order */
    char first_text[FINDING_TEXT];
};

enum { TEMPLATE_SLOTS = 1024 }; /* far more than the checks have formats */

static Template *templates[TEMPLATE_SLOTS];

/* The format's record, made at its first finding; null without memory. */
static Template *template_of(const char *format)
{
    uint32_t s =
        static_cast<uint32_t>((reinterpret_cast<uintptr_t>(format) * 0x9E3779B97F4A7C15ull) >> 40)
        & (TEMPLATE_SLOTS - 1);
    for (int tries = 0; tries < TEMPLATE_SLOTS; tries++, s = (s + 1) & (TEMPLATE_SLOTS - 1)) {
        if (templates[s] && templates[s]->format == format) return templates[s];
        if (!templates[s]) {
            templates[s] = static_cast<Template *>(calloc(1, sizeof(Template)));
            if (templates[s]) templates[s]->format = format;
            return templates[s];
        }
    }
    return nullptr;
}

static void leave_out(Template *t, char severity, const char *text, const Place &p)
{
    if (t->left_out == 0 || before(p, t->first)) {
        t->first = p;
        t->severity = severity;
        snprintf(t->first_text, sizeof t->first_text, "%s", text);
    }
    if (t->left_out == 0 || before(t->last, p)) t->last = p;
    t->left_out++;
}

void check_report(int line, int column, char severity, const char *format, ...)
{
    if (store.quiet && line >= 0 && line < store.quiet_size && store.quiet[line]) return;
    char text[FINDING_TEXT];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    Place p = {line, column < 1 ? 1 : column, store.compiler_reporting, store.orders++};
    store.done = 0;
    Template *t = template_of(store.next_template ? store.next_template : format);
    store.next_template = nullptr;
    int kind = kind_of(severity, text, !t || t->texts < TEXTS_PER_TEMPLATE);
    if (kind == -2) {
        leave_out(t, severity, text, p);
        return;
    }
    if (kind < 0) {
        store.lost++;
        return;
    }
    if (t && store.kinds[kind].kept_count == 0) t->texts++;
    add_finding(kind, p);
}

void check_report_sort(const char *sort) { store.next_template = sort; }

void check_reporting_for_compiler(int on) { store.compiler_reporting = on; }

const char *file_of_line(int line)
{
    const CompileTrace *t = &compile_trace;
    int file = line >= 0 && line < t->line_count ? t->lines[line].file : 0;
    return file < t->file_count ? trace_text(t->files[file].name) : "";
}

struct Sortable {
    Place place;
    char severity;
    int text; /* offset in `texts` */
};

static bool sortable_before(const Sortable &a, const Sortable &b) { return before(a.place, b.place); }

int check_findings_done(void)
{
    free(store.sorted);
    store.sorted = nullptr;
    store.sorted_count = 0;
    int n = store.finding_count;
    for (int k = 0; k < store.kind_count; k++) n += store.kinds[k].more > 0;
    for (const Template *t : templates) n += t && t->left_out > 0;
    Sortable *all = static_cast<Sortable *>(malloc(sizeof(Sortable) * static_cast<size_t>(n ? n : 1)));
    store.sorted =
        static_cast<CheckFinding *>(malloc(sizeof(CheckFinding) * static_cast<size_t>(n ? n : 1)));
    if (!all || !store.sorted) {
        free(all);
        free(store.sorted);
        store.sorted = nullptr;
        store.lost += n;
        return -1;
    }
    int m = 0;
    for (int i = 0; i < store.finding_count; i++) {
        const Finding *f = &store.findings[i];
        all[m++] = Sortable{f->place, store.kinds[f->kind].severity, store.kinds[f->kind].text};
    }
    /* A kind's further findings: one line where the first of them is. */
    for (int k = 0; k < store.kind_count; k++) {
        const Kind *kind = &store.kinds[k];
        if (kind->more == 0) continue;
        char text[FINDING_TEXT + 600];
        snprintf(text, sizeof text, "%s (%d more times from here to %s:%d)", text_at(kind->text),
                 kind->more, shown_bytes(file_of_line(kind->last_more.line), -1),
                 number_of_line(kind->last_more.line));
        int offset = keep_text(text);
        all[m++] = Sortable{kind->first_more, kind->severity, offset < 0 ? kind->text : offset};
    }
    /* A format's texts past the first ones: one line where the first of them is. */
    for (Template *t : templates) {
        if (!t || t->left_out == 0) continue;
        char text[FINDING_TEXT + 600];
        snprintf(text, sizeof text,
                 "%s (and %d more findings of this sort from here to %s:%d, "
                 "left out)",
                 t->first_text, t->left_out - 1, shown_bytes(file_of_line(t->last.line), -1),
                 number_of_line(t->last.line));
        int offset = keep_text(text);
        if (offset >= 0)
            all[m++] = Sortable{t->first, t->severity, offset};
        else
            store.lost += t->left_out;
    }
    std::stable_sort(all, all + m, sortable_before);
    for (int i = 0; i < m; i++) {
        CheckFinding *f = &store.sorted[i];
        f->trace_line = all[i].place.line;
        f->file = file_of_line(all[i].place.line);
        f->line = number_of_line(all[i].place.line);
        f->column = all[i].place.column;
        f->severity = all[i].severity;
        f->text = text_at(all[i].text);
    }
    store.sorted_count = m;
    store.done = 1;
    free(all);
    return 0;
}

int check_finding_count(void)
{
    if (!store.done) check_findings_done();
    return store.sorted_count;
}

const CheckFinding *check_finding_at(int i)
{
    if (!store.done) check_findings_done();
    return i >= 0 && i < store.sorted_count ? &store.sorted[i] : nullptr;
}

int check_finding(int i, int *line, int *column, char *severity, const char **text)
{
    const CheckFinding *f = check_finding_at(i);
    if (!f) return -1;
    *line = f->trace_line;
    *column = f->column;
    *severity = f->severity;
    *text = f->text;
    return 0;
}

int check_findings_lost(void) { return store.lost; }

int check_print(void)
{
    if (!store.done) check_findings_done();
    int status = CHECK_CLEAN;
    for (int i = 0; i < store.sorted_count; i++) {
        const CheckFinding *f = &store.sorted[i];
        const char *word = f->severity == SEV_ERROR     ? "error"
                           : f->severity == SEV_WARNING ? "warning"
                                                        : "note";
        printf("%s:%d:%d: %s: %s\n", shown_bytes(f->file, -1), f->line, f->column, word, f->text);
        if (f->severity == SEV_ERROR)
            status = CHECK_ERRORS;
        else if (f->severity == SEV_WARNING && status == CHECK_CLEAN)
            status = CHECK_WARNINGS;
    }
    if (store.lost > 0) {
        printf("%s:1:1: error: %d findings are not shown: there was no memory to keep them\n",
               shown_bytes(file_of_line(-1), -1), store.lost);
        status = CHECK_ERRORS;
    }
    fflush(stdout);
    return status;
}

void check_findings_free(void)
{
    free(store.findings);
    free(store.kinds);
    free(store.slots);
    free(store.texts);
    free(store.sorted);
    free(store.quiet);
    memset(&store, 0, sizeof store);
    for (Template *&t : templates) {
        free(t);
        t = nullptr;
    }
}
