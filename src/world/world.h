/*
** The world database: the one adventure of a run, its tables, settings and run
** state, the text pool every text lives in, and the helpers shared by the compiler,
** the file readers and the game.  Every number is a signed 16-bit value.
*/
#ifndef KQM_WORLD_H
#define KQM_WORLD_H

#include <cstddef>
#include <cstdint>

/* Texts are held as offsets into the pool; 0 is no text (byte 0 is never text). */
typedef uint32_t TextRef;

enum { POOL_SIZE = 262144 };
enum { MAX_ENTRIES = 32767 }; /* the most entries a count table may hold */

/* Places and the sentinel of the current fields. */
enum { NOWHERE = 0, CARRIED = -1, WORN = -2, UNCHANGED = -127 };

/* Run modes chosen on the command line. */
enum { RUN_NORMAL = 0, RUN_COMPILE = 1, RUN_SOURCE_ONLY = 2, RUN_COMPILED_ONLY = 3 };

/* Script line kinds. */
enum {
    KIND_IF = 'c',
    KIND_OR = '|',
    KIND_AND = '&',
    KIND_WHILE = 'w',
    KIND_DO = 'o',
    KIND_BEGIN = '{',
    KIND_FBEGIN = '/',
    KIND_SBEGIN = '+',
    KIND_END = '}'
};

/* Condition codes. */
enum {
    COND_BEGIN = 'b',
    COND_VERB = 'v',
    COND_NOUN = 'n',
    COND_NOUN2 = '2',
    COND_NOUN3 = '3',
    COND_ANYNOUN = 'y',
    COND_MOVE = 'm',
    COND_AT = 'a',
    COND_EXIST = 'e',
    COND_ISIN = 'i',
    COND_CARRIED = 'c',
    COND_WORN = 'w',
    COND_OWNED = 'o',
    COND_HERE = 'h',
    COND_PRESENT = 'p',
    COND_DARK = 'd',
    COND_EQ = '=',
    COND_GT = '>',
    COND_LT = '<',
    COND_FREE = 'f',
    COND_RANDOM = 'r',
    COND_CONTINUED = '+'
};

/* Action codes. */
enum {
    ACT_CREATE = 'c',
    ACT_DESTROY = 'd',
    ACT_GET = 'g',
    ACT_WEAR = 'w',
    ACT_PUT = 'p',
    ACT_MOVEALL = 'v',
    ACT_SWAP = 's',
    ACT_GO = 'l',
    ACT_AT = 'a',
    ACT_EXIT = 'e',
    ACT_SUBST = 't',
    ACT_LIGHT = 'i',
    ACT_MESSAGE = 'm',
    ACT_SYSMSG = 'y',
    ACT_SHOW = 'b',
    ACT_PAUSE = 'u',
    ACT_QUIT = 'q',
    ACT_SET = '=',
    ACT_ADD = '+',
    ACT_SUB = '-',
    ACT_MCHOICHE = '9',
    ACT_BCHOICHE = '2',
    ACT_REDESC = 'r',
    ACT_CLS = '_',
    ACT_HALT = 'h',
    ACT_CONTINUE = 'o',
    ACT_BREAK = '}'
};

enum { SCRIPT_SLOTS = 16, EXIT_COUNT = 10, SYSMSG_COUNT = 32 };

/* Attribute bits of locations and objects. */
enum { LOCATION_DARK = 1 };
enum { OBJECT_TAKEABLE = 1, OBJECT_WEARABLE = 2, OBJECT_LIGHT = 4 };

/* The system messages the program shows by itself; their texts come from the
   adventure, which may leave any of them out. */
enum {
    SYSMSG_NOT_UNDERSTOOD = 1, /* the command means nothing to the adventure */
    SYSMSG_NOT_HERE = 2,       /* the object named is not within reach */
    SYSMSG_CANNOT = 3,         /* the object does not allow that */
    SYSMSG_TOO_MUCH = 4,       /* carrying too much */
    SYSMSG_NO_WAY = 5,         /* no exit that way */
    SYSMSG_NO_EXAMINE = 7,     /* the examine text of an object without one */
    SYSMSG_NOT_ALLOWED = 8,    /* words understood, but no action applied */
    SYSMSG_REPLY = 9,          /* the reply to built-in command 18 */
    SYSMSG_DONE = 10,
    SYSMSG_YOU_SEE = 11,   /* before the list of objects here */
    SYSMSG_YOU_CARRY = 12, /* before the inventory */
    SYSMSG_WORN = 13,      /* after a worn object */
    SYSMSG_NOTHING = 14,   /* the end of an empty inventory */
    SYSMSG_EXITS = 19,     /* before the list of exits */
    SYSMSG_SAVE_SLOT = 21,
    SYSMSG_LOAD_SLOT = 22,
    SYSMSG_RESTORE_AT_START = 23,
    SYSMSG_REALLY_QUIT = 24,
    SYSMSG_SAVE_BEFORE_QUIT = 25,
    SYSMSG_PLAY_AGAIN = 26,
    SYSMSG_SLOT_FAILED = 29 /* a slot file could not be written or read */
};

struct LocationRec {
    TextRef name;
    TextRef picture;
    int16_t attributes; /* LOCATION_ bits */
    int16_t initial_exits[EXIT_COUNT];
    int16_t current_exits[EXIT_COUNT];
    int16_t current_light;
    TextRef description;
};

struct ObjectRec {
    TextRef name; /* null: the object is not defined */
    int16_t initial_place;
    int16_t attributes; /* OBJECT_ bits */
    int16_t noun;
    TextRef examine;
    int16_t current_place;
};

struct ShowRec {
    TextRef text;
    TextRef picture; /* null: the show was never defined */
};

struct WordRec {
    char name[8]; /* NUL-padded, no terminator at 8 characters */
    int16_t value;
};

struct ScriptLine {
    char kind;
    int8_t op[SCRIPT_SLOTS]; /* ' ' empty slot, negative: "not" */
    int16_t arg1[SCRIPT_SLOTS];
    int16_t arg2[SCRIPT_SLOTS];
};

struct Settings {
    char title[64];
    int16_t start_location;
    int16_t max_items;
    char yes_key;
    char no_key;
    char prompt[16];
    int16_t show_exits;
    char image_path[32];
    char status_line[64];
    int16_t bg_colour;
    int16_t fg_colour;
};

/* An index over a word table that answers the first-match lookup without a scan. */
struct WordIndex {
    int16_t *slots; /* open addressing, -1 empty; entry numbers */
    int indexed;    /* entries of the table indexed so far */
};

/* The tables sized by a count: their rows, how many there are, and the rows there
   is room for. */
struct WordTable {
    WordRec *rows;
    int16_t count;
    int cap;
    WordIndex index;
};

struct ScriptList {
    ScriptLine *rows;
    int16_t count;
    int cap;
};

struct World {
    LocationRec *locations;
    int16_t last_location;
    ObjectRec *objects;
    int16_t last_object;
    ShowRec *shows;
    int16_t last_show;
    TextRef *messages;
    int16_t last_message;
    TextRef sysmsgs[SYSMSG_COUNT];
    TextRef directions[EXIT_COUNT];
    WordTable verbs;
    WordTable nouns;
    WordTable vars;
    ScriptList events;
    ScriptList actions;
    Settings settings;

    int16_t current_location;
    int16_t carried_count;
    int debug_mode;
    int run_mode;
    char adventure_name[256];
    /* 1 when a source file was read as UTF-8 (CharSet=u): the player may then type
       accented letters, and a typed word that names no entry as it stands matches
       one with the same letters accented or plain.  Not kept in compiled files. */
    int typed_accents;

    /* storage bookkeeping, not part of the adventure */
    int location_cap, object_cap, show_cap, message_cap;
};

extern World world;
extern char *pool; /* POOL_SIZE bytes, allocated at start-up */
extern uint32_t pool_next;

/* Pool and world lifetime. */
int pool_alloc(void); /* 0, or -1 when the memory cannot be had */
void pool_free(void);
void init_world(void);
void free_world(void); /* releases every table; the world is empty again */

/* The text behind a reference, or nullptr for no text. */
const char *text_of(TextRef ref);
/* The text of system message n, or nullptr when it has none or n names none. */
const char *sysmsg_text(int n);
TextRef pool_append(const char *text, int join);

/* Table growth: every new slot gets its new-slot contents.  0, or -1 without memory. */
int world_reserve(void **table, int *cap, int need, size_t size); /* room for `need` records */
int grow_locations(int n);                                        /* make last_location at least n */
int grow_objects(int n);
int grow_shows(int n);
int grow_messages(int n);
ScriptLine *append_script_line(ScriptList *list, char kind);        /* nullptr when full */
int append_word(WordTable *table, const char *word, int16_t value); /* -1 when full */
void new_script_line(ScriptLine *line, char kind);
void word_name(char dst[8], const char *word);

/* Text helpers. */
char *next_field(char **cursor, const char *delimiter);
int compare_nocase(const char *a, const char *b);
int compare_nocase_n(const char *a, const char *b, int n);

/* Lookups: first match over 8 significant characters, 0 when absent. */
/* The first entry of the table that the word matches, -1 when none does. */
int word_entry(WordTable *table, const char *word);
int find_var(const char *name);
int find_verb(const char *word);
int find_noun(const char *word);
/* The first entry that the word matches when accented letters count as their plain
   ones (é as e, Ç as c), -1 when none does: for typed words the exact lookup missed. */
int word_entry_plain(const WordTable *table, const char *word);

/* Places, exits, the carried counter and darkness. */
int is_object(int o); /* 1 when o names a slot of the object table */
int is_location(int l);
int effective_place(int o);
int effective_exit(int location, int direction);
int count_carried(int o);
int uncount_carried(int o);
int recount_carried(void);
int is_dark(int location); /* 1 when the location has no light */

#endif
