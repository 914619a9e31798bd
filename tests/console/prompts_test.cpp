// Prompts with scripted keys: yes/no and numbered choices with their echo, the
// command line editor with its limits, global keys and history, and pauses on
// the virtual clock.
#include "fixture.h"

#include "platform/platform.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

using PromptTest = ConsoleTest;
using Lines = std::vector<std::string>;

// Each row pairs scripted keys with the answer and the bottom line they leave. Keys that match
// neither letter are passed over, so "{Esc}5n" answers 0 at the n.
TEST_F(PromptTest, YesNo)
{
    struct Case {
        char yes, no;
        const char *question, *keys;
        int answer;
        const char *line;
    };
    // A null question builds the text from the two keys in lower case, while the echo keeps the
    // typed case: 'J' and 'N' with "yJ" skip the y and show "(j/n)? J". Where both keys are the
    // same, yes wins. A backslash in the question breaks the line, so only "two? y" stands at the
    // bottom.
    const Case cases[] = {
        {'y', 'n', nullptr, "xY", 1, "(y/n)? Y"},
        {'y', 'n', nullptr, "{Esc}5n", 0, "(y/n)? n"},
        {'J', 'N', nullptr, "j", 1, "(j/n)? j"},
        {'J', 'N', nullptr, "yJ", 1, "(j/n)? J"},
        {'J', 'N', nullptr, "{F12}{PrtSc}N", 0, "(j/n)? N"},
        {'a', 'a', nullptr, "A", 1, "(a/a)? A"},
        {'y', 'n', "Sure? ", "n", 0, "Sure? n"},
        {'y', 'n', "Line\\two? ", "y", 1, "two? y"},
    };
    for (const Case &c : cases) {
        world.settings.yes_key = c.yes;
        world.settings.no_key = c.no;
        headless_set_keys(c.keys);
        int answer = -1;
        Lines got = pane_log_of([&] { answer = ask_yes_no(c.question); });
        EXPECT_EQ(answer, c.answer) << c.keys;
        // Stops here on an empty log, because back() on an empty vector is undefined.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), std::string("3|") + c.line) << c.keys;
        EXPECT_EQ(pane_line(PANE_DIALOGUE, -1), c.line) << c.keys;
        EXPECT_EQ(current_pane, PANE_DIALOGUE);
        // The prompt must leave the dialogue pane current, in the mode that rewrites its bottom
        // line.
        EXPECT_EQ(output_mode, OUT_BOTTOM | OUT_FILL);
    }
}

TEST_F(PromptTest, Choice)
{
    struct Case {
        int count;
        const char *keys;
        int answer;
        const char *line;
    };
    // The upper limit is the size of the count held between 2 and 9: 12 becomes 9, 1 and 0 become
    // 2, -3 becomes 3. Digits outside the range are passed over, so "0332" with a limit of 2
    // answers 2. With a negative count Escape is passed over as well. INT_MIN has no positive
    // counterpart in an int, so plain negation would overflow on it.
    const Case cases[] = {
        {12, "09", 9, "(1:9): 9"},          {1, "0332", 2, "(1:2): 2"}, {0, "1", 1, "(1:2): 1"},
        {-3, "{Esc}4a3", 3, "(1:3): 3"},    {3, "{Esc}", 0, "(1:3):"},  {-32768, "9", 9, "(1:9): 9"},
        {INT_MIN, "{Esc}2", 2, "(1:9): 2"}, {9, "9", 9, "(1:9): 9"},
    };
    for (const Case &c : cases) {
        headless_set_keys(c.keys);
        int answer = -1;
        Lines got = pane_log_of([&] { answer = ask_choice(nullptr, c.count); });
        EXPECT_EQ(answer, c.answer) << c.count << " " << c.keys;
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), std::string("3|") + c.line) << c.count;
        EXPECT_EQ(output_mode, OUT_BOTTOM | OUT_FILL);
    }
}

// A prompt whose keys run out must return 0 instead of waiting for ever. The command line keeps
// what was typed so far, even without Enter.
TEST_F(PromptTest, PromptsEndWhenNoKeyCanCome)
{
    headless_set_keys("x");
    EXPECT_EQ(ask_yes_no(nullptr), 0);
    headless_set_keys("");
    EXPECT_EQ(ask_choice(nullptr, -5), 0);
    char line[136];
    headless_set_keys("ab");
    EXPECT_EQ(read_command_line(line, 127), 0);
    EXPECT_STREQ(line, "ab");
}

// One command line typed with these keys: the line returned and the bottom line.
struct Typed {
    // The shown text includes the prompt character but not the "3|" that the pane log puts before
    // a dialogue line.
    const char *keys, *line, *shown;
};

TEST_F(PromptTest, Editing)
{
    const std::string a94(94, 'a'), a100(100, 'a');
    // Backspace on an empty line does nothing. Codes 1000, 0 and 9 are dropped, while 127 is kept
    // as a character. "tak{BS}{BS}e" goes from "tak" to "t" and then to "te".
    const Typed cases[] = {
        {"take lamp\n", "take lamp", ">take lamp"},
        {"Take LAMP\n", "Take LAMP", ">Take LAMP"},
        {"\n", "", ">"},
        {"tak{BS}{BS}e{Enter}", "te", ">te"},
        {"{BS}{BS}x\n", "x", ">x"},
        {"a{Esc}{1000}{0}{9}b\n", "ab", ">ab"},
        {"~{127}\n", "~\x7f", ">~\x7f"},
    };
    for (const Typed &c : cases) {
        headless_set_keys(c.keys);
        char line[136];
        // Filling the buffer with Q makes a missing terminator show up in the comparison.
        memset(line, 'Q', sizeof line);
        Lines got = pane_log_of([&] { EXPECT_EQ(read_command_line(line, 127), 0); });
        EXPECT_STREQ(line, c.line) << c.keys;
        // Typing rewrites the one bottom line, so the log gets a single finished line and none for
        // the separate keystrokes.
        EXPECT_EQ(got, (Lines{std::string("3|") + c.shown})) << c.keys;
        EXPECT_EQ(current_pane, PANE_DIALOGUE);
        EXPECT_EQ(output_mode, OUT_BOTTOM | OUT_FILL);
    }
}

// Prompt and text together may take 95 characters: 1 + 94 with ">", and 10 + 85 with "What now? ".
TEST_F(PromptTest, LineNeverWraps)
{
    char line[136];
    std::string keys = std::string(100, 'a') + "\n";
    headless_set_keys(keys.c_str());
    read_command_line(line, 127);
    EXPECT_EQ(strlen(line), 94u);
    // Backspace makes room for exactly one more.
    keys = std::string(95, 'a') + "{BS}bc\n";
    headless_set_keys(keys.c_str());
    read_command_line(line, 127);
    // Of 95 letters 94 are kept, Backspace leaves 93, b fills the last place and c is refused.
    EXPECT_EQ(std::string(line), std::string(93, 'a') + "b");
    // A longer prompt leaves less room.
    strcpy(world.settings.prompt, "What now? ");
    keys = std::string(100, 'a') + "\n";
    headless_set_keys(keys.c_str());
    read_command_line(line, 127);
    EXPECT_EQ(strlen(line), 85u);
    // And a smaller buffer length is honoured.
    headless_set_keys("abcdefg\n");
    // The length counts characters without the terminator, so the buffer must have one byte more
    // than it.
    read_command_line(line, 5);
    EXPECT_STREQ(line, "abcde");
}

// Variables and percent signs are expanded only for display. The buffer, and the history filled
// from it, keep the typed characters.
TEST_F(PromptTest, LineIsShownExpandedButKeptAsTyped)
{
    add_var("score", 7);
    char line[136];
    headless_set_keys("50%\n");
    Lines got = pane_log_of([&] { read_command_line(line, 127); });
    EXPECT_STREQ(line, "50%");
    // The lone percent sign vanishes when the line is expanded for the screen, though the buffer
    // still has it.
    EXPECT_EQ(got, (Lines{"3|>50"}));
    strcpy(world.settings.prompt, "%score%>");
    // The second read recalls the first line with Up, so both reads log the same text after the
    // expanded prompt.
    headless_set_keys("look\n{Up}\n");
    got = pane_log_of([&] {
        read_command_line(line, 127);
        read_command_line(line, 127);
    });
    EXPECT_STREQ(line, "look");
    EXPECT_EQ(got, (Lines{"3|7>look", "3|7>look"}));
}

TEST_F(PromptTest, GlobalKeysLeaveTheLineAlone)
{
    int before = pictures_enabled;
    char line[136];
    headless_set_keys("ab{F12}c\n");
    read_command_line(line, 127);
    EXPECT_STREQ(line, "abc");
    // F12 flips the flag between 0 and 1. One press inverts it here, and the three presses below
    // bring it back to its first value.
    EXPECT_EQ(pictures_enabled, 1 - before);
    headless_set_keys("{F12}{F12}{F12}\n");
    read_command_line(line, 127);
    EXPECT_EQ(pictures_enabled, before);
}

TEST_F(PromptTest, PicturesTurnedBackOnAreDrawnAtOnce)
{
    // Being static, the counter can be used by the lambda without a capture. It keeps its value
    // between runs in one process, hence the reset on the next line.
    static int redrawn;
    redrawn = 0;
    pictures_back_on = [] { redrawn++; };
    pictures_enabled = 1;
    char line[136];
    headless_set_keys("{F12}{F12}{F12}\n");
    read_command_line(line, 127);
    EXPECT_EQ(redrawn, 1); // off, on, off: drawn once, when turned on
    // The hook and the flag are shared state. Three presses leave the flag at 0, so both are put
    // back for later tests.
    pictures_back_on = nullptr;
    pictures_enabled = 1;
}

// Accented letters arrive as their code page 437 bytes (130 is an e with an acute
// accent); the command line takes them only from an adventure read as UTF-8.
TEST_F(PromptTest, AccentedLettersAreTypedWhereTheAdventureTakesThem)
{
    // With accents on, codes 128 to 255 are stored as single bytes and 256 is still dropped. With
    // accents off all four codes are dropped, leaving "cls".
    for (int accents = 0; accents <= 1; accents++) {
        world.typed_accents = accents;
        char line[136];
        headless_set_keys("cl{130}{255}{128}{256}s\n");
        read_command_line(line, 127);
        EXPECT_STREQ(line, accents ? "cl\x82\xff\x80s" : "cls") << accents;
    }
}

TEST_F(PromptTest, HistoryThroughTheEditor)
{
    struct Case {
        std::vector<const char *> keys;
        const char *last;
    };
    // Each string is one whole command line, and only the last one read is compared. Further
    // presses of Up stay on the oldest line, and Down past the newest gives an empty one.
    const Case cases[] = {
        {{"look\n", "{Up}\n"}, "look"},
        {{"one\n", "two\n", "{Up}{Up}\n"}, "one"},
        {{"one\n", "two\n", "{Up}{Up}{Up}{Up}\n"}, "one"},
        {{"one\n", "two\n", "{Up}{Down}\n"}, ""},
        {{"one\n", "{Down}\n"}, ""},
        {{"{Up}\n"}, ""},
        {{"look\n", "\n", "{Up}\n"}, ""}, // empty lines are stored too
        {{"look\n", "\n", "{Up}{Up}\n"}, "look"},
        {{"north\n", "{Up}{BS}{BS}{BS}{BS}{BS}w\n"}, "w"},
        {{"north\n", "xx{Up}\n"}, "north"}, // Up replaces what was typed
    };
    for (const Case &c : cases) {
        // Without the reset, Up could reach lines stored by earlier cases.
        history_reset();
        char line[136];
        for (const char *k : c.keys) {
            headless_set_keys(k);
            read_command_line(line, 127);
        }
        EXPECT_STREQ(line, c.last) << c.keys.back();
    }
}

// A recalled line obeys the limit of the read it is recalled into, not the one it was typed under:
// eight letters are cut to three.
TEST_F(PromptTest, HistoryLineLongerThanTheLimitIsCut)
{
    char line[136];
    headless_set_keys("abcdefgh\n");
    read_command_line(line, 127);
    headless_set_keys("{Up}\n");
    read_command_line(line, 3);
    EXPECT_STREQ(line, "abc");
}

TEST_F(PromptTest, HistoryRing)
{
    // Room for the longest stored line, 127 characters, and its terminator.
    char got[128];
    EXPECT_EQ(history_older(got), 0);
    EXPECT_STREQ(got, "");
    EXPECT_EQ(history_newer(got), 0);
    EXPECT_STREQ(got, "");
    // Sixteen lines go into a ring that gives back fifteen, so line0 is lost and line1 is the
    // oldest.
    for (int i = 0; i < 16; i++) history_store(("line" + std::to_string(i)).c_str());
    // Fifteen lines are reachable, newest first, and the oldest repeats.
    for (int i = 15; i >= 1; i--) {
        history_older(got);
        EXPECT_EQ(std::string(got), "line" + std::to_string(i));
    }
    history_older(got);
    EXPECT_STREQ(got, "line1");
    // Down walks back to the newest, then gives the fresh empty line.
    for (int i = 2; i <= 15; i++) {
        history_newer(got);
        EXPECT_EQ(std::string(got), "line" + std::to_string(i));
    }
    EXPECT_EQ(history_newer(got), 0);
    EXPECT_STREQ(got, "");
    EXPECT_EQ(history_newer(got), 0);
    // Many more lines keep the ring at fifteen.
    for (int i = 16; i < 40; i++) history_store(("line" + std::to_string(i)).c_str());
    // Storing moves the position back to the newest line. Of lines up to 39 the ring keeps 25 to
    // 39, and twenty steps back stop at line25.
    for (int i = 0; i < 20; i++) history_older(got);
    EXPECT_STREQ(got, "line25");
    // Lines are kept to 127 characters.
    std::string longer(200, 'z');
    history_store(longer.c_str());
    // The return value is the length of the line handed back, which is why an empty history gives
    // 0.
    EXPECT_EQ(history_older(got), 127);
    EXPECT_EQ(std::string(got), std::string(127, 'z'));
    history_reset();
    EXPECT_EQ(history_older(got), 0);
    EXPECT_STREQ(got, "");
}

TEST_F(PromptTest, Pauses)
{
    struct Case {
        int n;
        const char *keys;
        long long lasts;
        int next_key;
    };
    // The sign is ignored and the size is the time in milliseconds, so -32768 lasts 32768, one
    // more than a 16-bit value can hold. Zero waits for a key instead: with "xy" the x is used up
    // and y is next.
    const Case cases[] = {
        {500, "x", 500, 'x'},  // no key waits headless, so the time runs out
        {-500, "x", 500, 'x'}, // keys stay queued
        {0, "xy", 0, 'y'},     // ends with a key, which is used up
        {32767, "", 32767, -1}, {-32768, "", 32768, -1}, {1, "", 1, -1},
    };
    for (const Case &c : cases) {
        headless_set_keys(c.keys);
        long long start = plat_clock_ms();
        pause_for(c.n);
        long long lasted = plat_clock_ms() - start;
        EXPECT_GE(lasted, c.lasts) << c.n;
        // Up to 2 ms more than asked is accepted.
        EXPECT_LE(lasted, c.lasts + 2) << c.n;
        // Reading one key shows whether the pause took any from the queue; -1 means that none is
        // left.
        EXPECT_EQ(plat_read_key(), c.next_key) << c.n;
    }
}

} // namespace
