/*
** What the compiler tells an authors' tool while it reads a source: every line it
** hands on with its file and number, the words of script lines with their columns
** and what each word became, the fields of header lines, the characters a
** conversion could not keep, and the cause of every message it prints.  Tracing is
** off unless a tool switches it on; the compiler's messages and the world it
** builds are the same either way.  A quiet trace also keeps the messages off
** standard output, so the tool can word them itself.
*/
#ifndef KQM_COMPILER_TRACE_H
#define KQM_COMPILER_TRACE_H

#include <cstdint>

/* Why a handler or the reader returned its code. */
enum {
    CAUSE_NONE = 0,
    CAUSE_INCLUDE_OPEN,     /* the include file cannot be opened (or is no regular file) */
    CAUSE_INCLUDE_DEPTH,    /* includes nest too deep */
    CAUSE_INCLUDE_COUNT,    /* too many include files read already */
    CAUSE_INCLUDE_ERRORS,   /* the included file had errors */
    CAUSE_INCLUDE_WARNINGS, /* the included file had warnings */
    CAUSE_UNKNOWN_HEADER,   /* '[' that starts no section header */
    CAUSE_NO_SECTION,       /* a line before the first section header */
    CAUSE_SYSTEM_KEY,       /* a [System] line that is no key */
    CAUSE_START_ZERO,       /* StartLocation=0 */
    CAUSE_MAXITEMS_ZERO,    /* MaxItems=0 */
    CAUSE_BOOLEAN_SHORT,    /* Boolean= with fewer than two characters */
    CAUSE_SHOWEXITS_VALUE,  /* ShowExits= with another character */
    CAUSE_COLOUR_RANGE,     /* a colour outside 0..15 */
    CAUSE_NO_HASH,          /* a line of a header-only section without '#' */
    CAUSE_NUMBER_RANGE,     /* a header number outside its section's range */
    CAUSE_NO_RECORD,        /* a text line while no record is open */
    CAUSE_MISSING_TEXT,     /* a one-line entry without its text */
    CAUSE_MISSING_NAME,
    CAUSE_MISSING_PICTURE,
    CAUSE_MISSING_PLACE,
    CAUSE_MISSING_ATTRIBUTES,
    CAUSE_MISSING_WORD,      /* a [Verbs]/[Nouns] header without a word */
    CAUSE_TABLE_FULL,        /* 32767 words already */
    CAUSE_LIST_FULL,         /* 32767 script lines already */
    CAUSE_NO_MEMORY,         /* a table could not be enlarged */
    CAUSE_SOURCE_CUT,        /* the file was cut at a bound on what a source may cost */
    CAUSE_SOURCE_UNREADABLE, /* the file could not be read to its end */
};

/* What a word of a script line became. */
enum {
    WORD_KEYWORD = 'k',  /* a keyword: a new slot */
    WORD_NOT = '!',      /* "not" */
    WORD_OPERAND = 'o',  /* a non-zero operand of the current slot */
    WORD_ZERO = '0',     /* a number that reads as 0 */
    WORD_BARE_VAR = 'v', /* a variable standing alone: a test above 0 */
    WORD_DROPPED = 'd',  /* a keyword past the sixteenth slot */
    WORD_IGNORED = '?',  /* nothing at all */
};

/* Header fields a tool may want to point at. */
enum {
    FIELD_RECORD = 'r', /* the number of an accepted header; number = it */
    FIELD_NAME = 'n',
    FIELD_PICTURE = 'p',
    FIELD_PLACE = 'l',   /* an object's starting place */
    FIELD_NOUN = 'u',    /* an object's noun field */
    FIELD_EXIT = 'x',    /* index = direction - 1 */
    FIELD_WORD = 'w',    /* a vocabulary word; index = its table entry */
    FIELD_VAR = 'f',     /* a variable name; index = its table entry */
    FIELD_SETTING = 's', /* the value of a [System] key; index = the key */
};

/* The [System] keys, as FIELD_SETTING's index. */
enum {
    SYS_TITLE,
    SYS_START,
    SYS_MAXITEMS,
    SYS_BOOLEAN,
    SYS_PROMPT,
    SYS_SHOWEXITS,
    SYS_IMAGEPATH,
    SYS_STATUSLINE,
    SYS_BGCOLOR,
    SYS_FGCOLOR,
    SYS_CHARSET
};

struct TraceFile {
    int name; /* offset of the path in trace text */
};

struct TraceLine {
    int file;
    int number;       /* as the compiler counts lines */
    char section;     /* the reader's section kind for this line */
    char charset;     /* the reader's character set for this line */
    char list;        /* 'e' or 'a' when it became a script line */
    int script_index; /* its index in that list */
    int raw;          /* offset of the line as read, after the comment cut */
    int handed;       /* offset of the line handed on, after conversion; -1 none */
};

struct TraceWord {
    int line;
    int16_t column; /* 1-based, in the line handed on (of at most 512 bytes) */
    int16_t length;
    char role;
    char letter;    /* the slot's keyword letter */
    int8_t slot;    /* the slot it belongs to, -1 for none */
    int8_t operand; /* 1 or 2 for operands, else 0 */
};

struct TraceField {
    int line;
    int column;
    int length;
    char kind;
    int number; /* the header's record number */
    int index;
};

struct TraceMessage {
    int line; /* the trace line it is about, -1 when unknown */
    int code;
    int cause;
};

struct TraceChar {
    int line;
    int column;              /* in the line handed on */
    unsigned long character; /* the character, or 0x80000000 | byte for a byte that is not UTF-8 */
};

struct CompileTrace {
    int on;
    int quiet;
    char *text;
    int text_used, text_cap;
    TraceFile *files;
    int file_count, file_cap;
    TraceLine *lines;
    int line_count, line_cap;
    TraceWord *words;
    int word_count, word_cap;
    TraceField *fields;
    int field_count, field_cap;
    TraceMessage *messages;
    int message_count, message_cap;
    TraceChar *chars;
    int char_count, char_cap;
};

extern CompileTrace compile_trace;

void trace_begin(int quiet); /* switches tracing on, empty */
void trace_end(void);        /* off, and everything released */
const char *trace_text(int offset);

/* Called by the compiler. */
int trace_file(const char *path); /* a source starts: its file index, -1 when off */
int trace_line(int file, int number, char section, char charset, const char *line);
void trace_handed(int line, const char *handed); /* columns count from `handed` */
void trace_script(char list, int index);
void trace_word(const char *word, char role, char letter, int slot, int operand);
void trace_field(const char *field, char kind, int number, int index);
void trace_char(int column, unsigned long character);
void trace_cause(int cause);
int trace_message(int code);           /* 1 when the message is to stay unprinted */
void trace_set_current_line(int line); /* back to a line after an include */

/* A handler's return with its cause: `return because(CAUSE_X, 1);`. */
inline int because(int cause, int code)
{
    trace_cause(cause);
    return code;
}

#endif
