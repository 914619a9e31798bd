/*
** The checks of a step: texts looked for in what the command showed, pane by
** pane, and the state of the world once the command and the event pass after it
** are over.  Shown text is compared as UTF-8; a text the panes wrapped over
** several lines is found in the pane's lines read as one, joined by blanks.
*/
#include "playtest.h"

#include "base/cp437.h"
#include "console/console.h"
#include "world/world.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <regex.h>

// The buffer allows three UTF-8 bytes for each code page 437 byte, the most such a character
// needs, and one more; it is then cut to the length the conversion returns.
std::string shown_utf8(const std::string &cp437)
{
    std::string out(cp437.size() * 3 + 1, '\0');
    int n = cp437_to_utf8(cp437.data(), static_cast<int>(cp437.size()), &out[0],
                          static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// An empty line also returns 1, so the end is told by the result and not by the text. With
// "3|a\n3|b" the position goes 0, 4, 8; 8 is past the size of 7, so the third call returns 0.
int next_shown_line(const std::string &shown, size_t *at, std::string *line)
{
    if (*at >= shown.size()) return 0;
    size_t end = shown.find('\n', *at);
    if (end == std::string::npos) end = shown.size();
    *line = shown.substr(*at, end - *at);
    *at = end + 1;
    return 1;
}

/* The lines of each pane, UTF-8; the status line is the location-name box's lines after
   the first since it was last cleared. */
struct PaneLines {
    // Indexed by pane number: 0 to 3 from the transcript, and PANE_STATUS, which is 5. Entry 4
    // stays empty.
    std::vector<std::string> lines[6];
};

// Each transcript line is a pane digit, a mark and the text. With drop_echo set, the first line
// that has a valid pane is left out if it belongs to the dialogue, because it is the typed
// command; otherwise a check could be met by the command's own words.
static void split_panes(const std::string &shown, int drop_echo, PaneLines *p)
{
    size_t at = 0;
    int name_lines = 0;
    int first = 1;
    std::string line;
    while (next_shown_line(shown, &at, &line)) {
        if (line.size() < 2) continue;
        int pane = line[0] - '0';
        if (pane < 0 || pane > 3) continue;
        int was_first = first;
        first = 0;
        // A cleared pane keeps the lines gathered so far, so text shown earlier in the step can
        // still be found; only the count that separates name from status starts again.
        if (line[1] == '#') {
            if (pane == PANE_NAME) name_lines = 0;
            continue;
        }
        if (was_first && drop_echo && pane == PANE_DIALOGUE) continue;
        std::string text = shown_utf8(line.substr(2));
        // After a clear, the first name line goes to the name pane alone, and each later one goes
        // to both status and name.
        if (pane == PANE_NAME && name_lines++ > 0) p->lines[PANE_STATUS].push_back(text);
        p->lines[pane].push_back(text);
    }
}

static std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines) {
        // The blank depends on what is already gathered: "a", "", "b" gives two blanks between a
        // and b, while empty lines at the start add none.
        if (!out.empty()) out += ' ';
        out += l;
    }
    return out;
}

static std::string lower(const std::string &s)
{
    std::string out = s;
    // tolower needs an unsigned char value; bytes of accented UTF-8 letters would be negative
    // where char is signed.
    for (char &c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

static std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Takes "12", "#12" and "-3", with blanks around them; refuses "", "#", "-" and "4a". On 0 the
// caller's value is left as it was.
static int whole_number(const std::string &s, int *value)
{
    std::string t = trim(s);
    if (!t.empty() && t[0] == '#') t = t.substr(1);
    if (t.empty()) return 0;
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size() || t.find_first_not_of("0123456789", i) != std::string::npos) return 0;
    *value = atoi(t.c_str());
    return 1;
}

static std::string text_utf8(TextRef ref)
{
    const char *t = text_of(ref);
    return t ? shown_utf8(t) : std::string();
}

static std::string location_words(int l)
{
    if (!is_location(l)) return std::to_string(l);
    return std::to_string(l) + " (" + text_utf8(world.locations[l].name) + ")";
}

/* A location by number or by name; -32768 when none. */
static int find_location(const std::string &s)
{
    int n;
    // A number is returned without asking whether such a location exists, so a check against an
    // unknown number can be read but does not hold. Only an unknown name gives -32768.
    if (whole_number(s, &n)) return n;
    std::string want = lower(trim(s));
    for (int l = 0; l <= world.last_location; l++)
        if (lower(text_utf8(world.locations[l].name)) == want) return l;
    return -32768;
}

static int find_object(const std::string &s)
{
    int n;
    // Unlike a location, an object number must exist. By name, the lowest numbered match wins and
    // objects without a name are passed over.
    if (whole_number(s, &n)) return is_object(n) ? n : -1;
    std::string want = lower(trim(s));
    for (int o = 0; o <= world.last_object; o++)
        if (world.objects[o].name && lower(text_utf8(world.objects[o].name)) == want) return o;
    return -1;
}

static std::string place_words(int place)
{
    if (place == CARRIED) return "carried";
    if (place == WORN) return "worn";
    if (place == NOWHERE) return "nowhere";
    return "at " + location_words(place);
}

static int find_variable(const std::string &name)
{
    std::string want = lower(trim(name));
    for (int v = 0; v < world.vars.count; v++) {
        char n[9];
        // A name may fill all 8 bytes with no terminator, hence the copy with a ninth. The wanted
        // name is cut to 8 as well, so "lanternlight" finds "lanternl".
        memcpy(n, world.vars.rows[v].name, 8);
        n[8] = '\0';
        if (lower(n) == want.substr(0, 8)) return v;
    }
    return -1;
}

/* 1 when the state holds, 0 when not, -1 when the check cannot be read; *why
   says what was found. */
static int state_check(const std::string &text, std::string *why)
{
    // The forms are tried in turn: location, carrying, " is ", then the comparisons. *why is
    // filled in even when the state holds; the callers use it only when they need a reason.
    std::string t = trim(text);
    int n;
    if (t.rfind("location ", 0) == 0) {
        int l = find_location(t.substr(9));
        if (l == -32768) {
            *why = "no location is named '" + trim(t.substr(9)) + "'";
            return -1;
        }
        *why = "the player is at " + location_words(world.current_location);
        return world.current_location == l;
    }
    if (t.rfind("carrying ", 0) == 0 && whole_number(t.substr(9), &n)) {
        *why = "the player carries " + std::to_string(world.carried_count);
        return world.carried_count == n;
    }
    // Splits at the last " is ", so an object's name may contain those words itself.
    size_t is = t.rfind(" is ");
    if (is != std::string::npos) {
        int o = find_object(t.substr(0, is));
        if (o < 0) {
            *why = "no object is named '" + t.substr(0, is) + "'";
            return -1;
        }
        std::string where = lower(trim(t.substr(is + 4)));
        int place = effective_place(o);
        *why = "it is " + place_words(place);
        // These words are tried before any location name, so a location called "here" has to be
        // given by its number or after "at ".
        if (where == "carried") return place == CARRIED;
        if (where == "worn") return place == WORN;
        if (where == "nowhere") return place == NOWHERE;
        if (where == "here") return place == world.current_location;
        if (where.rfind("at ", 0) == 0) where = where.substr(3);
        int l = find_location(where);
        if (l == -32768) {
            *why = "no place is named '" + where + "'";
            return -1;
        }
        return place == l;
    }
    // The two-character operators must come first. With "=" ahead of "<=", "score <= 5" would be
    // split into "score <" and "5", and no such variable would be found.
    static const char *const ops[] = {"<=", ">=", "!=", "==", "=", "<", ">"};
    for (const char *op : ops) {
        size_t at = t.find(op);
        if (at == std::string::npos || at == 0) continue;
        int v = find_variable(t.substr(0, at));
        if (v < 0) {
            *why = "no variable is named '" + trim(t.substr(0, at)) + "'";
            return -1;
        }
        // Without a whole number after the operator, the loop is left and the general message on
        // the forms is given.
        if (!whole_number(t.substr(at + strlen(op)), &n)) break;
        int value = world.vars.rows[v].value;
        *why = "it is " + std::to_string(value);
        std::string o = op;
        if (o == "<=") return value <= n;
        if (o == ">=") return value >= n;
        if (o == "!=") return value != n;
        if (o == "<") return value < n;
        if (o == ">") return value > n;
        return value == n;
    }
    *why = "a state check reads: location PLACE, carrying N, OBJECT is PLACE, "
           "or VARIABLE = N (or != < > <= >=)";
    return -1;
}

// Returns 1 when the check holds, 0 when it does not and -1 for a pattern that cannot be compiled.
// Upper and lower case are told apart here, unlike in the names of a state check.
static int text_check(const TestCheck &c, const PaneLines &p, std::string *why)
{
    // The status pane is not in the list because its lines are in the name pane's lines too.
    static const int any[] = {PANE_NAME, PANE_DESCRIPTION, PANE_DIALOGUE, PANE_PICTURE};
    std::vector<int> panes;
    if (c.pane == PANE_ANY)
        panes.assign(any, any + 4);
    else
        panes.push_back(c.pane);
    regex_t pattern;
    if (c.kind == CHECK_PATTERN && regcomp(&pattern, c.text.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
        *why = "the pattern cannot be read (it is a POSIX extended regular expression)";
        return -1;
    }
    int found = 0;
    for (int pane : panes) {
        const std::vector<std::string> &lines = p.lines[pane];
        std::string all = joined(lines);
        switch (c.kind) {
        case CHECK_TEXT:
        case CHECK_ABSENT:
            // The first pane with the text settles both kinds: a wanted text is met, an unwanted
            // one has failed.
            if (all.find(c.text) != std::string::npos) return c.kind == CHECK_TEXT;
            break;
        case CHECK_LINE:
            for (const std::string &l : lines)
                if (l == c.text) return 1;
            break;
        case CHECK_PATTERN:
            // The pattern is tried on the joined pane, to match across wrapped lines, and on each
            // line, so that ^ and $ can also stand for a line's ends. There is no early return, so
            // regfree is reached.
            if (regexec(&pattern, all.c_str(), 0, nullptr, 0) == 0) found = 1;
            for (const std::string &l : lines)
                if (regexec(&pattern, l.c_str(), 0, nullptr, 0) == 0) found = 1;
            break;
        default: break;
        }
    }
    if (c.kind == CHECK_PATTERN) {
        regfree(&pattern);
        return found;
    }
    // No pane had the text, which is what CHECK_ABSENT asks for; a wanted text or line has failed.
    return c.kind == CHECK_ABSENT;
}

int check_usable(const TestCheck *c, std::string *why)
{
    if (c->kind == CHECK_STATE) {
        std::string found;
        // Both 0 and 1 mean the check can be read. Whether it holds now does not matter, since
        // play has not reached its step.
        if (state_check(c->text, &found) >= 0) return 1;
        *why = found;
        return 0;
    }
    // An empty text would be found in any pane, so the check would say nothing.
    if (c->text.empty()) {
        *why = "the line gives nothing to look for";
        return 0;
    }
    if (c->kind == CHECK_PATTERN) {
        regex_t pattern;
        if (regcomp(&pattern, c->text.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
            *why = "the pattern cannot be read (it is a POSIX extended regular expression)";
            return 0;
        }
        regfree(&pattern);
    }
    return 1;
}

void checks_evaluate(const TestStep *step, StepResult *result)
{
    PaneLines p;
    split_panes(result->shown, step->line > 0, &p);
    for (size_t i = 0; i < step->checks.size(); i++) {
        const TestCheck &c = step->checks[i];
        std::string why;
        int r = c.kind == CHECK_STATE ? state_check(c.text, &why) : text_check(c, p, &why);
        // A check that cannot be read (-1) counts as failed too. failed and why grow together, so
        // the same index in both belongs to one failure; finish_step relies on this when it adds
        // unused answers as negative numbers.
        if (r == 1) continue;
        result->failed.push_back(static_cast<int>(i));
        result->why.push_back(why);
    }
}
