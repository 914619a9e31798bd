/*
** The adventure checker behind kqm-check and kqm-map: the source is compiled once,
** by the compiler itself with its trace switched on, and the checks then read the
** world it built and the trace of where every line, word and field came from.
** Findings are collected with their place and printed sorted, the compiler's own
** messages first.
*/
#ifndef KQM_CHECK_H
#define KQM_CHECK_H

#include "compiler/trace.h"
#include "world/world.h"

#include <cstddef>

enum { SEV_ERROR = 'e', SEV_WARNING = 'w', SEV_NOTE = 'n' };
enum { CHECK_CLEAN = 0, CHECK_WARNINGS = 1, CHECK_ERRORS = 2 };

/* Compiles NAME.adv (the name cut at its first '.') with the trace on.  0 when the
   source was read (whatever its messages), -1 when it cannot be opened; `path`
   then holds the source's path in `size` bytes. */
int check_load(const char *name, char *path, int size);
/* The same for a source held in memory, `path` naming it in findings; its
   includes are read from files as the compiler reads them. */
int check_load_text(const char *path, const char *text, size_t length);
/* Everything a run made released; the next run starts from nothing. */
void check_unload(void);
/* check_load (or check_load_text) and every check: the findings are then ready,
   sorted, for check_print or check_finding.  0, or -1 when the source cannot be
   opened. */
int check_run(const char *name, char *path, int size);
int check_run_text(const char *path, const char *text, size_t length);

/* One line of the report.  The texts live until check_unload. */
struct CheckFinding {
    int trace_line; /* the finding's line in the trace; -1 the main file's first */
    const char *file;
    int line;      /* as the compiler counts the file's lines */
    int column;    /* 1-based */
    char severity; /* SEV_ERROR, SEV_WARNING or SEV_NOTE */
    const char *text;
};
int check_finding_count(void);
const CheckFinding *check_finding_at(int i); /* in report order; null past the end */
/* Finding i in report order: its trace line, column, severity and text; 0, or -1
   past the last. */
int check_finding(int i, int *line, int *column, char *severity, const char **text);
/* Findings that could not be kept for want of memory (then also told by check_print). */
int check_findings_lost(void);

/* Findings of one text past this many are told in one line with their count; and
   of the different texts one check's wording gives, those past the first
   TEXTS_PER_TEMPLATE found are left out and told in one line with their count. */
enum { FINDINGS_PER_KIND = 10, TEXTS_PER_TEMPLATE = 1000 };

/* A finding at a line of the trace (-1: the main file's first line) and column. */
void check_report(int line, int column, char severity, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void check_reporting_for_compiler(int on); /* findings made now are the compiler's */
/* The next finding counts as of the sort `sort` (a text that lives for the run),
   not of its format's: for findings made through one format for many causes. */
void check_report_sort(const char *sort);
void check_quiet_line(int line); /* findings at this trace line are left out */
/* Sorts the findings into the report; -1 without memory for it. */
int check_findings_done(void);
void check_findings_free(void);
/* Prints the report; returns CHECK_CLEAN, CHECK_WARNINGS or CHECK_ERRORS. */
int check_print(void);

/* Texts made fit to print in a finding (UTF-8, nothing a terminal acts on), each
   good until a few more are made; `length` -1 for the whole NUL-ended text:
   a world text or vocabulary word (code page 437), bytes of a path or of the
   source, and the text of trace line `line`, read by that line's conversion. */
const char *shown_world(const char *text, int length);
const char *shown_bytes(const char *text, int length);
const char *shown_source(int line, const char *text, int length);

/* The checks, each adding its findings. */
void check_compiler_messages(void);
void check_lines(void);      /* control bytes, UTF-8, conversions */
void check_scripts(void);    /* words, operands, blocks */
void check_places(void);     /* start, exits, reachability, settings */
void check_vocabulary(void); /* duplicates and unused entries */
void check_texts(void);      /* texts that do not fit their panes */
void check_pictures(void);
void check_shown(void); /* system messages, message lines, cut values, untypable words */
/* The picture files the adventure can show (of its locations and shows, under the
   image path), each once, sorted, one a line: a text to free, null without memory. */
char *shown_pictures(void);

/* The indexes the questions below are answered from: built by check_load once the
   source is compiled, released by check_unload. */
void check_index_build(void);
void check_index_free(void);

/* Where things came from. */
int script_trace_line(char list, int index);                    /* -1 when unknown */
const TraceField *find_field(char kind, int number, int index); /* the last such field */
const TraceField *record_field(char section, int n);            /* the last accepted header n */
int record_line(char section, int n); /* a record's header line; -1 when untraced */
/* The first field declaring entry `entry` of the verbs ('v'), nouns ('n') or
   variables ('f'); null when untraced. */
const TraceField *declaration_field(char section, int entry);
int words_of_line(int line, const TraceWord **first); /* the line's words, in order */
const char *file_of_line(int line);

/* What numbers name. */
int location_defined(int n);
int object_defined(int n);
int message_defined(int n);
int sysmsg_defined(int n);
int show_defined(int n);
int variable_defined(int n);
int verb_number_declared(int n);
int noun_number_declared(int n);
int place_valid(int n);
/* What the scripts use: a verb number a condition tests, a noun number a condition
   tests or an object is named by, a message an action shows, an object an action
   creates, gets, wears, puts or swaps. */
int verb_tested(int n);
int noun_used(int n);
int message_shown(int n);
int object_moved(int n);           /* a location, NOWHERE, CARRIED or WORN */
const char *direction_name(int d); /* 1..10; "direction d" when unnamed */

/* The location an action line of the list runs in, from an `at` action before the
   slot in the same line or an `at` test in the conditions governing the line; 0
   when it cannot be told. */
int script_location(char list, int index, int slot);

/* An exit that scripts set or change: from location, direction, new target (0 for
   a closed exit). */
struct ScriptExit {
    int from;
    int direction;
    int target;
};
/* Every exit the scripts set, with known from-location; returns the count, the
   records in a table that lives until check_unload. */
int script_exits(const ScriptExit **exits);
void script_exits_free(void);
/* The initial exits that lead to `target` (a location number or not), as location
   * 10 + direction - 1, in the order of location and direction; their count. */
int exits_leading_to(int target, const int **exits);

#endif
