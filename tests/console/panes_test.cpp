// The pane writer: variable expansion, word cut, width and forced breaks, start
// offsets, the line limit of top-anchored panes, scrolling and filling of the
// dialogue pane's bottom line, and where and in which colours text is drawn.
#include "fixture.h"

#include "gfx/gfx.h"

#include <csetjmp>
#include <cstring>
#include <random>
#include <string>

namespace {

using PaneTest = ConsoleTest;
using Lines = std::vector<std::string>;

std::string expanded(const char *source)
{
    char dest[EXPAND_BUFFER];
    memset(dest, 'Z', sizeof dest);
    EXPECT_EQ(expand_vars(source, dest), 0);
    EXPECT_NE(memchr(dest, '\0', sizeof dest), nullptr);
    return dest;
}

TEST_F(PaneTest, Expansion)
{
    add_var("score", -5);
    add_var("lanternX", 12);
    add_var("score", 99); // a later entry of the same name is never found
    struct Case {
        const char *source, *want;
    };
    const Case cases[] = {
        {"%score%", "-5"},
        {"You have %SCORE% points.", "You have -5 points."},
        {"%nosuch%", "0"},
        {"100%%", "100%"},
        {"%%%score%%%", "%-5%"},
        {"50% off", "50"},
        {"%", ""},
        {"end%", "end"},
        {"%%", "%"},
        {"%lanternXYZ%", "12"}, // eight characters count
        {"%lantern%", "0"},
        {"%^foobar^%", "0"},
        {"%%score%%", "%score%"},
        {"a%%b%score%c", "a%b-5c"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(expanded(c.source), c.want) << c.source;
}

TEST_F(PaneTest, ExpansionIsCutAtTheBufferEnd)
{
    add_var("n", -12345);
    std::string plain(3000, 'a');
    EXPECT_EQ(expanded(plain.c_str()), std::string(EXPAND_BUFFER - 1, 'a'));
    // A value that does not fit whole is cut too.
    std::string near = std::string(EXPAND_BUFFER - 4, 'b') + "%n%";
    EXPECT_EQ(expanded(near.c_str()), std::string(EXPAND_BUFFER - 4, 'b') + "-12");
    // Many references whose values outgrow the text.
    std::string many;
    for (int i = 0; i < 600; i++) many += "%n%";
    std::string got = expanded(many.c_str());
    EXPECT_EQ(got.size(), static_cast<size_t>(EXPAND_BUFFER - 1));
    EXPECT_EQ(got.substr(0, 12), "-12345-12345");
}

// The lines a write produces, as the pane log shows them (pending dialogue
// lines included), and its result.
struct Wrap {
    int pane, mode, start;
    std::string text;
    Lines want;
    int result;
};

TEST_F(PaneTest, WrapAndBreaks)
{
    const std::string x99(99, 'x'), x100(100, 'x'), x98(98, 'x');
    const std::string a74(74, 'a'), a75(75, 'a');
    const std::string d51(51, 'd'), d52(52, 'd'), n47(47, 'n'), n48(48, 'n');
    const std::string pad25(25, ' ');
    const int D = PANE_DIALOGUE, S = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    const Wrap cases[] = {
        {D, S, 0, "", {}, 0},
        {D, S, 0, "\\", {"3|", "3|"}, 0},
        {D, S, 0, "A\\B", {"3|A", "3|B"}, 8},
        {D, S, 0, "A\\", {"3|A", "3|"}, 0},
        {D, S, 0, "A \\ B", {"3|A", "3| B"}, 16},
        {D, S, 0, "two  blanks", {"3|two  blanks"}, 88},
        {D, S, 0, x99, {"3|" + x99}, 792},
        {D, S, 0, x100, {"3|" + x99}, 792},
        {D, S, 0, x100 + " tail", {"3|" + x99, "3|tail"}, 32},
        {D, S, 0, "y " + x100, {"3|y", "3|" + x98}, 784},
        {D, S, 0, x99 + "  b", {"3|" + x99, "3| b"}, 16},
        {D, S, 0, "one two", {"3|one two"}, 56},
        {D, S, 200, a74 + " b", {"3|" + pad25 + a74, "3|b"}, 8},
        {D, S, 200, a75, {"3|" + pad25 + a74}, 792},
        {D, S, 200, "hi", {"3|" + pad25 + "hi"}, 216},
        {PANE_DESCRIPTION, OUT_CLEAR, 0, d52 + " e", {"2#", "2|" + d51, "2|e"}, 8},
        {PANE_DESCRIPTION, OUT_CLEAR, 0, "f " + d51, {"2#", "2|f", "2|" + std::string(50, 'd')}, 400},
        {PANE_NAME, OUT_CLEAR, 0, n48, {"1#", "1|" + n47}, 376},
        {PANE_NAME, OUT_BOTTOM, 0, "Score 5", {"1|Score 5"}, 56},
    };
    for (const Wrap &c : cases) {
        reopen();
        current_pane = c.pane;
        output_mode = c.mode;
        int result = -7;
        Lines got = pane_log_of([&] { result = pane_write_at(c.text.c_str(), c.start); });
        EXPECT_EQ(got, c.want) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(current_pane, c.pane);
        EXPECT_EQ(output_mode, c.mode);
    }
}

TEST_F(PaneTest, BlanksAroundABackslashAreDrawn)
{
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    pane_write("A \\ B");
    const PaneRect &r = pane_texts[PANE_DESCRIPTION];
    EXPECT_EQ(screen_text(r.x1, r.y1, 2), "A ");
    EXPECT_EQ(screen_text(r.x1, r.y1 + 16, 2), " B");
}

TEST_F(PaneTest, TextCellsInPlaceAndInTheTextColours)
{
    init_world();
    world.settings.bg_colour = 1;
    world.settings.fg_colour = 14;
    reopen();
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    EXPECT_EQ(pane_write("Hall\\Dust"), 32);
    EXPECT_EQ(screen_text(388, 4, 4), "Hall");
    EXPECT_EQ(screen_text(388, 20, 4), "Dust");
    // The two pixel rows between lines keep the background.
    for (int x = 388; x < 420; x++) {
        EXPECT_EQ(gfx_pixel(x, 18), text_bg);
        EXPECT_EQ(gfx_pixel(x, 19), text_bg);
    }
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    pane_write("Hello");
    EXPECT_EQ(screen_text(4, 580, 5), "Hello");
    EXPECT_EQ(gfx_pixel(796, 596), text_bg);
    EXPECT_EQ(gfx_pixel(799, 596), fg_value); // the fill stops at the frame
}

TEST_F(PaneTest, DescriptionPaneHoldsTwentyLines)
{
    std::string text;
    for (int i = 1; i <= 25; i++) {
        text += 'L';
        text += std::to_string(i);
        if (i < 25) text += '\\';
    }
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    Lines got = pane_log_of([&] { EXPECT_EQ(pane_write(text.c_str()), 0); });
    ASSERT_EQ(got.size(), 21u);
    EXPECT_EQ(got[0], "2#");
    EXPECT_EQ(got[1], "2|L1");
    EXPECT_EQ(got[20], "2|L20");
    // The twentieth line starts at y = 308 and is drawn whole, over the frame.
    EXPECT_EQ(screen_text(388, 308, 3), "L20");
    EXPECT_EQ(line_cursor, 24 * LINE_HEIGHT); // the last line is not even placed
    // Later writes stay dropped until the pane is cleared.
    output_mode = 0;
    got = pane_log_of([] { EXPECT_EQ(pane_write("more"), 0); });
    EXPECT_TRUE(got.empty());
    output_mode = OUT_CLEAR;
    got = pane_log_of([] { EXPECT_EQ(pane_write("again"), 40); });
    EXPECT_EQ(got, (Lines{"2#", "2|again"}));
}

TEST_F(PaneTest, LastLineBelowThePaneGivesZero)
{
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    std::string text;
    for (int i = 0; i < 19; i++) text += "x\\";
    text += "twenty\\gone";
    EXPECT_EQ(pane_write(text.c_str()), 0);
    EXPECT_EQ(line_cursor, 20 * LINE_HEIGHT);
}

TEST_F(PaneTest, ClearingAnyPaneResetsTheSharedCursor)
{
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    pane_write("a\\b\\c");
    EXPECT_EQ(line_cursor, 48);
    clear_dialogue();
    EXPECT_EQ(current_pane, PANE_DIALOGUE);
    EXPECT_EQ(output_mode, OUT_CLEAR);
    EXPECT_EQ(line_cursor, 0);
    current_pane = PANE_DESCRIPTION;
    output_mode = 0;
    pane_write("top");
    EXPECT_EQ(screen_text(388, 4, 3), "top");
}

TEST_F(PaneTest, ScrollingMovesTheDialogueUp)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    pane_write("first line");
    pane_write("second");
    EXPECT_EQ(pane_line(PANE_DIALOGUE, -1), "second");
    EXPECT_EQ(screen_text(4, 564, 10), "first line");
    // Seventeen more lines push the first one out of the pane.
    for (int i = 0; i < 17; i++) pane_write("filler");
    for (int y = 324; y <= 580; y += 16) EXPECT_NE(screen_text(4, y, 5), "first") << y;
    // The frame is never moved.
    for (int x = 0; x < 800; x += 13) EXPECT_EQ(gfx_pixel(x, 320), fg_value);
}

// Scrolling lines may be put off until the screen is read or drawn where they
// are; the screen, the pane log, the scrollback, the results and the work counted
// must be those of scrolling line by line.  The texts have words of random
// lengths, forced and empty lines, words too long for a line, start offsets
// anywhere on the bottom line (in-place writes between them) and up to about
// three panes of lines, some about as many as the pane shows.  The screen is
// noise before every fourth write, so that every row that should have moved,
// stayed or been filled shows it, and the rows from the dialogue frame down are
// kept after the third write from there, so that a run of lines spans texts,
// in-place writes and another pane's; and the whole screen at the end.
struct Written {
    std::vector<std::vector<uint32_t>> screens;
    std::vector<int> results;
    std::vector<long long> units;
    Lines log;
};

std::vector<uint32_t> dialogue_rows(void)
{
    const GfxSurface *s = gfx_screen();
    return std::vector<uint32_t>(s->pixels + 320 * s->width, s->pixels + s->width * s->height);
}

std::string random_text(std::mt19937 &rng)
{
    std::string text;
    if (rng() % 6 == 0) { // about as many lines as the pane shows
        for (int n = 15 + static_cast<int>(rng() % 5); n > 0; n--)
            text += std::string(1 + rng() % 30, 'n') + (n > 1 ? "\\" : "");
        return text;
    }
    int words = static_cast<int>(rng() % 300);
    int breaks = 1 + static_cast<int>(rng() % 12); // in 40 pieces
    for (int w = 0; w < words && text.size() < 2000; w++) {
        int kind = static_cast<int>(rng() % 40);
        if (kind == 0) {
            text += std::string(90 + rng() % 120, static_cast<char>('A' + rng() % 26));
        } else if (kind <= breaks) {
            text += kind == 1 ? "\\\\" : "\\";
            continue;
        } else {
            text += std::string(1 + rng() % 12, static_cast<char>('a' + rng() % 26));
        }
        if (rng() % 5 != 0) text += ' ';
    }
    return text;
}

Written write_all(const std::vector<std::string> &texts, const std::vector<int> &starts, int together)
{
    Written out;
    std::mt19937 noise(7);
    batch_scrolls = together;
    current_pane = PANE_DIALOGUE;
    out.log = pane_log_of([&] {
        for (size_t i = 0; i < texts.size(); i++) {
            if (i % 4 == 0) {
                GfxSurface *screen = gfx_screen();
                for (int p = 0; p < screen->width * screen->height; p++)
                    screen->pixels[p] = noise() & 0xffffff;
            }
            output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
            if (i % 7 == 3) output_mode |= OUT_CLEAR;
            long long before = drawn_units;
            out.results.push_back(pane_write_at(texts[i].c_str(), starts[i]));
            out.units.push_back(drawn_units - before);
            if (i % 4 == 3) out.screens.push_back(dialogue_rows());
            if (i % 6 == 4) { // another pane drawn between the dialogue's lines
                current_pane = PANE_DESCRIPTION;
                output_mode = OUT_CLEAR;
                pane_write("The rest of the screen.");
                current_pane = PANE_DIALOGUE;
            }
            output_mode = OUT_BOTTOM | OUT_FILL; // an answer echoed in place
            if (i % 5 == 1) pane_write_at("yes", starts[i] / 2);
        }
    });
    batch_scrolls = 1;
    out.screens.push_back(screen_copy());
    // What the scrollback kept, as Page Up shows it.
    static jmp_buf end;
    headless_set_keys("{PgUp}{PgUp}{PgUp}");
    headless_end_jump(&end);
    if (setjmp(end) == 0) pause_for(0);
    headless_end_jump(nullptr);
    out.screens.push_back(dialogue_rows());
    headless_set_keys("x");
    pause_for(0);
    return out;
}

TEST_F(PaneTest, TextsScrollInAsLineByLine)
{
    const PaneRect &r = pane_texts[PANE_DIALOGUE];
    const int span = r.x2 - r.x1;
    std::mt19937 rng(2024);
    for (int round = 0; round < 12; round++) {
        std::vector<std::string> texts;
        std::vector<int> starts;
        for (int i = 0; i < 30; i++) {
            texts.push_back(random_text(rng));
            int pick = static_cast<int>(rng() % 6);
            starts.push_back(pick == 0 ? 0 : pick == 1 ? span : static_cast<int>(rng() % (span + 1)));
        }
        reopen();
        Written line_by_line = write_all(texts, starts, 0);
        reopen();
        Written together = write_all(texts, starts, 1);
        EXPECT_EQ(together.results, line_by_line.results) << round;
        EXPECT_EQ(together.units, line_by_line.units) << round;
        EXPECT_EQ(together.log, line_by_line.log) << round;
        ASSERT_EQ(together.screens.size(), line_by_line.screens.size());
        for (size_t i = 0; i < together.screens.size(); i++) {
            const std::vector<uint32_t> &a = together.screens[i], &b = line_by_line.screens[i];
            size_t at = 0;
            while (at < a.size() && a[at] == b[at]) at++;
            ASSERT_EQ(at, a.size()) << "round " << round << ", screen " << i << ", pixel " << at;
        }
    }
}

TEST_F(PaneTest, RewriteInPlaceFillsFromItsStart)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    pane_write("question? long answer");
    output_mode = OUT_BOTTOM | OUT_FILL;
    EXPECT_EQ(pane_write_at("y", 80), 88);
    EXPECT_EQ(pane_line(PANE_DIALOGUE, -1), "question? y");
}

TEST_F(PaneTest, NothingHappensForAnEmptyTextOrABadPane)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    pane_write("kept");
    std::vector<uint32_t> before = screen_copy();
    EXPECT_EQ(pane_write(""), 0);
    EXPECT_EQ(pane_write(nullptr), 0);
    EXPECT_EQ(screen_copy(), before);
    for (int bad : {4, -1, 99}) {
        current_pane = bad;
        output_mode = OUT_CLEAR | OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
        line_cursor = 32;
        EXPECT_EQ(pane_write("text"), -1);
        EXPECT_EQ(pane_write(nullptr), -1);
        EXPECT_EQ(line_cursor, 32);
        EXPECT_EQ(screen_copy(), before);
    }
}

TEST_F(PaneTest, NullTextOnlyClears)
{
    current_pane = PANE_NAME;
    output_mode = OUT_CLEAR;
    pane_write("Name");
    line_cursor = 48;
    EXPECT_EQ(pane_write(nullptr), 0);
    EXPECT_EQ(line_cursor, 0);
    EXPECT_EQ(pane_line(PANE_NAME, 0), "");
}

TEST_F(PaneTest, CallersTextIsLeftAlone)
{
    add_var("v", 3);
    char text[] = "a%v% very long word list\\with breaks";
    current_pane = PANE_NAME;
    output_mode = OUT_CLEAR;
    pane_write(text);
    EXPECT_STREQ(text, "a%v% very long word list\\with breaks");
}

TEST_F(PaneTest, ControlCharactersAreOrdinary)
{
    current_pane = PANE_DESCRIPTION;
    output_mode = OUT_CLEAR;
    Lines got = pane_log_of([] { pane_write("a\tb\x01"); });
    EXPECT_EQ(got, (Lines{"2#", "2|a\tb\x01"}));
}

} // namespace
