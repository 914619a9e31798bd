// The source reader: messages, scrambling, comments, headers, long pieces, accents,
// includes (also endless ones) and hostile input that must never crash or hang.
#include "fixture.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstring>
#include <random>

namespace {

// Most tests here compile small sources through CompileTest and compare three things: the result,
// the exact messages and what landed in world. The result is -1 once an error was reported, 1 for
// warnings alone and 0 for neither. The printer and the line filters are also called directly, the
// filters on writable strings because they convert in place.
std::string rot13(std::string s)
{
    rot13_line(s.data());
    return s;
}

TEST(ErrorPrinter, PrintsTwoLinesPerCodeAndNothingForZero)
{
    testing::internal::CaptureStdout();
    // The sign of the code picks the word and its size the number: 2 prints "Warning 2", -1 prints
    // "Error 1". The call returns 0 in all three cases.
    EXPECT_EQ(error("#3,Hall", 2, 7, "a.adv"), 0);
    EXPECT_EQ(error("[Bad]", -1, 1, "b.adv"), 0);
    EXPECT_EQ(error("fine", 0, 2, "c.adv"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning 2 at line 7 in file a.adv:\n#3,Hall\n"
                                                      "Error 1 at line 1 in file b.adv:\n[Bad]\n");
}

TEST(LineFilters, Rot13AndAccentConversion)
{
    EXPECT_EQ(rot13("Hello, [Zz] Mn am \xe8\xff"), "Uryyb, [Mm] Za nz \xe8\xff");
    EXPECT_EQ(rot13(rot13("[System] abc XYZ")), "[System] abc XYZ");

    // The last group, after the space, has no counterpart in the conversion and must come through
    // unchanged. Of the others only \xa7 depends on the platform: \xf5 on Windows, \x15 elsewhere.
    std::string accents = "\xe0\xe8\xec\xf2\xf9\xe9\xe7\xb0\xa7\xa3 \xe1\xa4\x80z";
#ifdef _WIN32
    const char *converted = "\x85\x8a\x8d\x95\x97\x82\x87\xf8\xf5\x9c \xe1\xa4\x80z";
#else
    const char *converted = "\x85\x8a\x8d\x95\x97\x82\x87\xf8\x15\x9c \xe1\xa4\x80z";
#endif
    // The letter's case matters: 'W' leaves the line as it is, 'w' converts it.
    std::string upper = accents;
    convert_charset(upper.data(), 'W');
    EXPECT_EQ(upper, accents);
    convert_charset(accents.data(), 'w');
    EXPECT_EQ(accents, converted);
}

TEST_F(CompileTest, EmptyAndCommentOnlySourcesAreClean)
{
    EXPECT_EQ(compile(""), 0);
    EXPECT_EQ(compile("| a comment\n\n   \t\n|[Bad]\n"), 0);
    EXPECT_EQ(output, "");
}

TEST_F(CompileTest, ScrambledSourceIsDecodedBeforeEverythingElse)
{
    std::string body = rot13("[System]\nTitle=Castle\n| still a comment\nBogus line\n");
    EXPECT_EQ(compile("\x15"
                      "CRYPT\x15 trailing words\n\x15"
                      "crypt\x15\n"
                      + body),
              1);
    EXPECT_STREQ(world.settings.title, "Castle");
    EXPECT_EQ(output, message("Warning 1", 4, "main.adv", "Bogus line"));
}

TEST_F(CompileTest, ScrambleMarkerAfterTheFirstCountedLineIsOrdinary)
{
    EXPECT_EQ(compile("| first\n\x15"
                      "crypt\x15\n"),
              1);
    EXPECT_EQ(output, message("Warning 1", 2, "main.adv",
                              "\x15"
                              "crypt\x15"));
}

TEST_F(CompileTest, HeadersCommentsAndWhatTheMessagesShow)
{
    // Header names match in any case, but only at the very start of a line, so the indented
    // [Objects] is description text. The misspelt header leaves the section and the open entry as
    // they were, which is why "more text " still joins location 1, with a space between the lines.
    int r = compile("[locations] anything after the bracket\n"
                    "#1,Hall,,0\n"
                    "  [Objects]\n"
                    "[Locatoins]\n"
                    "more text | a remark\n"
                    "#2,Cellar | no attributes\n"
                    "[SYSTEM]\n"
                    "Title=Castle  | the title ends before the bar\n");
    EXPECT_EQ(r, -1);
    EXPECT_STREQ(world.settings.title, "Castle  ");
    EXPECT_EQ(text(world.locations[1].description), "  [Objects] more text ");
    /* The message shows the line as handed on, not what field splitting left. */
    EXPECT_EQ(output, message("Error 1", 4, "main.adv", "[Locatoins]")
                          + message("Warning 2", 6, "main.adv", "#2,Cellar "));
}

TEST_F(CompileTest, OverLongLinesArriveInPiecesThatJoin)
{
    // Entry 1 is 3 + 506 = 509 bytes, which with its newline fills one piece of 510. Entry 2 is 3
    // + 597 = 600 bytes, so it arrives as 510 and 90, and unlike separate lines these must join
    // without a space.
    std::string exact(509, 'e');
    std::string text(597, 'x');
    int r = compile("[Messages]\n#1," + exact.substr(3) + "\n#2," + text + "\n[Bad]\n");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(text_of(world.messages[1]), exact.substr(3));
    EXPECT_EQ(text_of(world.messages[2]), text);
    /* 1 header, 1 line of 509, 2 pieces of the 600-byte line: the bad header is line 5. */
    EXPECT_EQ(output, message("Error 1", 5, "main.adv", "[Bad]"));
}

TEST_F(CompileTest, CharSetConvertsFromTheNextLineToTheEndOfItsFile)
{
    write("inc.adv", "[Messages]\n#3,\xe8\n");
    // The byte \xe8 shows where conversion is on: kept in Title, \x8a in StatusLine, kept again in
    // Prompt after W. Entry #2 follows the include and must still be converted, so the included
    // file may not disturb the setting of the file that includes it.
    int r = compile("[System]\n"
                    "Title=\xe8 before\n"
                    "CharSet=w\xe8\n"
                    "StatusLine=\xe8 after\n"
                    "[Messages]\n"
                    "#1,\xe0\xa3\n"
                    "@inc.adv\n"
                    "#2,\xf9\n"
                    "[System]\n"
                    "CharSet=W\n"
                    "Prompt=\xe8\n");
    EXPECT_EQ(r, 0) << output;
    EXPECT_STREQ(world.settings.title, "\xe8 before");
    EXPECT_STREQ(world.settings.status_line, "\x8a after");
    EXPECT_EQ(text(world.messages[1]), "\x85\x9c");
    EXPECT_EQ(text(world.messages[3]), "\xe8"); /* the included file has its own set */
    EXPECT_EQ(text(world.messages[2]), "\x97");
    EXPECT_STREQ(world.settings.prompt, "\xe8");
}

TEST_F(CompileTest, IncludesReportAgainAtTheIncludeLine)
{
    write("warn.adv", "stray line\n[Messages]\n#4,four\n");
    // The stray line warns although main.adv has [Messages] and entry #1 open, because an include
    // begins outside any section. Its result is then reported once more at the @ line.
    int r = compile("[Messages]\n#1,one\n@warn.adv\ncontinued\n");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 1", 1, "warn.adv", "stray line")
                          + message("Warning 1", 3, "main.adv", "@warn.adv"));
    // The entry last opened in the include stays open on return, so "continued" joins #4 and not
    // #1.
    EXPECT_EQ(text(world.messages[4]), "four continued");

    write("bad.adv", "[Nope]\n");
    EXPECT_EQ(compile("@missing.adv\n@bad.adv\n"), -1);
    EXPECT_EQ(output, message("Error 3", 1, "main.adv", "@missing.adv")
                          + message("Error 1", 1, "bad.adv", "[Nope]")
                          + message("Error 1", 2, "main.adv", "@bad.adv"));
}

TEST_F(CompileTest, IncludedFileStartsWithoutSectionAndReturnsToOurs)
{
    // Entry #9 comes before any header of its own file and isn't taken as a verb. After the
    // include [Verbs] holds again, not the [Nouns] it ended with, so "take" is a verb and looking
    // it up as a noun gives 0.
    write("part.adv", "#9,lamp\n[Nouns]\n#8,key\n");
    EXPECT_EQ(compile("[Verbs]\n@part.adv\n#2,take\n"), 1);
    EXPECT_EQ(output, message("Warning 1", 1, "part.adv", "#9,lamp")
                          + message("Warning 1", 2, "main.adv", "@part.adv"));
    EXPECT_EQ(find_noun("key"), 8);
    EXPECT_EQ(find_verb("take"), 2);
    EXPECT_EQ(find_noun("take"), 0);
}

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST_F(CompileTest, EndlessIncludesStopAtTheDepthLimit)
{
    // The innermost include is refused with Error 3, and each level above it passes the failure on
    // as Error 1 at its own @ line.
    EXPECT_EQ(compile("[Messages]\n#1,x\n@main.adv\n"), -1);
    EXPECT_EQ(count_of(output, "Error 3 at line 3 in file main.adv:"), 1u);
    EXPECT_EQ(count_of(output, "Error 1 at line 3 in file main.adv:"),
              static_cast<size_t>(INCLUDE_DEPTH_MAX));
    // Both kinds of message have the same length, so the total size shows that nothing else was
    // printed.
    EXPECT_EQ(output.size(),
              (INCLUDE_DEPTH_MAX + 1) * (message("Error 1", 3, "main.adv", "@main.adv").size()));

    // The limit counts nesting, not repeats of one name, so two files that include each other stop
    // at the same depth.
    write("a.adv", "@b.adv\n");
    write("b.adv", "@a.adv\n");
    EXPECT_EQ(compile("@a.adv\n"), -1);
    EXPECT_EQ(count_of(output, "Error 3"), 1u);
    EXPECT_EQ(count_of(output, "Error 1"), static_cast<size_t>(INCLUDE_DEPTH_MAX));

    /* Every level was closed and counted back: a plain include works again. */
    write("ok.adv", "[Messages]\n#2,two\n");
    EXPECT_EQ(compile("@ok.adv\n"), 0);
    EXPECT_EQ(text(world.messages[2]), "two");
}

TEST_F(CompileTest, IncludeNameLongerThanAnyPath)
{
    std::string name(500, 'n');
    EXPECT_EQ(compile("@" + name + "\n"), -1);
    EXPECT_EQ(output, message("Error 3", 1, "main.adv", "@" + name));
}

TEST_F(CompileTest, NulBytesEndTheLineButNotTheReading)
{
    std::string src =
        std::string("[Messages]\n#1,ab\0cd\n#2,ef\n#3,x\0", 31) + std::string(1000, 'y') + "\n[Bad]\n";
    EXPECT_EQ(compile(src), -1);
    EXPECT_EQ(text(world.messages[1]), "ab");
    EXPECT_EQ(text(world.messages[2]), "ef");
    EXPECT_EQ(text(world.messages[3]), "x");
    EXPECT_EQ(output, message("Error 1", 5, "main.adv", "[Bad]"));
}

TEST_F(CompileTest, OneLineOfHundredKilobytes)
{
    std::string text(100000, 'z');
    EXPECT_EQ(compile("[Messages]\n#1," + text + "\n[Bad]\n"), -1);
    EXPECT_EQ(text_of(world.messages[1]), text);
    int pieces = (100003 + 509) / 510;
    EXPECT_EQ(output, message("Error 1", 2 + pieces, "main.adv", "[Bad]"));
}

TEST_F(CompileTest, CarriageReturnsAloneDoNotEndLines)
{
    /* Only the text before the first CR of each 510-byte piece counts; pieces
       that start inside a key are not keys. */
    EXPECT_EQ(compile("[System]\rTitle=lost\r[Bad]\r"), 0);
    EXPECT_STREQ(world.settings.title, "");
    std::string many;
    // Each repeat is 8 bytes and 510 leaves 6 over, so pieces start at offsets 0, 6, 4, 2 and then
    // 0 again. Only those at 0 begin with the key and set the title; the rest begin inside it and
    // cause the warnings.
    for (int i = 0; i < 2000; i++) many += "Title=t\r";
    EXPECT_EQ(compile("[System]\n" + many), 1);
    EXPECT_STREQ(world.settings.title, "t");
}

TEST_F(CompileTest, BinaryGarbageGivesMessagesOnly)
{
    // A fixed seed keeps the junk the same from run to run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; round++) {
        std::string junk;
        for (int i = 0; i < 20000; i++) {
            // Values 0 to 255 are used as raw bytes, zero included; the 44 from 256 to 299 pick
            // from special, without its closing zero.
            unsigned v = rng() % 300;
            /* Lean towards the bytes the reader acts on. */
            const char special[] = "\n\n\n[#,@|\r \t0123456789";
            junk += v < 256 ? static_cast<char>(v) : special[v % (sizeof special - 1)];
        }
        static const char *sections[] = {
            "",         "[System]\n", "[Locations]\n", "[Objects]\n", "[Actions]\n",
            "[Vars]\n", "[Intro]\n",  "[Verbs]\n"};
        write("junk.adv", junk);
        // The same junk is read twice, under a section that changes with the round and again as an
        // include, which starts with none.
        int r = compile(std::string(sections[round % 8]) + junk + "\n@junk.adv\n");
        EXPECT_GE(r, -1);
        EXPECT_LE(r, 1);
    }
}

} // namespace

// CharSet=u: every character the font draws becomes its byte, anything else '?'.
TEST(LineFilters, Utf8BecomesCodePage437)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"caf\xc3\xa9 cr\xc3\xa8me", "caf\x82 cr\x8a"
                                     "me"},                                         /* accents */
        {"\xe2\x98\xba \xe2\x99\xab \xc2\xa7 \xe2\x8c\x82", "\x01 \x0e \x15 \x7f"}, /* pictures */
        {"\xe2\x99\xaa\xe2\x97\x8b\xe2\x97\x99", "???"},          /* would be CR, tab, LF */
        {"\xe2\x96\x91\xce\xb1\xe2\x88\x9e", "\xb0\xe0\xec"},     /* shades, Greek, maths */
        {"\xe2\x98\x83 \xf0\x9f\x98\x80", "? ?"},                 /* not in the font */
        {"\xe9t\xe9 \xc3 \xed\xa0\x80 \xc0\xaf", "?t? ? ??? ??"}, /* not UTF-8 */
        {"no\xc2\xa0"
         "break\xc2\xa0",
         "no\xff"
         "break?"}, /* last: the piece mark */
        {"plain \t ascii|", "plain \t ascii|"},
    };
    for (const Case &c : cases) {
        std::string line = c.in;
        convert_charset(line.data(), 'u');
        // Conversion shortens the line in place, as when the two bytes of an accented letter
        // become one, so the string is cut at its new end before comparing.
        line.resize(strlen(line.c_str()));
        EXPECT_EQ(line, c.out) << c.in;
    }
    // 509 + 1 = 510 bytes, a full piece, whose last byte \xff is the mark. This is why a no-break
    // space turns into \xff inside a line but into '?' at its end.
    std::string marked(509, 'x');
    marked += "\xff";
    std::string kept = marked;
    convert_charset(kept.data(), 'u');
    EXPECT_EQ(kept, marked); /* a full read's own mark stays */
    std::string other = "caf\xc3\xa9";
    convert_charset(other.data(), 'U');
    EXPECT_EQ(other, "caf\xc3\xa9");
}

TEST_F(CompileTest, CharSetUConvertsFromTheNextLine)
{
    // Title comes before the setting and keeps its UTF-8 bytes, and what follows the u on the
    // CharSet line is ignored. The literal breaks before the 5 because \xa35 would be read as a
    // single escape.
    int r = compile("[System]\n"
                    "Title=caf\xc3\xa9\n"
                    "CharSet=u\xc3\xa9\n"
                    "StatusLine=caf\xc3\xa9 \xe2\x98\x83\n"
                    "[Messages]\n"
                    "#1,\xc2\xa3"
                    "5, \xc2\xbd price\n");
    EXPECT_EQ(r, 0) << output;
    EXPECT_STREQ(world.settings.title, "caf\xc3\xa9");
    EXPECT_STREQ(world.settings.status_line, "caf\x82 ?");
    EXPECT_EQ(text(world.messages[1]), "\x9c"
                                       "5, \xab price");
}
