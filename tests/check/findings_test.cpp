// The checker as a library, as the editor services call it: a source in memory
// checked again and again, each run starting from nothing; and a report that
// stays small however often one mistake repeats.
#include "check/check.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    std::string file;
    int line, column;
    char severity;
    std::string text;
};

std::vector<Line> run(const std::string &source)
{
    std::vector<Line> lines;
    EXPECT_EQ(check_run_text("mem.adv", source.data(), source.size()), 0);
    for (int i = 0; i < check_finding_count(); i++) {
        const CheckFinding *f = check_finding_at(i);
        lines.push_back({f->file, f->line, f->column, f->severity, f->text});
    }
    check_unload();
    return lines;
}

TEST(Library, RunsOnTextInMemoryWithNothingLeftFromTheRunBefore)
{
    std::string with_var =
        "[Locations]\n#0,Dark,,0\n#1,Hall,,0\n[Vars]\nscore\n[Actions]\nset score 2\n";
    std::string without = "[Locations]\n#0,Dark,,0\n#1,Hall,,0\n[Actions]\nset score 2\n";
    EXPECT_TRUE(run(with_var).empty());
    std::vector<Line> second = run(without);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].file, "mem.adv");
    EXPECT_EQ(second[0].line, 5);
    EXPECT_EQ(second[0].column, 5);
    EXPECT_EQ(second[0].severity, SEV_WARNING);
    EXPECT_EQ(second[0].text, "unknown variable 'score'");
    EXPECT_TRUE(run(with_var).empty());
    EXPECT_EQ(run("").size(), 1u); // no location 1 to start in
}

// Past ten findings of one text the rest are one line at the eleventh, with their
// count and the last place; the compiler's own messages collapse the same way,
// and other texts are untouched.
TEST(Library, RepeatedFindingsOfOneKindCollapseWithTheirCount)
{
    std::string source = "[Locations]\n#0,Dark,,0\n#1,Hall,,0\n[Actions]\n";
    for (int i = 0; i < 25; i++) source += "{\n";
    source += "if carryed 1\n[Locatons]\n";
    for (int i = 0; i < 12; i++) source += "[Objcts]\n";
    std::vector<Line> lines = run(source);
    int open = 0, header = 0;
    for (const Line &l : lines) {
        if (l.text.rfind("block opened here is never closed", 0) == 0) open++;
        if (l.text.rfind("'[Objcts]' is no section header", 0) == 0) header++;
    }
    EXPECT_EQ(open, 11);
    EXPECT_EQ(header, 11);
    const Line *summary = nullptr;
    for (const Line &l : lines)
        if (l.text.find("more times") != std::string::npos && l.text.rfind("block", 0) == 0)
            summary = &l;
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->line, 15);
    EXPECT_EQ(summary->text,
              "block opened here is never closed (15 more times from here to mem.adv:29)");
    int typo = 0;
    for (const Line &l : lines) typo += l.text.find("'carryed'") != std::string::npos;
    EXPECT_EQ(typo, 1);
}

// Past a thousand different texts of one sort, the rest are one line with their
// count: a source of a million different mistakes still costs little.
TEST(Library, ManyDifferentFindingsOfOneSortAreCounted)
{
    std::string source = "[Locations]\n#0,Dark,,0\n#1,Hall,,0\n";
    for (int i = 0; i < TEXTS_PER_TEMPLATE + 5; i++) source += "[h" + std::to_string(i) + "\n";
    std::vector<Line> lines = run(source);
    ASSERT_EQ(lines.size(), static_cast<size_t>(TEXTS_PER_TEMPLATE) + 1);
    EXPECT_EQ(lines.back().line, TEXTS_PER_TEMPLATE + 4);
    EXPECT_EQ(lines.back().text, "'[h1000' is no section header (Error 1) (and 4 more findings of this "
                                 "sort from here to mem.adv:1008, left out)");
}

} // namespace
