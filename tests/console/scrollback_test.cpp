// Scrollback: Page Up and Page Down show earlier dialogue lines while a prompt
// waits, any other key puts the live pane back pixel for pixel and then acts, and
// the view reaches neither the pane log nor the pane writer's state.  F1's list
// of keys stands over the pane in the same way.
#include "fixture.h"

#include "platform/platform.h"

#include <csetjmp>
#include <string>

namespace {

using ScrollbackTest = ConsoleTest;

void write_lines(int from, int to)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    for (int i = from; i < to; i++) pane_write(("line " + std::to_string(i)).c_str());
}

/* Waits for a key with these keys and stops where they run out, the view as
   the last of them left it. */
void browse(const char *keys)
{
    static jmp_buf end;
    headless_set_keys(keys);
    headless_end_jump(&end);
    if (setjmp(end) == 0) pause_for(0);
    headless_end_jump(nullptr);
}

TEST_F(ScrollbackTest, PagesShowEarlierLines)
{
    write_lines(0, 41); // the bottom row holds line 40
    struct Case {
        const char *keys;
        const char *top, *bottom;
    };
    const Case cases[] = {
        {"{PgUp}", "line 8", "line 24"},
        {"{PgUp}{PgUp}", "line 0", "line 16"}, // stops at the oldest line
        {"{PgUp}{PgUp}{PgUp}{PgDn}", "line 16", "line 32"},
        {"{PgDn}", "line 24", "line 40"}, // the live pane: nothing to go down to
    };
    for (const Case &c : cases) {
        browse(c.keys);
        EXPECT_EQ(pane_line(PANE_DIALOGUE, 0), c.top) << c.keys;
        EXPECT_EQ(pane_line(PANE_DIALOGUE, -1), c.bottom) << c.keys;
        headless_set_keys("x");
        pause_for(0);
    }
}

TEST_F(ScrollbackTest, AnyOtherKeyRestoresTheLivePaneAndThenActs)
{
    write_lines(0, 30);
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    pane_write("Half a line"); // a bottom line still open to in-place writes
    const std::vector<uint32_t> live = screen_copy();
    const int pane = current_pane, mode = output_mode, cursor = line_cursor;
    std::vector<std::string> got = pane_log_of([] {
        headless_set_keys("{PgUp}{PgUp}{PgDn}x");
        pause_for(0);
    });
    for (const std::string &l : got) EXPECT_EQ(l.find("line "), std::string::npos) << l;
    EXPECT_TRUE(screen_copy() == live);
    EXPECT_EQ(current_pane, pane);
    EXPECT_EQ(output_mode, mode);
    EXPECT_EQ(line_cursor, cursor);
    // The key that left the view answers the question it was asked for.
    headless_set_keys("{PgUp}n");
    EXPECT_EQ(ask_yes_no("Again? "), 0);
    EXPECT_EQ(pane_line(PANE_DIALOGUE, -1), "Again? n");
}

TEST_F(ScrollbackTest, F1ListsTheKeysUntilTheNextKey)
{
    write_lines(0, 30);
    const std::vector<uint32_t> live = screen_copy();
    std::vector<std::string> got = pane_log_of([] { browse("{PgUp}{315}"); });
    EXPECT_EQ(pane_line(PANE_DIALOGUE, 0).rfind("Keys", 0), 0u) << pane_line(PANE_DIALOGUE, 0);
    bool undo_listed = false;
    for (int row = 0; row < 19; row++)
        undo_listed = undo_listed || pane_line(PANE_DIALOGUE, row).rfind("Ctrl+Z", 0) == 0;
    EXPECT_TRUE(undo_listed);
    for (const std::string &l : got) EXPECT_EQ(l.find("Ctrl+Z"), std::string::npos) << l;
    // F1 again, or any other key, gives the live pane back; F1 itself is never typed.
    browse("{315}");
    EXPECT_TRUE(screen_copy() == live);
    headless_set_keys("{315}{315}{315}ab\n");
    char line[128];
    read_command_line(line, 127);
    EXPECT_STREQ(line, "ab");
}

TEST_F(ScrollbackTest, KeepsTheLastThousandLinesAndTheBottomLineAsItStands)
{
    write_lines(0, 1100);
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_BOTTOM | OUT_FILL;
    pane_write_at("changed", 8 * 5); // the bottom line as edited in place
    std::string keys;
    for (int i = 0; i < 70; i++) keys += "{PgUp}";
    browse(keys.c_str());
    EXPECT_EQ(pane_line(PANE_DIALOGUE, 0), "line 99");
    headless_set_keys("x");
    pause_for(0);
    browse("{PgUp}");
    EXPECT_EQ(pane_line(PANE_DIALOGUE, 16), "line 1083");
    headless_set_keys("x");
    pause_for(0);
    EXPECT_EQ(pane_line(PANE_DIALOGUE, -1), "line changed");
}

TEST_F(ScrollbackTest, APaneNotYetFullHasNothingToShow)
{
    write_lines(0, 10);
    const std::vector<uint32_t> live = screen_copy();
    browse("{PgUp}");
    EXPECT_TRUE(screen_copy() == live);
}

} // namespace
