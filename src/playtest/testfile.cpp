/*
** Reading test files.  A test file is plain UTF-8 text, one instruction a line:
**
**   > COMMAND          a command, typed as the player types it ({Undo} and the
**                      key names of the key stream for keys that are no letters)
**   ? ANSWER           the answer to the next question: y, n, yes, no (the
**                      adventure's own keys), a digit, Esc
**   TEXT               must appear in what the command showed, in any pane
**   !TEXT              must not appear
**   =TEXT              a whole line shown, exactly
**   ~PATTERN           a line (or a pane's text read as one) matches the pattern
**   [PANE] ...         any of the four above, in one pane only: name, status,
**                      description, dialogue or picture
**   $ ...              the state of the world after the command
**   < OTHER.test       first play the commands of OTHER.test (before any command)
**   | comment          ignored, as blank lines are
**   \TEXT              TEXT, whatever it begins with
**
** Lines before the first command answer the start's questions and check what the
** start showed.  A file it starts from is read the same way, its checks left out,
** and its steps come first, so the answers and checks before this file's first
** command apply to where that file left the game.
*/
#include "playtest.h"

#include "base/cp437.h"
#include "base/files.h"
#include "base/utf8.h"
#include "console/console.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cctype>
#include <cstring>

enum { MAX_START_DEPTH = 16 };

static std::string where(const std::string &path, int line)
{
    return path + ":" + std::to_string(line) + ": ";
}

static std::string trim(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) a++;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) b--;
    return s.substr(a, b - a);
}

static int read_lines(const char *path, std::vector<std::string> *lines)
{
    FILE *f = open_regular(path, "rb");
    if (!f) return -1;
    std::string cur;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') {
            lines->push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(c);
        }
    }
    if (!cur.empty()) lines->push_back(cur);
    int failed = ferror(f);
    fclose(f);
    return failed ? -1 : 0;
}

static const struct {
    const char *name;
    int key;
} key_names[] = {
    {"Enter", KEY_ENTER}, {"Esc", KEY_ESCAPE}, {"BS", KEY_BACKSPACE}, {"Up", KEY_UP},
    {"Down", KEY_DOWN},   {"F12", KEY_F12},    {"PgUp", KEY_PAGE_UP}, {"PgDn", KEY_PAGE_DOWN},
    {"Undo", KEY_UNDO},   {"{", '{'},
};

/* The keys of a command: UTF-8 characters as the bytes that show them, braces
   naming keys, then Enter unless the last key was undo (which needs none). */
static int command_keys(const std::string &text, std::vector<int> *keys, std::string *error)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
        if (p[i] == '{') {
            size_t close = text.find('}', static_cast<size_t>(i) + 2);
            std::string name = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
            int key = -1;
            for (const auto &k : key_names)
                if (name == k.name) key = k.key;
            if (key < 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos
                && name.size() < 6)
                key = atoi(name.c_str());
            if (key >= 0 && key <= 65535) {
                keys->push_back(key);
                i = static_cast<int>(close) + 1;
                continue;
            }
            keys->push_back('{');
            i++;
            continue;
        }
        unsigned long ch;
        int len = utf8_decode(p + i, n - i, &ch);
        if (len <= 0) {
            *error = "the command is not UTF-8";
            return -1;
        }
        int b = cp437_byte_of(ch);
        if (b < 0) {
            *error = "the command holds a character the game cannot show";
            return -1;
        }
        keys->push_back(b);
        i += len;
    }
    if (keys->empty() || keys->back() != KEY_UNDO) keys->push_back(KEY_ENTER);
    return 0;
}

static int answer_key(const std::string &text)
{
    std::string t;
    for (char c : text) t += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (t == "yes") return static_cast<unsigned char>(world.settings.yes_key);
    if (t == "no") return static_cast<unsigned char>(world.settings.no_key);
    if (t == "esc") return KEY_ESCAPE;
    if (t == "undo") return KEY_UNDO;
    if (text.size() == 1) return static_cast<unsigned char>(text[0]);
    return -1;
}

static const struct {
    const char *name;
    int pane;
} pane_names[] = {
    {"name", PANE_NAME},         {"status", PANE_STATUS},   {"description", PANE_DESCRIPTION},
    {"dialogue", PANE_DIALOGUE}, {"picture", PANE_PICTURE},
};

/* A check line, its pane prefix already taken off. */
static TestCheck check_of(const std::string &text, int line, int pane)
{
    TestCheck c{line, CHECK_TEXT, pane, text};
    if (text.empty()) return c;
    switch (text[0]) {
    case '\\': c.text = text.substr(1); break;
    case '!':
    case '=':
    case '~':
    case '$':
        c.kind = text[0];
        c.text = trim(text.substr(1));
        break;
    default: break;
    }
    return c;
}

static int read_file(const std::string &path, TestFile *test, int depth, std::vector<std::string> *stack,
                     std::string *error, int own)
{
    std::vector<std::string> lines;
    if (read_lines(path.c_str(), &lines) < 0) {
        *error = path + ": cannot be read";
        return -1;
    }
    if (own) test->lines = lines;
    for (const std::string &s : *stack)
        if (s == path) {
            *error = path + ": starts from itself";
            return -1;
        }
    stack->push_back(path);
    int file = own ? 0 : depth;
    /* The steps before this file's first command continue the last step of the
       file it starts from, or are the game's start. */
    if (test->steps.empty()) test->steps.push_back(TestStep{0, "", {}, {}, {}, file});
    int started = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        int n = static_cast<int>(i) + 1;
        std::string t = trim(lines[i]);
        if (t.empty() || t[0] == '|') continue;
        TestStep &step = test->steps.back();
        if (t[0] == '>') {
            if (own && !started) test->own_start = test->steps.size() - 1;
            std::string command = t.size() > 1 && t[1] == ' ' ? t.substr(2) : t.substr(1);
            TestStep next{n, command, {}, {}, {}, file};
            std::string why;
            if (command_keys(command, &next.keys, &why) < 0) {
                *error = where(path, n) + why;
                return -1;
            }
            test->steps.push_back(next);
            started = 1;
        } else if (t[0] == '<') {
            if (started) {
                *error = where(path, n) + "'<' must come before the first command";
                return -1;
            }
            if (depth >= MAX_START_DEPTH) {
                *error = where(path, n) + "files start from one another too deep";
                return -1;
            }
            std::string other = trim(t.substr(1));
            size_t slash = path.rfind('/');
            if (!other.empty() && other[0] != '/' && slash != std::string::npos)
                other = path.substr(0, slash + 1) + other;
            if (read_file(other, test, depth + 1, stack, error, 0) < 0) return -1;
        } else if (t[0] == '?') {
            std::string a = trim(t.substr(1));
            int key = answer_key(a);
            if (key < 0) {
                *error = where(path, n) + "an answer is y, n, yes, no, a digit or Esc";
                return -1;
            }
            step.answers.push_back(TestAnswer{n, key, a});
        } else if (own) {
            int pane = PANE_ANY;
            if (t[0] == '[') {
                size_t close = t.find(']');
                std::string name = close == std::string::npos ? "" : t.substr(1, close - 1);
                for (const auto &p : pane_names)
                    if (name == p.name) pane = p.pane;
                if (pane == PANE_ANY) {
                    *error = where(path, n)
                             + "a pane is [name], [status], [description], "
                               "[dialogue] or [picture]";
                    return -1;
                }
                t = trim(t.substr(close + 1));
            }
            TestCheck c = check_of(t, n, pane);
            if (c.kind == CHECK_STATE && pane != PANE_ANY) {
                *error = where(path, n) + "a state check belongs to no pane";
                return -1;
            }
            std::string why;
            if (!check_usable(&c, &why)) {
                *error = where(path, n) + why;
                return -1;
            }
            step.checks.push_back(c);
        }
    }
    if (own && !started) test->own_start = test->steps.size() - 1;
    stack->pop_back();
    return 0;
}

int test_read(const char *path, TestFile *test, std::string *error)
{
    test->path = path;
    test->lines.clear();
    test->steps.clear();
    std::vector<std::string> stack;
    return read_file(path, test, 0, &stack, error, 1);
}

void test_inputs(const char *path, std::vector<std::string> *files)
{
    for (const std::string &f : *files)
        if (f == path) return;
    files->push_back(path);
    if (files->size() > 4096) return;
    std::vector<std::string> lines;
    if (read_lines(path, &lines) < 0) return;
    std::string p = path;
    size_t slash = p.rfind('/');
    for (const std::string &l : lines) {
        std::string t = trim(l);
        if (t.empty() || t[0] != '<') continue;
        std::string other = trim(t.substr(1));
        if (!other.empty() && other[0] != '/' && slash != std::string::npos)
            other = p.substr(0, slash + 1) + other;
        test_inputs(other.c_str(), files);
    }
}
