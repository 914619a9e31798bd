/*
** The hover texts: what a number or name in a script stands for, in the words of
** the adventure itself (a message's text, a location's name, description and
** exits, an object's name and starting place, a variable's name, a verb's words).
*/
#include "lang/internal.h"

#include "check/check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Turns a kind and a number into a short Markdown text in a buffer the caller supplies. The entry
// point empties the buffer and chooses by kind; the helpers then append at its current end, so the
// order of the calls is the order of the text. Once the buffer is full, the rest is cut and later
// appends do nothing. The adventure's own texts are converted to UTF-8 on the way, while the fixed
// wording goes in as it stands. A number found to be undefined still yields a text that says so,
// whereas an unknown kind yields 0.
enum { EXCERPT = 300 };

/* Appends to out (size bytes), always NUL-terminated. */
static void put(char *out, int size, const char *format, ...) __attribute__((format(printf, 3, 4)));

static void put(char *out, int size, const char *format, ...)
{
    // The end is found afresh on each call, so out must already hold a terminated string;
    // lang_describe() sees to that before anything is appended.
    int used = static_cast<int>(strlen(out));
    if (used >= size - 1) return;
    va_list ap;
    va_start(ap, format);
    vsnprintf(out + used, static_cast<size_t>(size - used), format, ap);
    va_end(ap);
}

/* A pool text as UTF-8, cut to EXCERPT bytes with "..." when longer. */
static void put_text(char *out, int size, const char *text)
{
    char utf8[EXCERPT + 8];
    text_to_utf8(text, utf8, sizeof utf8);
    int cut = text && static_cast<int>(strlen(text)) > EXCERPT - 8;
    // The text goes in as an argument, never as the format, so a percent sign in an adventure is
    // printed as it is. A null text comes out empty.
    put(out, size, "%s%s", utf8, cut ? "..." : "");
}

// Lists the words sharing a number, in table order: if "take" and "get" both have value 5, number
// 5 gives "take, get".
static void put_words(char *out, int size, const WordTable *table, int number)
{
    int first = 1;
    for (int i = 0; i < table->count; i++) {
        if (table->rows[i].value != number) continue;
        char word[9];
        size_t n = strnlen(table->rows[i].name, 8);
        memcpy(word, table->rows[i].name, n);
        word[n] = '\0';
        // Eight characters of at most three UTF-8 bytes each need 24 bytes and the NUL.
        char utf8[40];
        text_to_utf8(word, utf8, sizeof utf8);
        put(out, size, "%s%s", first ? "" : ", ", utf8);
        first = 0;
    }
    // Still set only when no row matched, since the first match clears it.
    if (first) put(out, size, "no word has this number");
}

static void put_place(char *out, int size, int place)
{
    // These three values are states rather than location numbers, so they are tested before the
    // place is used as an index.
    if (place == NOWHERE)
        put(out, size, "nowhere");
    else if (place == CARRIED)
        put(out, size, "carried");
    else if (place == WORN)
        put(out, size, "worn");
    else if (location_defined(place)) {
        put(out, size, "location %d, ", place);
        put_text(out, size, text_of(world.locations[place].name));
    } else
        put(out, size, "location %d, which is not defined", place);
}

static void describe_location(char *out, int size, int n)
{
    const LocationRec *l = &world.locations[n];
    put(out, size, "**location %d: ", n);
    put_text(out, size, text_of(l->name));
    // Closes the bold opened before the name; the dark mark stays outside it.
    put(out, size, "**%s\n\n", l->attributes & LOCATION_DARK ? " (dark)" : "");
    if (text_of(l->description)) {
        put_text(out, size, text_of(l->description));
        put(out, size, "\n\n");
    }
    int any = 0;
    for (int d = 0; d < EXIT_COUNT; d++) {
        // The exits the location starts with are shown. An entry of 0 means there is no way in
        // that direction.
        int to = l->initial_exits[d];
        if (to == 0) continue;
        char name[80];
        text_to_utf8(direction_name(d + 1), name, sizeof name);
        // Directions count from 1 and the array from 0, hence d + 1 above. With entries 0, 4, 7
        // and the rest 0, the line reads "Exits: ", then the second direction "to 4", a comma, and
        // the third "to 7".
        put(out, size, "%s%s to %d", any ? ", " : "Exits: ", name, to);
        any = 1;
    }
    if (!any) put(out, size, "No exits.");
}

static void describe_object(char *out, int size, int n)
{
    const ObjectRec *o = &world.objects[n];
    put(out, size, "**object %d: ", n);
    put_text(out, size, text_of(o->name));
    put(out, size, "**\n\nStarts: ");
    put_place(out, size, o->initial_place);
    // Traits that do not apply stay empty strings, so the three can be printed together. Each
    // brings its own leading comma because it continues the line with the starting place.
    const char *traits[3] = {"", "", ""};
    if (o->attributes & OBJECT_TAKEABLE) traits[0] = ", can be taken";
    if (o->attributes & OBJECT_WEARABLE) traits[1] = ", can be worn";
    if (o->attributes & OBJECT_LIGHT) traits[2] = ", gives light";
    put(out, size, "%s%s%s", traits[0], traits[1], traits[2]);
    if (text_of(o->examine)) {
        put(out, size, "\n\n");
        put_text(out, size, text_of(o->examine));
    }
}

// Writes the text for one reference and returns its length in bytes, without the NUL. At least one
// byte is needed, as the buffer is emptied before the kind is looked at.
int lang_describe(char kind, int number, char *out, int size)
{
    if (size < 1) return 0;
    out[0] = '\0';
    switch (kind) {
    case REF_MESSAGE:
        put(out, size, "**message %d**\n\n", number);
        if (message_defined(number))
            put_text(out, size, text_of(world.messages[number]));
        else
            put(out, size, "not defined");
        break;
    case REF_SYSMSG:
        put(out, size, "**system message %d**\n\n", number);
        if (sysmsg_defined(number))
            put_text(out, size, sysmsg_text(number));
        else
            put(out, size, "not defined");
        break;
    case REF_LOCATION:
        if (location_defined(number))
            describe_location(out, size, number);
        else
            put(out, size, "**location %d**\n\nnot defined", number);
        break;
    case REF_OBJECT:
        if (object_defined(number))
            describe_object(out, size, number);
        else
            put(out, size, "**object %d**\n\nnot defined", number);
        break;
    case REF_SHOW:
        put(out, size, "**show %d**\n\n", number);
        if (show_defined(number)) {
            put(out, size, "Picture: ");
            put_text(out, size, text_of(world.shows[number].picture));
            put(out, size, "\n\n");
            put_text(out, size, text_of(world.shows[number].text));
        } else
            put(out, size, "not defined");
        break;
    case REF_VARIABLE:
        // The bold is left open here because the name belongs inside it; both branches below have
        // to close it.
        put(out, size, "**variable %d", number);
        if (variable_defined(number)) {
            char name[9];
            // For a variable the number is the row itself, as in the completion list, whereas
            // verbs and nouns are searched by value. The name may fill all eight bytes, so it is
            // copied and terminated first.
            size_t n = strnlen(world.vars.rows[number].name, 8);
            memcpy(name, world.vars.rows[number].name, n);
            name[n] = '\0';
            put(out, size, ": ");
            put_text(out, size, name);
            put(out, size, "**");
        } else
            put(out, size, "**\n\nnot declared");
        break;
    case REF_VERB:
        put(out, size, "**verb %d**\n\n", number);
        put_words(out, size, &world.verbs, number);
        break;
    case REF_NOUN:
        put(out, size, "**noun %d**\n\n", number);
        put_words(out, size, &world.nouns, number);
        break;
    case REF_DIRECTION: {
        char name[80];
        // The number is passed on unchanged, as directions in scripts already count from 1.
        text_to_utf8(direction_name(number), name, sizeof name);
        put(out, size, "**direction %d**: %s", number, name);
        break;
    }
    default: return 0;
    }
    return static_cast<int>(strlen(out));
}
