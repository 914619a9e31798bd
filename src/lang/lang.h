/*
** The language services for editors: one analysis of an adventure (the compiler
** with its trace and every check, as kqm-check runs them) answers what an editor
** asks about its sources.  The diagnostics; the thing a word or number of a line
** names (a message, a location, an object, a variable, a verb ...) with its text
** for a hover; where it is defined and every place that uses it; completion of
** keywords, verbs, nouns and variables; and the outline of locations, objects and
** messages.
**
** The analysis runs in the current folder, as kqm-check does; texts held in the
** overlay (base/overlay.h) stand in for files on disk, so an editor's unsaved
** text is what is analysed.  Positions are lines counted from 1 and characters
** counted from 0 in UTF-16 units, as editors count them; the services turn them
** into the compiler's columns themselves.
*/
#ifndef KQM_LANG_H
#define KQM_LANG_H

/* What a word or number names. */
enum {
    REF_NONE = 0,
    REF_LOCATION = 'l',
    REF_OBJECT = 'o',
    REF_MESSAGE = 'm',
    REF_SYSMSG = 'y',
    REF_SHOW = 'i',
    REF_VARIABLE = 'f',
    REF_VERB = 'v',
    REF_NOUN = 'n',
    REF_DIRECTION = 'd'
};

enum { LANG_TEXT = 512, LANG_LABEL = 64 };

/* A stretch of one line of one source file. */
struct LangSpot {
    int file;       /* index for lang_file_path */
    int line;       /* from 1 */
    int start, end; /* characters from 0, end past the last */
};

struct LangDiagnostic {
    LangSpot spot;
    char severity;        /* 'e', 'w' or 'n' */
    char text[LANG_TEXT]; /* UTF-8 */
};

/* Completion kinds. */
enum { ITEM_KEYWORD = 'k', ITEM_VERB = 'v', ITEM_NOUN = 'n', ITEM_VARIABLE = 'f', ITEM_SECTION = 's' };

struct LangItem {
    char kind;
    char label[LANG_LABEL]; /* UTF-8 */
    char detail[LANG_LABEL];
};

struct LangSymbol {
    char kind; /* REF_LOCATION, REF_OBJECT, REF_MESSAGE */
    int number;
    char name[LANG_LABEL]; /* "3 Cottage", UTF-8 */
    LangSpot spot;         /* the header line */
};

/* Compiles NAME.adv in the current folder and runs every check, replacing the last
   analysis.  0, or -1 when the source cannot be opened (the services then know
   nothing and lang_diagnostic gives the one finding that says so). */
int lang_analyse(const char *name);
void lang_release(void);
/* An analysis that could not start: the services know nothing, and the one
   diagnostic says that the source at `path` cannot be opened. */
void lang_unopened(const char *path);

/* The files the analysis read, the main source first, with the paths as the
   compiler opened them. */
int lang_file_count(void);
const char *lang_file_path(int file);
int lang_file_of(const char *path); /* -1 when the analysis did not read it */

int lang_diagnostic_count(void);
int lang_diagnostic(int i, LangDiagnostic *out); /* 0, or -1 past the end */

/* What the word or number at a line and character names: the kind with its number
   in *number, REF_NONE when nothing; `spot` gets the word's stretch. */
char lang_ref_at(int file, int line, int character, int *number, LangSpot *spot);
/* The hover text of a thing, UTF-8 Markdown; its length (0 when it is unknown). */
int lang_describe(char kind, int number, char *out, int size);
/* Where the thing is declared: 1 with *spot, 0 when it is declared nowhere. */
int lang_definition(char kind, int number, LangSpot *spot);
/* Every spot that names the thing, its declaration included, in source order, at
   most `max` into out; the count found (which may be more than max). */
int lang_uses(char kind, int number, LangSpot *out, int max);

/* Completions for a line whose text before the cursor is `before` (the editor's
   text, UTF-8), in a file of the analysis or in a new one (file -1: script words
   are offered).  At most `max` into out; the count. */
int lang_complete(int file, int line, const char *before, LangItem *out, int max);

/* The locations, objects and messages declared in a file, in source order. */
int lang_outline(int file, LangSymbol *out, int max);

#endif
