/*
** What a test run tells the author: for every failed check the test file's line
** with its command, what was expected and what the command showed, the script
** line that handled the command (or the built-in command, or that nothing did),
** and the trace of the command's walks; and the report for CI in JUnit's XML.
** World text is shown as UTF-8 with the bytes a terminal would act on escaped.
*/
#include "playtest.h"

#include "base/files.h"
#include "base/printable.h"
#include "console/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// For text from the game, in code page 437; text from test files and sources goes through
// printable_utf8. The buffer has room for four bytes for each byte read, as escapes are longer
// than what they replace, and is cut to the returned length.
static std::string world_text(const std::string &cp437)
{
    std::string out(cp437.size() * 4 + 1, '\0');
    int n = printable_world_text(cp437.data(), static_cast<int>(cp437.size()), &out[0],
                                 static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string printable_utf8(const std::string &utf8)
{
    std::string out(utf8.size() * 4 + 1, '\0');
    int n = printable_source_text(utf8.data(), static_cast<int>(utf8.size()), &out[0],
                                  static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// The default stands for the dialogue. PANE_ANY would be named so as well, which is why
// expected_words leaves the pane out for it.
static const char *pane_name(int pane)
{
    switch (pane) {
    case PANE_NAME: return "name";
    case PANE_STATUS: return "status";
    case PANE_DESCRIPTION: return "description";
    case PANE_PICTURE: return "picture";
    default: return "dialogue";
    }
}

static std::string expected_words(const TestCheck &c)
{
    std::string t = printable_utf8(c.text);
    std::string in = c.pane == PANE_ANY ? "" : std::string(" (in the ") + pane_name(c.pane) + ")";
    switch (c.kind) {
    case CHECK_ABSENT: return "expected not to see: " + t + in;
    case CHECK_LINE: return "expected the line: " + t + in;
    case CHECK_PATTERN: return "expected a match for: " + t + in;
    // A state check looks at the world and not at a pane, so no pane is named.
    case CHECK_STATE: return "expected: $ " + t;
    default: return "expected: " + t + in;
    }
}

/* The shown lines, one a line, each with its pane unless it is the dialogue. */
static void write_shown(FILE *out, const std::string &shown)
{
    fputs("    shown:\n", out);
    size_t at = 0;
    int any = 0;
    int name_lines = 0;
    std::string line;
    while (next_shown_line(shown, &at, &line)) {
        // Counts name lines as split_panes does: "1#", "1|Hall", "1|Score 5" prints Hall under
        // [name] and Score 5 under [status]. Here the second line is printed once, under status
        // alone.
        if (line.size() >= 2 && line[0] == '1' && line[1] == '#') name_lines = 0;
        // Only lines marked '|' carry text to print; a clear mark has done its work above.
        if (line.size() < 2 || line[1] != '|') continue;
        int pane = line[0] - '0';
        if (pane == PANE_NAME && name_lines++ > 0) pane = PANE_STATUS;
        std::string text = world_text(line.substr(2));
        if (pane == PANE_DIALOGUE)
            fprintf(out, "      %s\n", text.c_str());
        else
            fprintf(out, "      [%s] %s\n", pane_name(pane), text.c_str());
        any = 1;
    }
    if (!any) fputs("      (nothing)\n", out);
}

/* Which entry of the action list, or which built-in command, handled it. */
static void write_handled(FILE *out, const StepResult &r)
{
    int walk = -1;
    // There is no break, so the last walk of the action list is the one looked at.
    for (size_t i = 0; i < r.trace.size(); i++)
        if (r.trace[i].kind == STEP_WALK && r.trace[i].list == 'a') walk = static_cast<int>(i);
    if (walk < 0) return;
    const WalkStep *last_action = nullptr;
    for (size_t i = static_cast<size_t>(walk) + 1; i < r.trace.size(); i++) {
        const WalkStep &s = r.trace[i];
        // The next walk ends the search, so steps of a list walked afterwards are not taken for
        // the command's handler.
        if (s.kind == STEP_WALK) break;
        // The first built-in step with a result other than CMD_DONE, or the first STEP_UNDERSTOOD,
        // settles the answer, even if action entries ran before it.
        if (s.kind == STEP_BUILTIN && s.result != CMD_DONE) {
            fprintf(out, "    handled by: the built-in command of verb %d", s.a);
            for (int v = 0; v < world.verbs.count; v++) {
                if (world.verbs.rows[v].value != s.a) continue;
                // The name field may fill its 8 bytes without a terminator, so its length is
                // measured within that bound.
                std::string name(world.verbs.rows[v].name, strnlen(world.verbs.rows[v].name, 8));
                fprintf(out, " (%s)", world_text(name).c_str());
                break;
            }
            fputc('\n', out);
            return;
        }
        if (s.kind == STEP_UNDERSTOOD) {
            fprintf(out, "    handled by: nothing; system message %d was shown\n", s.a);
            return;
        }
        // Each later action entry replaces the one before; the last is reported if nothing above
        // returned first.
        if (s.kind == STEP_ACTION && s.list == 'a') last_action = &s;
    }
    if (!last_action) return;
    const char *file, *text;
    int line;
    if (walk_trace_where('a', last_action->index, &file, &line, &text) == 0)
        fprintf(out, "    handled by: %s:%d: %s\n", printable_utf8(file).c_str(), line,
                printable_utf8(text).c_str());
    else
        fprintf(out, "    handled by: action line %d\n", last_action->index + 1);
}

/* Condition lines that did not hold, run together into one line of places. */
static void write_misses(FILE *out, const std::vector<const WalkStep *> &misses)
{
    // The file is named only where it differs from the last one named, as in "did not hold:
    // cave.adv:12, 15, rooms.adv:3". A line without a known place is given by number and leaves
    // the last file as it was.
    if (misses.empty()) return;
    fputs("        did not hold:", out);
    const char *last_file = nullptr;
    for (size_t i = 0; i < misses.size(); i++) {
        const char *file, *text;
        int line;
        fputs(i ? "," : "", out);
        if (walk_trace_where(misses[i]->list, misses[i]->index, &file, &line, &text) < 0) {
            fprintf(out, " line %d", misses[i]->index + 1);
        } else if (last_file && strcmp(file, last_file) == 0) {
            fprintf(out, " %d", line);
        } else {
            fprintf(out, " %s:%d", printable_utf8(file).c_str(), line);
            last_file = file;
        }
    }
    fputc('\n', out);
}

/* The command's walks, the conditions that did not hold gathered per run. */
static void write_trace(FILE *out, const StepResult &r)
{
    fputs("    trace:\n", out);
    // Failed conditions wait here until another kind of step comes, so a run of them takes one
    // line, printed before that step. The pointers lead into r.trace, which must not change
    // meanwhile.
    std::vector<const WalkStep *> misses;
    for (const WalkStep &s : r.trace) {
        if (s.kind == STEP_CONDITION && s.result == 0) {
            misses.push_back(&s);
            continue;
        }
        write_misses(out, misses);
        misses.clear();
        fputs("      ", out);
        walk_trace_write_step(out, &s);
    }
    // A run at the very end has no step after it to bring it out.
    write_misses(out, misses);
    if (r.trace_dropped > 0) fprintf(out, "      ... and %ld steps more\n", r.trace_dropped);
}

static std::string command_words(const TestFile *test, size_t step)
{
    const TestStep &s = test->steps[step];
    if (s.line == 0) return "(the start of the game)";
    return "> " + printable_utf8(s.command);
}

void report_test(FILE *out, const TestFile *test, const TestResult *result, int trace)
{
    for (size_t i = 0; i < result->steps.size(); i++) {
        const StepResult &r = result->steps[i];
        const TestStep &step = test->steps[i];
        // With trace on, commands that pass are traced too, but not the start of the game or steps
        // taken from files the test starts from.
        if (trace && step.line > 0 && step.file == 0) {
            fprintf(out, "%s:%d: %s\n", printable_utf8(test->path).c_str(), step.line,
                    command_words(test, i).c_str());
            write_trace(out, r);
        }
        if (r.failed.empty()) continue;
        /* In the order of the file's lines. */
        std::vector<std::pair<int, size_t>> order;
        for (size_t f = 0; f < r.failed.size(); f++) {
            int k = r.failed[f];
            // A failure of 0 or more is an index into the checks; a negative one is an answer the
            // game never asked for, stored as -1 minus its index, so -1 is answer 0 and -3 is
            // answer 2.
            int line = k < 0 ? step.answers[static_cast<size_t>(-1 - k)].line
                             : step.checks[static_cast<size_t>(k)].line;
            order.push_back({line, f});
        }
        // Failed checks were recorded before unused answers, so sorting mixes them into file
        // order. For equal lines the second member keeps the order of recording.
        std::sort(order.begin(), order.end());
        for (const auto &o : order) {
            size_t f = o.second;
            int k = r.failed[f];
            // The reason for an unused answer stands beside the answer itself, as there is no
            // expectation to print.
            if (k < 0) {
                const TestAnswer &a = step.answers[static_cast<size_t>(-1 - k)];
                fprintf(out, "%s:%d: %s\n    ? %s: %s\n", printable_utf8(test->path).c_str(), a.line,
                        command_words(test, i).c_str(), printable_utf8(a.text).c_str(),
                        r.why[f].c_str());
                continue;
            }
            const TestCheck &c = step.checks[static_cast<size_t>(k)];
            fprintf(out, "%s:%d: %s\n    %s\n", printable_utf8(test->path).c_str(), c.line,
                    command_words(test, i).c_str(), expected_words(c).c_str());
            if (!r.why[f].empty()) fprintf(out, "    found: %s\n", printable_utf8(r.why[f]).c_str());
        }
        // Printed once per step, after all its failures, since they share the same output and
        // trace.
        write_shown(out, r.shown);
        write_handled(out, r);
        // With trace on, the trace was handled at the top of the loop, so it is not printed again.
        if (!trace) write_trace(out, r);
    }
    if (!result->stopped.empty()) {
        size_t at = static_cast<size_t>(result->stopped_step);
        // The bounds are tested before the step is used; outside them the line is given as 0 and
        // the command left empty.
        int line = at < test->steps.size() ? test->steps[at].line : 0;
        fprintf(out, "%s:%d: %s\n    play stopped: %s\n", printable_utf8(test->path).c_str(), line,
                at < test->steps.size() ? command_words(test, at).c_str() : "",
                printable_utf8(result->stopped).c_str());
        if (at < result->steps.size()) write_shown(out, result->steps[at].shown);
    }
}

// Works in one pass, so the & of an entity just added is not escaped again. Single quotes may stay
// because the attributes written here use double quotes.
static void xml(std::string *out, const std::string &text)
{
    for (char c : text) {
        switch (c) {
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '&': *out += "&amp;"; break;
        case '"': *out += "&quot;"; break;
        default:
            // XML 1.0 does not allow most control characters, even escaped, so a blank takes their
            // place; newline and tab are kept for the layout of the report.
            if (static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t')
                *out += ' ';
            else
                *out += c;
        }
    }
}

// tests, results and seconds run in parallel: entry i of each belongs to the same test, so they
// must be equally long.
int junit_write(const char *path, const std::vector<TestFile> &tests,
                const std::vector<TestResult> &results, const std::vector<double> &seconds)
{
    int failed = 0;
    double total = 0;
    for (size_t i = 0; i < results.size(); i++) {
        // Adds one for a failed test, however many failures it has: tests with 0, 3 and 1 failures
        // give 2.
        failed += results[i].failures > 0;
        total += seconds[i];
    }
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    // Holds only fixed words and numbers; the path and the adventure's name can be of any length
    // and go straight into body.
    char head[160];
    snprintf(head, sizeof head,
             "<testsuite name=\"kqm-test\" tests=\"%zu\" failures=\"%d\" time=\"%.3f\">\n",
             results.size(), failed, total);
    body += head;
    for (size_t i = 0; i < results.size(); i++) {
        body += "<testcase classname=\"";
        xml(&body, world.adventure_name);
        body += "\" name=\"";
        xml(&body, tests[i].path);
        snprintf(head, sizeof head, "\" time=\"%.3f\"", seconds[i]);
        body += head;
        if (results[i].failures == 0) {
            body += "/>\n";
            continue;
        }
        char *text = nullptr;
        size_t size = 0;
        // The report goes to memory so that it can be escaped as a whole. text can be relied on
        // once the stream is closed and must be freed here. If the stream cannot be opened, text
        // stays null and the failure is written without details.
        FILE *mem = open_memstream(&text, &size);
        if (mem) {
            report_test(mem, &tests[i], &results[i], 0);
            fclose(mem);
        }
        body += ">\n<failure message=\"";
        // failures also counts unused answers and an early stop, so the number can be higher than
        // that of the failed checks alone.
        snprintf(head, sizeof head, "%d checks failed", results[i].failures);
        body += head;
        body += "\">";
        if (text) xml(&body, text);
        free(text);
        body += "</failure>\n</testcase>\n";
    }
    body += "</testsuite>\n</testsuites>\n";
    // The file is written in one go when the whole body is ready; any result other than
    // REPLACE_DONE is returned as -1.
    return replace_with_bytes(path, nullptr, 0, body.data(), body.size()) == REPLACE_DONE ? 0 : -1;
}
