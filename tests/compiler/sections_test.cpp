// The section handlers: settings, one-line entries, shows, locations, objects,
// vocabulary and variables, checked field by field in the world.
#include "fixture.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstring>

namespace {

// Compiles small adventure sources held in strings, then compares the result code, the printed
// messages and the global world with exact expectations. The result is 0 for a run without
// messages, 1 after warnings and -1 when an error ends the run. The messages of one run are
// compared as a single string, so a missing, extra or reordered one fails the test. Bad lines
// stand between good ones to show that a warning does not stop the lines after it. The helper here
// stops at eight bytes because a full-length word has no NUL after it.
std::string word(const WordRec &w) { return std::string(w.name, strnlen(w.name, 8)); }

/* The bytes after a fixed-width text must all be NUL. */
void expect_cleared(const char *field, size_t width)
{
    // Starts at the terminator, so the field must hold a NUL within its width. With "Short" the
    // check begins at byte 5, where an earlier, longer value could have left characters behind.
    for (size_t i = strlen(field); i < width; i++) EXPECT_EQ(field[i], '\0') << "byte " << i;
}

// Several keys come twice, so that the value left in the world shows which line won: a later good
// line replaces an earlier one, whether that one was accepted or drew a warning.
TEST_F(CompileTest, SystemKeys)
{
    std::string title70(70, 'T');
    std::string path40(40, 'p');
    int r = compile("[System]\n"
                    "Title="
                    + title70
                    + "\n"
                      "StartLocation=0\n" /* line 3: W1 */
                      "MaxItems=7\n"
                      "Boolean=s\n" /* line 5: W1 */
                      "Prompt=What now, adventurer?\n"
                      "ShowExits=N\n" /* line 7: W1 */
                      "ImagePath="
                    + path40
                    + "\n"
                      "statusline=Score %score%\n"
                      "BgColor=blue\n"
                      "FgColor=16\n" /* line 11: W1 */
                      "Colour=3\n"   /* line 12: W1 */
                      "Title=Short\n"
                      "Boolean=jnx\n"
                      "ShowExits=0\n"
                      "CharSet=\n"
                      "StartLocation=-4\n");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 1", 3, "main.adv", "StartLocation=0")
                          + message("Warning 1", 5, "main.adv", "Boolean=s")
                          + message("Warning 1", 7, "main.adv", "ShowExits=N")
                          + message("Warning 1", 11, "main.adv", "FgColor=16")
                          + message("Warning 1", 12, "main.adv", "Colour=3"));
    const Settings &s = world.settings;
    // The 70 T's were stored first, so the cleared tail proves that the second Title wiped the
    // whole field and not just its first six bytes.
    EXPECT_STREQ(s.title, "Short");
    expect_cleared(s.title, sizeof s.title);
    EXPECT_EQ(s.start_location, -4);
    EXPECT_EQ(s.max_items, 7);
    // The first letter is the yes key and the second the no key. The x in "jnx" is ignored
    // silently, while the single letter of "Boolean=s" is too few and draws a warning.
    EXPECT_EQ(s.yes_key, 'j');
    EXPECT_EQ(s.no_key, 'n');
    // The prompt keeps 15 characters: "What now, " is ten, and "adven" fills the other five. The
    // cut gives no warning.
    EXPECT_STREQ(s.prompt, "What now, adven");
    EXPECT_EQ(s.show_exits, 0);
    EXPECT_EQ(std::string(s.image_path), path40.substr(0, 31));
    EXPECT_STREQ(s.status_line, "Score %score%");
    expect_cleared(s.status_line, sizeof s.status_line);
    // "blue" has no leading digits, so it reads as 0, which is a valid colour and passes without a
    // warning. FgColor=16 is a number but out of range, so it is reported and not stored.
    EXPECT_EQ(s.bg_colour, 0);
    EXPECT_EQ(s.fg_colour, 15);

    // A second compile in the same test starts from default settings: the start location is 1
    // again, not the -4 left by the first source. The blank before 12 is skipped, and the
    // 70-character title is cut to 63 without a warning.
    EXPECT_EQ(compile("[System]\nTitle=" + title70 + "\nShowExits=y\nBgColor= 12\n"), 0);
    EXPECT_EQ(std::string(world.settings.title), title70.substr(0, 63));
    EXPECT_EQ(world.settings.start_location, 1);
    EXPECT_EQ(world.settings.show_exits, 1);
    EXPECT_EQ(world.settings.bg_colour, 12);
}

TEST_F(CompileTest, SystemMessagesDirectionsAndMessages)
{
    // The numbers probe both ends of the ranges: system messages run from 1 to 31 and directions
    // from 1 to 10, while message 32767 is refused. A header without a comma gets the other
    // warning, W2.
    int r = compile("[Sysmsg]\n"
                    "#1,I don't understand, sorry.\n"
                    "#31,last\n"
                    "#32,too far\n" /* line 4: W1 */
                    "#0,too low\n"  /* line 5: W1 */
                    "no header\n"   /* line 6: W1 */
                    "#5\n"          /* line 7: W2, nothing stored */
                    "[Directions]\n"
                    "#1,North\n"
                    "#10,Up, high\n"
                    "#11,Beyond\n" /* line 11: W1 */
                    "#2\n"         /* line 12: W2 */
                    "[Messages]\n"
                    "more for Up\n"
                    "#3,First\n"
                    "second line\\\n"
                    "third\n"
                    "#6\n"         /* line 18: W2 */
                    "#32767,x\n"); /* line 19: W1 */
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 1", 4, "main.adv", "#32,too far")
                          + message("Warning 1", 5, "main.adv", "#0,too low")
                          + message("Warning 1", 6, "main.adv", "no header")
                          + message("Warning 2", 7, "main.adv", "#5")
                          + message("Warning 1", 11, "main.adv", "#11,Beyond")
                          + message("Warning 2", 12, "main.adv", "#2")
                          + message("Warning 2", 18, "main.adv", "#6")
                          + message("Warning 1", 19, "main.adv", "#32767,x"));
    EXPECT_EQ(text(world.sysmsgs[1]), "I don't understand, sorry.");
    EXPECT_EQ(text(world.sysmsgs[31]), "last");
    EXPECT_EQ(world.sysmsgs[0], 0u);
    EXPECT_EQ(world.sysmsgs[5], 0u);
    EXPECT_EQ(text(world.directions[0]), "North");
    // Only the first comma separates, so "Up, high" stays whole. The unnumbered line under
    // [Messages] joins direction 10, because neither the rejected #11 and #2 nor the new section
    // header closed that text.
    EXPECT_EQ(text(world.directions[9]), "Up, high more for Up");
    // Directions are stored from index 0, so #2 belongs in slot 1, which stays empty after its W2.
    EXPECT_EQ(world.directions[1], 0u);
    // The headers #6 and #32767 both failed, so neither raises the highest message number above 3.
    EXPECT_EQ(world.last_message, 3);
    EXPECT_EQ(world.messages[1], 0u);
    // Continuation lines are joined with one blank, except after a backslash, the forced line
    // break, where nothing is put in between.
    EXPECT_EQ(text(world.messages[3]), "First second line\\third");
}

TEST_F(CompileTest, Shows)
{
    // An [Intro] entry lands in the same table as [Shows], as show 1. Number 32767 is accepted
    // here, although messages and locations refuse it.
    int r = compile("[Intro]\n"
                    "#1,\n"
                    "Once upon\n"
                    "a time\n"
                    "[Shows]\n"
                    "#3,pic.png,ignored\n"
                    "#3\n" /* line 7: W2, picture kept, show open */
                    "Restarted\n"
                    "#0,x\n"   /* line 9: W1, no show open */
                    "orphan\n" /* line 10: W1 */
                    "#32767,last.png\n");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 2", 7, "main.adv", "#3")
                          + message("Warning 1", 9, "main.adv", "#0,x")
                          + message("Warning 1", 10, "main.adv", "orphan"));
    EXPECT_EQ(world.last_show, 32767);
    // The comma after #1 makes the picture an empty text, which is not the same as the 0 of a
    // picture that was never given, as in show 2 below.
    EXPECT_EQ(text(world.shows[1].picture), "");
    EXPECT_EQ(text(world.shows[1].text), "Once upon a time");
    EXPECT_EQ(world.shows[2].picture, 0u);
    EXPECT_EQ(world.shows[2].text, 0u);
    EXPECT_EQ(text(world.shows[3].picture), "pic.png");
    EXPECT_EQ(text(world.shows[3].text), "Restarted");
    EXPECT_EQ(text(world.shows[32767].picture), "last.png");
}

// Checks a location that was skipped by the numbering and never declared. It must hold usable
// defaults: no texts, no exits, light 1, and current exits marked UNCHANGED instead of 0.
void expect_new_location(int n)
{
    const LocationRec &l = world.locations[n];
    EXPECT_EQ(l.name, 0u);
    EXPECT_EQ(l.picture, 0u);
    EXPECT_EQ(l.description, 0u);
    EXPECT_EQ(l.attributes, 0);
    EXPECT_EQ(l.current_light, 1);
    for (int d = 0; d < EXIT_COUNT; d++) {
        EXPECT_EQ(l.initial_exits[d], 0);
        EXPECT_EQ(l.current_exits[d], UNCHANGED);
    }
}

TEST_F(CompileTest, Locations)
{
    // Location 3 is declared before 5 and 4 after it, so records are made for skipped numbers and
    // filled in later. Location 0 is a valid number here, unlike object 0.
    int r = compile("[Locations]\n"
                    "#3,Hall,,0,2\n"
                    "The hall\n"
                    "is dark.\n"
                    "Exits:\n"
                    "#5,Attic,attic.png,1,1,2,3,4,5,6,7,8,9,10,11\n"
                    "#4,Cellar\n" /* line 7: W2 */
                    "Damp.\n"
                    "#3,Great Hall,hall.png\n" /* line 9: W2, exits and text kept */
                    "#32767,Nowhere\n"         /* line 10: W1 */
                    "lost\n"                   /* line 11: W1 */
                    "#-1,Below\n"              /* line 12: W1 */
                    "#0,Darkness,,0\n"
                    "It is dark.\n");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 2", 7, "main.adv", "#4,Cellar")
                          + message("Warning 2", 9, "main.adv", "#3,Great Hall,hall.png")
                          + message("Warning 1", 10, "main.adv", "#32767,Nowhere")
                          + message("Warning 1", 11, "main.adv", "lost")
                          + message("Warning 1", 12, "main.adv", "#-1,Below"));
    EXPECT_EQ(world.last_location, 5);
    for (int n : {1, 2}) expect_new_location(n);

    const LocationRec &hall = world.locations[3];
    EXPECT_EQ(text(hall.name), "Great Hall");
    EXPECT_EQ(text(hall.picture), "hall.png");
    // "Exits:" has no special meaning and is kept as description text. The second #3 header
    // replaced the name and picture but left this text and the exit to 2 in place.
    EXPECT_EQ(text(hall.description), "The hall is dark. Exits:");
    EXPECT_EQ(hall.initial_exits[0], 2);
    for (int d = 1; d < EXIT_COUNT; d++) EXPECT_EQ(hall.initial_exits[d], 0);

    const LocationRec &attic = world.locations[5];
    EXPECT_EQ(text(attic.name), "Attic");
    EXPECT_EQ(text(attic.picture), "attic.png");
    EXPECT_EQ(attic.attributes, 1);
    for (int d = 0; d < EXIT_COUNT; d++) EXPECT_EQ(attic.initial_exits[d], d + 1);

    const LocationRec &cellar = world.locations[4];
    EXPECT_EQ(text(cellar.name), "Cellar");
    // A header with only a name draws W2 but still opens the record, so "Damp." is stored. The
    // absent picture stays 0.
    EXPECT_EQ(cellar.picture, 0u);
    EXPECT_EQ(text(cellar.description), "Damp.");

    EXPECT_EQ(text(world.locations[0].name), "Darkness");
    EXPECT_EQ(text(world.locations[0].description), "It is dark.");
}

/* Numeric fields as the exits of one location header: leading blanks (not tabs)
   are skipped, a sign is taken, digits run to the first other byte. */
TEST_F(CompileTest, NumberFields)
{
    // The fields after the attributes give, in order: 7, 7, -7, 7 (stops at x), 0 (starts with x),
    // 0 (a tab is not skipped), 0 (empty) and -12 (stops at the blank). Exits left out are 0 and
    // need no warning.
    ASSERT_EQ(compile("[Locations]\n#1,Hall,,0, 7,+7,-7,7x,x7,\t7,,  -12 3\n"), 0) << output;
    const int expected[EXIT_COUNT] = {7, 7, -7, 7, 0, 0, 0, -12, 0, 0};
    for (int d = 0; d < EXIT_COUNT; d++)
        EXPECT_EQ(world.locations[1].initial_exits[d], expected[d]) << "direction " << d + 1;
}

TEST_F(CompileTest, Objects)
{
    int r = compile("[Nouns]\n"
                    "#9,lamp\n"
                    "[Objects]\n"
                    "#1,lamp,3,1\n"
                    "A brass lamp.\n"
                    "#2,lantern,3,5,lamp\n"
                    "#3,key,-1,0,sword\n"
                    "#4,box,-2,2,7\n"
                    "#5,rope\n"       /* line 9: W2 */
                    "#1,old lamp,4\n" /* line 10: W2, attributes and noun kept */
                    "Dented.\n"
                    "#0,none,1,1\n" /* line 12: W1 */
                    "[Nouns]\n"
                    "#10,sword\n");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 2", 9, "main.adv", "#5,rope")
                          + message("Warning 2", 10, "main.adv", "#1,old lamp,4")
                          + message("Warning 1", 12, "main.adv", "#0,none,1,1"));
    struct Expect {
        const char *name;
        int place, attributes, noun;
        const char *examine;
    };
    // Row i describes object i + 1. The lantern finds noun 9 through the word "lamp", and the box
    // takes 7 as a plain number though no such noun is declared. The key gets 0 without a warning,
    // because "sword" is only declared further down. Object 1 has no noun field and does not get
    // lamp's 9 from its own name. Places -1 and -2 become CARRIED and WORN.
    static const Expect expected[] = {
        {"old lamp", 4, 1, 1, "Dented."}, {"lantern", 3, 5, 9, "<null>"},
        {"key", CARRIED, 0, 0, "<null>"}, {"box", WORN, 2, 7, "<null>"},
        {"rope", 0, 0, 0, "<null>"},
    };
    ASSERT_EQ(world.last_object, 5);
    EXPECT_EQ(world.objects[0].name, 0u);
    for (int i = 0; i < 5; i++) {
        const ObjectRec &o = world.objects[i + 1];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(text(o.name), expected[i].name);
        EXPECT_EQ(o.initial_place, expected[i].place);
        EXPECT_EQ(o.attributes, expected[i].attributes);
        EXPECT_EQ(o.noun, expected[i].noun);
        // "Dented." follows the second #1 header and replaces "A brass lamp." instead of being
        // joined to it. Objects without text lines read as "<null>".
        EXPECT_EQ(text(o.examine), expected[i].examine);
        EXPECT_EQ(o.current_place, UNCHANGED);
    }
}

TEST_F(CompileTest, VerbsNounsAndVars)
{
    int r = compile("[Verbs]\n"
                    "#2,take,get,pick\n"
                    "#3,disappearing\n"
                    "#2,,grab\n"
                    "#4\n"       /* line 5: W2 */
                    "take\n"     /* line 6: W1 */
                    "#32767,x\n" /* line 7: W1 */
                    "[Vars]\n"
                    "score,lives\n"
                    "#turns\n"
                    "[Nouns]\n"
                    "#1,Lamp\n");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(output, message("Warning 2", 5, "main.adv", "#4")
                          + message("Warning 1", 6, "main.adv", "take")
                          + message("Warning 1", 7, "main.adv", "#32767,x"));
    // Each word takes its own row in source order, with the number of its line as value. The empty
    // field in "#2,,grab" is stored too, as an empty word.
    const char *verbs[] = {"take", "get", "pick", "disappea", "", "grab"};
    const int values[] = {2, 2, 2, 3, 2, 2};
    ASSERT_EQ(world.verbs.count, 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(word(world.verbs.rows[i]), verbs[i]);
        EXPECT_EQ(world.verbs.rows[i].value, values[i]);
    }
    // Both words shorten to "disappea", so a different ending still finds verb 3.
    EXPECT_EQ(find_verb("disappearance"), 3);

    // Row 0 is taken before the first declared name. Lines in [Vars] carry no number, so "#turns"
    // is a name that keeps its # sign.
    const char *vars[] = {"^foobar^", "score", "lives", "#turns"};
    ASSERT_EQ(world.vars.count, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(word(world.vars.rows[i]), vars[i]);
        EXPECT_EQ(world.vars.rows[i].value, 0);
    }
    ASSERT_EQ(world.nouns.count, 1);
    EXPECT_EQ(word(world.nouns.rows[0]), "Lamp");
}

TEST_F(CompileTest, OpenRecordsLastAcrossFilesUntilReset)
{
    write("more.adv", "[Locations]\nand more.\n[Objects]\nShiny.\n");
    // The object is opened before the location, and the included file then continues both, so
    // opening one kind of record does not close the other.
    EXPECT_EQ(compile("[Objects]\n#1,coin,1,1\n[Locations]\n#1,Hall,,0\nA hall\n@more.adv\n"), 0)
        << output;
    EXPECT_EQ(text(world.locations[1].description), "A hall and more.");
    EXPECT_EQ(text(world.objects[1].examine), "Shiny.");

    /* A second source read without a reset still has location 1 open ... */
    std::string next = write("next.adv", "[Locations]\nStill open.\n");
    FILE *f = fopen(next.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // Both reads share one capture. It must end up holding a single message, which also proves
    // that the first read printed nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_source(f, "next.adv"), 0);
    // The same stream is read again, so only the reset can account for the different result.
    rewind(f);
    /* ... and after the reset it has none. */
    reset_compiler_state();
    EXPECT_EQ(read_source(f, "next.adv"), 1);
    fclose(f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              message("Warning 1", 2, "next.adv", "Still open."));
    EXPECT_EQ(text(world.objects[1].examine), "Shiny. Still open.");
}

/* Lines of `per_line` words, each "#1,w,w,...", enough for `total` words. */
std::string word_lines(const char *header, int total, int per_line)
{
    std::string src = std::string(header) + "\n";
    // The last line is shorter when the total does not divide evenly: 250 words at 100 per line
    // give 100, 100 and 50. A per_line of 0 would never end.
    for (int done = 0; done < total; done += per_line) {
        src += "#1";
        for (int i = 0; i < per_line && done + i < total; i++) src += ",w";
        src += "\n";
    }
    return src;
}

TEST_F(CompileTest, FullWordTablesStop)
{
    /* 328 lines of 100 words: the last line overflows after 67 of them. */
    EXPECT_EQ(compile(word_lines("[Nouns]", 32800, 100)), -1);
    EXPECT_EQ(world.nouns.count, MAX_ENTRIES);
    std::string last = "#1";
    for (int i = 0; i < 100; i++) last += ",w";
    EXPECT_EQ(output, message("Error 1", 329, "main.adv", last));

    std::string vars = "[Vars]\n";
    for (int line = 0; line < 400; line++) {
        for (int i = 0; i < 100; i++) vars += i ? ",v" : "v";
        vars += "\n";
    }
    // 40000 names are offered here. Unlike nouns, the surplus variables are dropped with no
    // message and a result of 0.
    EXPECT_EQ(compile(vars), 0);
    EXPECT_EQ(world.vars.count, MAX_ENTRIES);
    EXPECT_EQ(output, "");
}

} // namespace
