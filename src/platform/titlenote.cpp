/*
** The window title and its standing and brief notes.
*/
#include "titlenote.h"

#include <cstdio>

// Builds the window title from a name and two static note buffers. A nonzero brief_until puts the
// brief note over the standing one. Time comes only from the callers, so an overdue brief note
// stays in the title until title_expire clears it.
enum { NAME_SIZE = 256, NOTE_SIZE = 128 };

static char name_text[NAME_SIZE] = "K.Q.M.";
static char standing[NOTE_SIZE];
static char brief[NOTE_SIZE];
static long long brief_until = 0; /* 0: no brief note */
// Never cuts the title: 255 + 3 for " - " + 127 + terminator is 386 of 388 bytes.
static char shown[NAME_SIZE + NOTE_SIZE + 4];

void title_set_name(const char *name)
{
    snprintf(name_text, sizeof name_text, "%s", name);
    standing[0] = brief[0] = '\0';
    brief_until = 0;
}

void title_set_note(const char *note, int ms, long long now)
{
    if (ms > 0) {
        snprintf(brief, sizeof brief, "%s", note ? note : "");
        brief_until = note ? now + ms : 0;
    } else {
        snprintf(standing, sizeof standing, "%s", note ? note : "");
        // A new standing note also ends any brief one, which would otherwise hide it.
        brief_until = 0;
    }
}

const char *title_text(void)
{
    const char *note = brief_until ? brief : standing;
    if (note[0])
        snprintf(shown, sizeof shown, "%s - %s", name_text, note);
    else
        snprintf(shown, sizeof shown, "%s", name_text);
    return shown;
}

const char *title_brief_note(void) { return brief_until ? brief : ""; }

long long title_note_left(long long now)
{
    if (!brief_until) return -1;
    // Overdue gives 0, not -1, so a wait limited by it returns at once.
    return brief_until > now ? brief_until - now : 0;
}

int title_expire(long long now)
{
    if (!brief_until || now < brief_until) return 0;
    brief_until = 0;
    return 1;
}
