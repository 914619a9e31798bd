/*
** The explorer: a breadth-first search over every state an adventure can reach by
** the commands its vocabulary allows, with the answers to its questions and the
** outcomes of its random tests, and what the search found: the goal and the
** shortest way to it, the dead ends, the texts, places and objects no command ever
** reaches, how the game can end, and how often each script line ran.
*/
#ifndef KQM_EXPLORE_H
#define KQM_EXPLORE_H

#include <cstdint>
#include <cstdio>

enum { RANDOM_EVERY = 0, RANDOM_SAMPLED = 1 };

struct ExploreOptions {
    int jobs;             /* worker processes; 1: the search runs in this one */
    long long max_states; /* states kept at the most; 0: no bound */
    int max_depth;        /* commands from the start at the most; 0: no bound */
    double max_seconds;   /* 0: no bound */
    long long max_memory; /* bytes the search's tables may take; 0: no bound */
    int random_mode;
    uint32_t seed;    /* for RANDOM_SAMPLED */
    int all_vars;     /* 1: variables no condition reads tell states apart too */
    const char *goal; /* a condition line, or nullptr for the highest score */
    int progress;     /* 1: a progress line on standard error */
    long long beam;   /* 0, or only this many states of each layer go on: those
                                   with the highest score (not a whole search) */
};

void explore_default_options(ExploreOptions *o);

/* Loads NAME.adv (with its trace, for the places of findings) or else NAME.kqm, as
   kqm would; 0, or -1 with a message on standard error. */
int explore_load(const char *name);
void explore_unload(void);
/* Compiles the goal; 0, or -1 when it is no condition the script language has. */
int explore_set_goal(const char *condition);

/* The first state: the start of a game, a saved game's bytes, or the state after a
   kqm-test file played from the start.  0, or -1 with a message. */
int explore_start_at_save(const char *path);
int explore_start_after_test(const char *path); /* a kqm-test file played first */

/* Runs the search; 0, or -1 when it could not be run at all. */
int explore_run(const ExploreOptions *o);
void explore_free(void);

/* What the search found, as a report for a person, as JSON, and as key files that
   kqm-run replays (the shortest win, each dead end), written into a folder. */
void explore_report(FILE *out, int coverage);
void explore_report_json(FILE *out);
int explore_write_keys(const char *folder);
/* The same as kqm-test files, win.test and dead-end-N.test. */
int explore_write_tests(const char *folder);

/* Figures for the benchmark and the tests. */
long long explore_state_count(void);
long long explore_commands_tried(void);
double explore_seconds(void);
long long explore_peak_bytes(void); /* the most the search's tables took */
/* The shortest win as kqm-run keys in out (size bytes); -1 when there is none. */
int explore_win_keys(char *out, int size);

#endif
