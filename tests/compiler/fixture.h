// Compiling sources written into a fresh temporary folder, with the compiler's
// messages captured from standard output.
#ifndef KQM_TEST_COMPILER_FIXTURE_H
#define KQM_TEST_COMPILER_FIXTURE_H

#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

struct CompileTest : ::testing::Test {
    TempDir tmp{"compiler"}; /* the working folder during the test */
    std::string dir;         /* the temporary folder, with a trailing '/' */
    std::string output;      /* what the last compile printed */

    void SetUp() override;

    /* Writes `text` (any bytes) to `name` in the folder; returns the full path. */
    std::string write(const std::string &name, const std::string &text);
    /* Compiles `name` of the folder on a fresh world; returns read_source's result.
       Relative include names are found because the folder is the working directory. */
    int compile_file(const std::string &name);
    /* Writes main.adv and compiles it. */
    int compile(const std::string &text);

    std::string text(unsigned ref); /* a pool text, "<null>" for none */
};

/* The two lines of one message, as `error` prints them. */
std::string message(const char *what, int line, const std::string &path, const std::string &text);

#endif
