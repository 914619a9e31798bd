// The window title's notes: a brief note stands over the standing one for its time
// and then gives it back; a null note ends either kind.
#include "platform/titlenote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TitleNote, BriefNotesGiveTheStandingNoteBack)
{
    struct Step {
        const char *note;
        int ms;
        long long at;
        const char *title;
        long long left;
    };
    const Step steps[] = {
        {nullptr, 0, 0, "Gull Rock", -1},
        {"Transcript to a.txt", 0, 0, "Gull Rock - Transcript to a.txt", -1},
        {"Undone", 2000, 100, "Gull Rock - Undone", 2000},
        {"Pictures off", 2000, 1000, "Gull Rock - Pictures off", 2000}, // replaces the brief one
        {nullptr, 1, 1500, "Gull Rock - Transcript to a.txt", -1},      // ends it early
        {"16 lines back", 600000, 2000, "Gull Rock - 16 lines back", 600000},
        {"Stopped", 0, 2100, "Gull Rock - Stopped", -1}, // a standing note ends a brief one
        {nullptr, 0, 2200, "Gull Rock", -1},
    };
    title_set_name("Gull Rock");
    for (const Step &s : steps) {
        title_set_note(s.note, s.ms, s.at);
        EXPECT_EQ(std::string(title_text()), s.title) << s.at;
        EXPECT_EQ(title_note_left(s.at), s.left) << s.at;
    }
}

TEST(TitleNote, ABriefNoteExpiresOnceItsTimeIsUp)
{
    title_set_name("Gull Rock");
    title_set_note("Standing", 0, 0);
    title_set_note("Screenshot saved", 2000, 0);
    EXPECT_EQ(title_expire(1999), 0);
    EXPECT_EQ(title_note_left(1999), 1);
    EXPECT_EQ(title_expire(2000), 1);
    EXPECT_EQ(std::string(title_text()), "Gull Rock - Standing");
    EXPECT_EQ(title_expire(5000), 0);
    EXPECT_EQ(title_note_left(5000), -1);
    // A new name starts without notes.
    title_set_name("Other");
    EXPECT_EQ(std::string(title_text()), "Other");
}

} // namespace
