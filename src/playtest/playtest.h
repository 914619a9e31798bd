/*
** Walkthrough tests of an adventure: test files of commands, the answers to the
** game's questions and what each command must show, played in the game itself
** through the test backend, with the report of what failed and why.
*/
#ifndef KQM_PLAYTEST_H
#define KQM_PLAYTEST_H

#include "engine/engine.h"

#include <cstdio>
#include <string>
#include <vector>

/* What a check looks at: the text shown, in one pane or any. */
enum { PANE_ANY = -1, PANE_STATUS = 5 };

/* Check kinds, by the mark that starts their line. */
enum {
    CHECK_TEXT = 't',    /* TEXT: appears in what was shown */
    CHECK_ABSENT = '!',  /* !TEXT: does not appear */
    CHECK_LINE = '=',    /* =TEXT: a whole line shown */
    CHECK_PATTERN = '~', /* ~PATTERN: a line or a pane's text matches */
    CHECK_STATE = '$',   /* $ ...: the state of the world */
};

struct TestCheck {
    int line; /* in the test file */
    char kind;
    int pane;
    std::string text; /* UTF-8 as written, the mark and pane taken off */
};

struct TestAnswer {
    int line;
    int key;          /* the key that answers */
    std::string text; /* as written */
};

/* One command and what follows it; step 0 is the start of the game. */
struct TestStep {
    int line;              /* of the command; 0 for the start */
    std::string command;   /* as written, UTF-8 */
    std::vector<int> keys; /* what is typed for it, Enter included */
    std::vector<TestAnswer> answers;
    std::vector<TestCheck> checks;
    int file; /* the test file it comes from: 0 itself, >0 one it starts from */
};

struct TestFile {
    std::string path;
    std::vector<std::string> lines; /* as read, for --update */
    std::vector<TestStep> steps;
    size_t own_start; /* the step the file's first lines check: where
                                           the game stands before its first command */
};

/* Reads a test file, with the files it starts from placed before its own steps
   (their checks left out).  The adventure must be loaded: answers name its yes
   and no keys.  0, or -1 with the reason in `error` ("FILE:LINE: ..."). */
int test_read(const char *path, TestFile *test, std::string *error);

/* The test file and every file it starts from, added to files. */
void test_inputs(const char *path, std::vector<std::string> *files);
/* The adventure's source and include files, found by compiling it quietly. */
void adventure_inputs(const char *name, std::vector<std::string> *files);

/* What one step showed and why. */
struct StepResult {
    std::string shown; /* transcript lines, code page 437 */
    std::vector<WalkStep> trace;
    long trace_dropped;
    std::vector<int> failed;      /* indexes of failed checks */
    std::vector<std::string> why; /* the reason for each failed check */
};

struct TestResult {
    std::vector<StepResult> steps; /* one per step of the file */
    int failures;
    std::string stopped; /* why play stopped early, or empty */
    int stopped_step;
};

struct TestOptions {
    unsigned seed;
    int trace; /* print the trace of every command */
};

/* The adventure under test: compiled once from NAME.adv (or read from NAME.kqm),
   with the place of every script line.  0, or -1 when it cannot be played. */
int adventure_load(const char *name);
void adventure_unload(void);

/* Plays a test from a fresh game. */
void test_run(const TestFile *test, const TestOptions *options, TestResult *result);

/* 1 when the check can be made against this adventure; 0 with the reason when it
   is malformed or names an object, place or variable the adventure lacks. */
int check_usable(const TestCheck *c, std::string *why);
/* Evaluates the checks of a step against what it showed and the world now. */
void checks_evaluate(const TestStep *step, StepResult *result);

/* Reports. */
void report_test(FILE *out, const TestFile *test, const TestResult *result, int trace);
int junit_write(const char *path, const std::vector<TestFile> &tests,
                const std::vector<TestResult> &results, const std::vector<double> &seconds);
/* Writes what the game showed into the test as its new expectations: 0, or -1. */
int test_update(const TestFile *test, const TestResult *result, std::string *error);

/* UTF-8 text for a person at a terminal: control bytes and broken UTF-8 escaped. */
std::string printable_utf8(const std::string &utf8);

/* Shown text: the transcript lines of a pane (PANE_ANY all), as UTF-8. */
std::string shown_utf8(const std::string &cp437);
/* The next line of a step's shown text from *at on, without its newline; 0 once
   none is left. */
int next_shown_line(const std::string &shown, size_t *at, std::string *line);

/* Reruns the given command (kqm-test without --watch) whenever one of the files it
   reads changes, printing only what changed in its report.  Ends after max_runs
   runs when max_runs > 0. */
int watch_loop(int argc, char **argv, const char *name, const std::vector<std::string> &tests,
               int max_runs);

#endif
