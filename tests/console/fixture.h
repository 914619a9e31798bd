// The console test fixture: a fresh world with default settings, the screen opened
// with the pane log silenced, keys from a text that does not end the run, and
// helpers that read text back from the screen's pixels and collect the pane log.
#ifndef KQM_TEST_CONSOLE_FIXTURE_H
#define KQM_TEST_CONSOLE_FIXTURE_H

#include "console/console.h"
#include "platform/headless/headless.h"
#include "textstream/panelog/panelog.h"
#include "textstream/textstream.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ConsoleTest : ::testing::Test {
    void SetUp() override { open_fresh(); }

    // Settings changed by a test take effect when the screen is opened again.
    void open_fresh()
    {
        if (!pool) {
            ASSERT_EQ(pool_alloc(), 0);
        }
        init_world();
        reopen();
    }

    void reopen()
    {
        ::testing::internal::CaptureStdout();
        open_screen();
        stream_flush();
        ::testing::internal::GetCapturedStdout();
        pane_log_on = 0;
        headless_exit_at_end(0);
        headless_set_keys("");
        history_reset();
        current_pane = PANE_PICTURE;
        output_mode = 0;
        line_cursor = 0;
    }

    void TearDown() override { headless_set_keys(""); }
};

// Adds a variable the expansion can find.
void add_var(const char *name, int value);

// The characters drawn in n cells from (x, y), each cell compared with the font
// in the text colours; '?' for a cell that shows no glyph.
std::string screen_text(int x, int y, int n);

// The text on line `line` (0 = top) or on the bottom line (line = -1) of a pane,
// trailing blanks removed.
std::string pane_line(int pane, int line);

// Runs what the callback does with the pane log on and returns its lines.
template <typename F>
std::vector<std::string> pane_log_of(F f)
{
    ::testing::internal::CaptureStdout();
    pane_log_on = 1;
    f();
    stream_flush();
    pane_log_on = 0;
    std::string out = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t nl = out.find('\n', at);
        if (nl == std::string::npos) nl = out.size();
        lines.push_back(out.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

std::vector<uint32_t> screen_copy(void);

#endif
