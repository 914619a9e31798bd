// The text stream as the console feeds it, seen through kqm-run's pane log: pane
// lines and clears, the dialogue pane's pending bottom line and when it is
// printed, pictures, silence when switched off, and the pending line printed when
// the run ends.
#include "fixture.h"

#include "platform/platform.h"
#include "support/support.h"


#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using StreamTest = ConsoleTest;
using Lines = std::vector<std::string>;

// Sets the pane and mode that pane_write_at reads from globals, and leaves them set afterwards.
// The start is in pixels, 8 to a character.
void write_to(int pane, int mode, const char *text, int start = 0)
{
    current_pane = pane;
    output_mode = mode;
    pane_write_at(text, start);
}

// Without OUT_SCROLL a write changes the bottom line where it stands; with it, the write begins a
// new one.
const int DIALOGUE = OUT_SCROLL | OUT_BOTTOM | OUT_FILL, IN_PLACE = OUT_BOTTOM | OUT_FILL;

// In the log the digit is the pane, "#" marks a clear and "|" comes before text. Trailing spaces
// are dropped and a backslash splits a line in two.
TEST_F(StreamTest, OneTurnInOrder)
{
    Lines got = pane_log_of([] {
        draw_frames();
        write_to(PANE_NAME, OUT_CLEAR, "Cave");
        write_to(PANE_NAME, OUT_BOTTOM, "Score: 3   ");
        write_to(PANE_DESCRIPTION, OUT_CLEAR, "A dark cave.  \\Exits: north");
        pane_picture("pics/cave.png");
        write_to(PANE_DIALOGUE, DIALOGUE, "Welcome.");
        char line[136];
        // Both prompts share one key queue: the command line stops at the newline and leaves y for
        // the question.
        headless_set_keys("take lamp\ny");
        read_command_line(line, 127);
        write_to(PANE_DIALOGUE, DIALOGUE, "Taken.");
        ask_yes_no("Quit? ");
        pane_picture(nullptr);
        clear_dialogue();
        // Pixel 16 is column 2, so the log shows two spaces before the X.
        write_to(PANE_DIALOGUE, IN_PLACE, "X", 16);
    });
    const Lines want = {
        "1#",
        "1|Cave",
        "1|Score: 3",
        "2#",
        "2|A dark cave.",
        "2|Exits: north",
        "0|pics/cave.png",
        "3|Welcome.",
        "3|>take lamp",
        "3|Taken.",
        "3|Quit? y",
        "0#",
        "3#",
        "3|  X",
    };
    EXPECT_EQ(got, want);
}

// An in-place write drops the pending line from its column on and pads any gap. J at pixel 8 turns
// "hello world" into "hJ", then abc at pixel 80 lands in column 10 after eight spaces. Pixel 12
// rounds down to column 1, giving one space before the text's own two.
TEST_F(StreamTest, InPlaceWritesReplaceFromTheirColumn)
{
    Lines got = pane_log_of([] {
        write_to(PANE_DIALOGUE, DIALOGUE, "hello world");
        write_to(PANE_DIALOGUE, IN_PLACE, "J", 8);
        write_to(PANE_DIALOGUE, IN_PLACE, "abc", 80);
        write_to(PANE_DIALOGUE, DIALOGUE, "  indented", 12);
        write_to(PANE_DIALOGUE, DIALOGUE, "", 0); // draws nothing, prints nothing
        write_to(PANE_DIALOGUE, DIALOGUE, "a\\b", 0);
    });
    EXPECT_EQ(got, (Lines{"3|hJ        abc", "3|   indented", "3|a", "3|b"}));
}

// A pending dialogue line must be printed before anything that ends it. If draw_frames did not
// print "bye", the in-place "new" would replace it and it would never reach the log.
TEST_F(StreamTest, OtherWritesPrintThePendingLineFirst)
{
    Lines got = pane_log_of([] {
        write_to(PANE_DIALOGUE, DIALOGUE, "pending");
        write_to(PANE_DIALOGUE, 0, "top line");
        write_to(PANE_DIALOGUE, DIALOGUE, "bye");
        draw_frames(); // prints the pending line, nothing of its own
        write_to(PANE_DIALOGUE, IN_PLACE, "new");
    });
    EXPECT_EQ(got, (Lines{"3|pending", "3|top line", "3|bye", "3|new"}));
}

TEST_F(StreamTest, LinesNotDrawnAreNotShown)
{
    Lines got = pane_log_of([] {
        write_to(PANE_NAME, OUT_CLEAR, "one\\two\\three\\four\\five");
        // Text written to the picture pane logs neither a line nor a clear.
        write_to(PANE_PICTURE, OUT_CLEAR, "never a line of the log");
    });
    // The location-name box has room for four lines.
    EXPECT_EQ(got, (Lines{"1#", "1|one", "1|two", "1|three", "1|four"}));
}

TEST_F(StreamTest, SilentWhenOff)
{
    ::testing::internal::CaptureStdout();
    // These calls run outside pane_log_of, with the log off. The flush at the end would bring out
    // a pending line if one had been kept.
    write_to(PANE_DESCRIPTION, OUT_CLEAR, "text");
    write_to(PANE_DIALOGUE, DIALOGUE, "text");
    pane_picture("a.png");
    pane_picture(nullptr);
    clear_dialogue();
    stream_flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(StreamTest, TheRunsEndPrintsThePendingLine)
{
    TempDir tmp{"pane-log"};
    ASSERT_FALSE(tmp.path.empty());
    const std::string path = tmp.file("out.txt");
    // The block runs in a child process, so redirecting stdout and exiting do not touch the test
    // program. Reading a key from the empty queue ends the run with status 0. Statuses 3 and 4
    // tell a failed redirection from a read that returned.
    EXPECT_EXIT(
        {
            if (!freopen(path.c_str(), "w", stdout)) exit(3);
            pane_log_on = 1;
            write_to(PANE_DIALOGUE, DIALOGUE, "last words");
            headless_set_keys("");
            headless_exit_at_end(1);
            plat_read_key();
            exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(path), "3|last words\n");
}

} // namespace
