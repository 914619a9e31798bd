/*
** --update: the test takes what the game showed as its new expectations.  In the
** test's own file, every plain text line (a TEXT without mark or pane) is replaced
** by the dialogue lines its command showed, written after the command's line (for
** the start, before the first command); every other line stays as it was, so the
** author's own marks, state checks, answers and comments survive, and the change
** reads as a diff to review.
*/
#include "playtest.h"

#include "base/files.h"
#include "console/console.h"

#include <algorithm>
#include <map>

/* The dialogue lines a step showed, as test lines: UTF-8, a leading mark escaped. */
static std::vector<std::string> dialogue_lines(const std::string &shown, int drop_echo)
{
    std::vector<std::string> out;
    size_t at = 0;
    int first = 1;
    std::string line;
    while (next_shown_line(shown, &at, &line)) {
        if (line.size() < 2) continue;
        int was_first = first;
        first = 0;
        if (line[0] != '3' || line[1] != '|') continue;
        if (was_first && drop_echo) continue;
        std::string text = shown_utf8(line.substr(2));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        size_t lead = text.find_first_not_of(' ');
        if (lead == std::string::npos) continue;
        text = text.substr(lead);
        if (std::string("|><?!=~$[\\").find(text[0]) != std::string::npos) text = "\\" + text;
        out.push_back(text);
    }
    return out;
}

int test_update(const TestFile *test, const TestResult *result, std::string *error)
{
    std::map<int, int> drop;                       /* lines of plain checks */
    std::map<int, std::vector<std::string>> after; /* new lines after a line */
    std::vector<std::string> start;
    int first_command = 0;
    for (size_t i = 0; i < test->steps.size() && i < result->steps.size(); i++) {
        const TestStep &s = test->steps[i];
        for (const TestCheck &c : s.checks)
            if (c.kind == CHECK_TEXT && c.pane == PANE_ANY) drop[c.line] = 1;
        std::vector<std::string> lines = dialogue_lines(result->steps[i].shown, s.line > 0);
        if (i == test->own_start) {
            start = lines;
        } else if (s.file == 0) {
            after[s.line] = lines;
            if (!first_command) first_command = s.line;
        }
    }
    /* A command's new lines go after the answers that directly follow it. */
    std::string body;
    const std::vector<std::string> *held = nullptr;
    for (size_t i = 0; i < test->lines.size(); i++) {
        int n = static_cast<int>(i) + 1;
        std::string t = test->lines[i].substr(
            std::min(test->lines[i].find_first_not_of(" \t"), test->lines[i].size()));
        if (held && !(t.size() > 0 && t[0] == '?')) {
            for (const std::string &l : *held) body += l + "\n";
            held = nullptr;
        }
        if (n == first_command)
            for (const std::string &l : start) body += l + "\n";
        if (drop.count(n)) continue;
        body += test->lines[i] + "\n";
        auto it = after.find(n);
        if (it != after.end()) held = &it->second;
    }
    if (held)
        for (const std::string &l : *held) body += l + "\n";
    if (!first_command)
        for (const std::string &l : start) body += l + "\n";
    if (replace_with_bytes(test->path.c_str(), nullptr, 0, body.data(), body.size()) != REPLACE_DONE) {
        *error = test->path + ": cannot be written: " + replace_failure();
        return -1;
    }
    return 0;
}
