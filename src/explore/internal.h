/*
** What the explorer's files share: the tape of a command's choices, the facts a
** search records (texts shown, places entered, objects seen and taken, script lines
** run) with the first command that showed each, records of states as differences
** from the first state, and the messages workers send the search.
*/
#ifndef KQM_EXPLORE_INTERNAL_H
#define KQM_EXPLORE_INTERNAL_H

#include "explore/explore.h"
#include "world/world.h"

#include <cstddef>
#include <cstdint>

/* A growable byte buffer. */
struct Bytes {
    unsigned char *data;
    size_t size;
    size_t cap;
};
int bytes_reserve(Bytes *b, size_t more); /* 0, or -1 without memory */
int bytes_add(Bytes *b, const void *data, size_t n);
void bytes_free(Bytes *b);

/* A command: verb and nouns as the parser gives them.  Verb START_COMMAND stands for
   the start of a game. */
enum { START_COMMAND = -1 };
struct Command {
    int16_t verb, noun, noun2, noun3;
};

/* The choices of one command, one letter each, in the order they came:
   Y/N a yes/no answer, 0-9 a numbered choice (0 Escape), T/F a random test's
   outcome, P a key for a pause, E Escape at a slot prompt, Q the quit question
   declined. */
enum { TAPE_MAX = 24, BRANCH_MAX = 16 };
struct Tape {
    unsigned char forced[TAPE_MAX]; /* the options to take, by index; then the first */
    int forced_count;
    char taken[TAPE_MAX + 1]; /* the letters taken, NUL-terminated */
    unsigned char index[TAPE_MAX];
    unsigned char options[TAPE_MAX]; /* 1 where the point is not to be turned */
    int count;
    int cut;             /* choices past TAPE_MAX or BRANCH_MAX were not followed */
    uint32_t sample;     /* the generator of sampled random outcomes */
    const char *letters; /* when set: the letters to take, as a replay gives them */
    int checking;        /* random tests draw as the game does and must come out as the letters say */
    int mismatch;        /* a checked random test came out otherwise */
    const char *answers; /* when set: a replay's answers, taken in turn by the questions */
    int answer_at;
};
extern Tape tape;
extern int random_mode;
void tape_start(const unsigned char *forced, int forced_count, uint32_t sample);
/* Turns the tape to the next way its choices can go; 0 when every way was taken. */
int tape_next(unsigned char *forced, int *forced_count);
/* The choice at the next point with these options (letters), noted on the tape. */
int tape_choose(const char *letters, int options);
void tape_note(char letter); /* a point with one way only */
int decide_random(const ScriptLine *line, int slot);
extern Command walk_command;

/* Facts: one index per thing a search may reach. */
enum {
    FACT_MESSAGE,
    FACT_SYSMSG,
    FACT_SHOW,
    FACT_DESCRIPTION,
    FACT_EXAMINE,
    FACT_ENTERED,
    FACT_SEEN,
    FACT_TAKEN,
    FACT_EVENT_LINE,
    FACT_ACTION_LINE,
    FACT_KINDS
};
extern int fact_base[FACT_KINDS + 1];
extern int fact_total;
void facts_layout(void);
int fact_index(int kind, int n); /* -1 when n names no such thing */

/* Where a fact was first reached: the state the command was typed in and the
   command with its choices; state NO_STATE with the command START_COMMAND for
   the start, and command verb 0 for the prompt of the state itself. */
enum : uint32_t { NO_STATE = 0xFFFFFFFFu };
struct Hit {
    uint32_t depth; /* commands in the sequence; UINT32_MAX: never */
    uint32_t state;
    Command command;
    char choices[TAPE_MAX + 1];
};
struct FactTable {
    Hit *first;
    uint64_t *count;
};
extern FactTable facts;
int facts_alloc(void);
void facts_release(void);
/* What the command being run reaches is noted against this hit. */
extern Hit current_hit;
extern int facts_quiet; /* 1: nothing is noted (a replay) */
void note_fact(int index);
void note_pending_reset(void);
void note_pending_commit(const char *choices);
int hit_before(const Hit *a, const Hit *b); /* 1 when a is the earlier sequence */

/* The screen stand-in counts what a walk draws, as the console does. */
void screen_reset(void);

/* States.  A record is the saved-game record with the variables no condition reads
   set to 0; it travels as its difference from the first state's record. */
extern unsigned char *root_record;
extern size_t record_size;
extern unsigned char *var_mask;       /* per variable: 1 when kept */
void take_record(unsigned char *out); /* the world's state, masked */
int put_record(const unsigned char *record);
void record_hash(const unsigned char *record, uint64_t out[2]);
size_t diff_from_root(const unsigned char *record, unsigned char *out); /* bytes written */
void apply_diff(const unsigned char *diff, size_t size, unsigned char *record);
size_t diff_bound(void); /* the most bytes a difference takes */

/* The goal, and the variable it measures by default. */
extern ScriptLine goal_line;
extern int goal_set;
extern int score_var; /* 0: none */
int goal_holds(void);
int goal_score(void);

/* Commands worth trying in the world's state (classes of commands that cannot
   differ are tried once); returns the count, the commands in a table it keeps. */
int commands_for_state(const Command **out);
void commands_prepare(void);
void commands_release(void);

/* One command run from a state with given choices; the world is left in the state
   after it.  Flags of the outcome: */
enum { OUT_ENDED = 1, OUT_CUT = 2, OUT_GOAL = 4 };
/* A state some of whose next states a bound kept out: it counts as not expanded. */
enum { NODE_PARTIAL = 8 };
int run_command(const unsigned char *record, const Command *c, int *flags);

/* Worker messages. */
enum { MSG_CHILD = 1, MSG_CHUNK_DONE = 2, MSG_FACTS = 3, MSG_STATS = 4 };
/* Expands one state: each command, each way its choices go; messages for the
   states reached go to out. */
void expand_state(uint32_t id, uint32_t depth, const unsigned char *diff, size_t diff_size, Bytes *out);
void start_states(Bytes *out); /* the first states, as MSG_CHILD messages */
extern uint64_t commands_tried;
extern uint64_t runs_cut;

/* The first seed from 1 up to `tries` with which the game's own random numbers
   make these steps go as their letters say, in kqm-test and kqm-run --seed; 0
   when none does. */
struct Step;
uint32_t seed_for_steps(const Step *steps, int n, uint32_t tries);
/* Plays the steps from the start with the game's random numbers after srand(seed),
   each question taking the next letter of its step's choices; the state after
   them goes to record.  1 when the game is still on. */
int replay_steps(const Step *steps, int n, uint32_t seed, unsigned char *record);

/* Entry points into the search's tables for the report. */
struct Node {
    uint32_t parent;
    uint32_t choices; /* index into the choice strings */
    Command command;
    uint32_t depth;
    int16_t location;
    int16_t score;
    uint8_t flags;
    uint8_t expanded;
};
struct Edge {
    uint32_t from, to;
    Command command;
    uint32_t choices;
};
struct SearchResult {
    Node *nodes;
    uint32_t node_count;
    Edge *edges;
    uint64_t edge_count;
    char (*choice_strings)[TAPE_MAX + 1];
    uint32_t choice_count;
    int complete;
    const char *stopped_by; /* the bound that stopped it, or nullptr */
    uint32_t depth_done;    /* every state this close to the start was expanded */
    double seconds;
    uint64_t commands;
    uint64_t cut;
    uint64_t peak_bytes;
    int jobs;
    int beamed; /* a beam left states of some layer unexpanded */
};
extern SearchResult result;
extern ExploreOptions options;

/* A step of a sequence: the command (or the start) and the letters of its choices. */
struct Step {
    Command command;
    const char *choices;
};

/* Where things are written in the source: "FILE:LINE:COL", or an empty string when
   the adventure came from a compiled file. */
void place_of_record(char section, int n, char *out, int size);
void place_of_script(char list, int index, char *out, int size);
extern int have_trace;

/* World text for a person: UTF-8, control bytes escaped. */
void put_world_text(FILE *out, const char *text);
void put_json_string(FILE *out, const char *text);
void put_json_path(FILE *out, const char *text);
/* A file name or a place in the source: its bytes as a source's, control bytes
   as \xHH. */
void put_source_text(FILE *out, const char *text);
void put_json_bytes(FILE *out, const char *text); /* keys and words: ASCII as it is */
/* A command as words the parser reads back to its numbers. */
int command_words(const Command *c, char *out, int size);

#endif
