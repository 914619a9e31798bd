// The examples of the authors' guide, docs/language.md, checked against the
// program: a source block tagged adv compiles without a single message, one
// tagged adv-warning prints exactly the messages of the compiler-output block
// after it, and a play block (a kqm-run command line and its transcript) is what
// playing the source block before it prints.  So the guide cannot drift from
// what the compiler and the game really do.
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Block {
    std::string tag;
    std::string body;
    int line; // line of the opening fence, for messages
};

// The fenced blocks that start in the first column, in order.
std::vector<Block> guide_blocks()
{
    std::ifstream in(fs::path(KQM_SOURCE_DIR) / "docs" / "language.md", std::ios::binary);
    std::vector<Block> blocks;
    std::string line;
    Block *open = nullptr;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back({line.substr(3), "", number});
                open = &blocks.back();
            }
        } else if (open) {
            open->body += line + "\n";
        }
    }
    return blocks;
}

// Runs kqm-run in `dir` with the arguments and the keys, returns its output.
std::string run_in(const std::string &dir, const std::vector<std::string> &args, const std::string &keys)
{
    RunRequest request;
    request.exe = KQM_RUN_PATH;
    request.args = args;
    request.dir = dir;
    request.input = keys;
    return run_program(request).out;
}

std::string compile(const std::string &source)
{
    TempDir s{"docs"};
    write_file(s.file("castle.adv"), source);
    return run_in(s.path, {"--compile", "castle"}, "");
}

// A command line "$ printf 'KEYS' | kqm-run [--debug ]castle[ | grep '^3|']": the
// keys with printf's \n, \\ and %% undone, the program's arguments, and whether
// only the dialogue pane's lines are kept.
bool parse_play_command(const std::string &line, std::string *keys, std::vector<std::string> *args,
                        bool *dialogue_only)
{
    const std::string head = "$ printf '";
    if (line.rfind(head, 0) != 0) return false;
    size_t end = line.find('\'', head.size());
    if (end == std::string::npos) return false;
    std::string rest = line.substr(end + 1);
    const std::string run = " | kqm-run ";
    if (rest.rfind(run, 0) != 0) return false;
    rest = rest.substr(run.size());
    *args = {"castle"};
    if (rest.rfind("--debug ", 0) == 0) {
        *args = {"--debug", "castle"};
        rest = rest.substr(8);
    }
    if (rest == "castle")
        *dialogue_only = false;
    else if (rest == "castle | grep '^3|'")
        *dialogue_only = true;
    else
        return false;
    keys->clear();
    for (size_t i = head.size(); i < end; i++) {
        char c = line[i];
        if ((c == '\\' || c == '%') && i + 1 < end) {
            char e = line[++i];
            *keys += c == '\\' && e == 'n' ? '\n' : e;
        } else {
            *keys += c;
        }
    }
    return true;
}

std::string dialogue_lines(const std::string &transcript)
{
    std::istringstream in(transcript);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("3|", 0) == 0) out += line + "\n";
    return out;
}

TEST(LanguageGuide, SourceExamplesCompileWithoutMessages)
{
    int checked = 0;
    for (const Block &b : guide_blocks()) {
        if (b.tag != "adv") continue;
        SCOPED_TRACE("block at line " + std::to_string(b.line) + " of docs/language.md");
        EXPECT_EQ(compile(b.body), "Conversion complete\n");
        checked++;
    }
    EXPECT_GT(checked, 0) << "no source examples found: has the fence tag changed?";
}

TEST(LanguageGuide, MessageExamplesPrintTheMessagesShown)
{
    std::vector<Block> blocks = guide_blocks();
    int checked = 0;
    for (size_t i = 0; i < blocks.size(); i++) {
        if (blocks[i].tag != "adv-warning") continue;
        SCOPED_TRACE("block at line " + std::to_string(blocks[i].line) + " of docs/language.md");
        ASSERT_TRUE(i + 1 < blocks.size() && blocks[i + 1].tag == "compiler-output")
            << "a message example must be followed by its compiler-output block";
        std::string out = compile(blocks[i].body);
        EXPECT_NE(out.find(" at line "), std::string::npos);
        EXPECT_EQ(out, blocks[i + 1].body);
        checked++;
    }
    EXPECT_GT(checked, 0);
}

TEST(LanguageGuide, TranscriptsAreWhatPlayingTheExamplePrints)
{
    const Block *source = nullptr;
    int checked = 0;
    for (const Block &b : guide_blocks()) {
        if (b.tag == "adv") source = &b;
        if (b.tag != "play") continue;
        SCOPED_TRACE("block at line " + std::to_string(b.line) + " of docs/language.md");
        ASSERT_NE(source, nullptr) << "a transcript needs a source example before it";
        size_t eol = b.body.find('\n');
        std::string keys;
        std::vector<std::string> args;
        bool dialogue_only = false;
        ASSERT_TRUE(parse_play_command(b.body.substr(0, eol), &keys, &args, &dialogue_only))
            << "unreadable command line: " << b.body.substr(0, eol);
        TempDir s{"docs"};
        write_file(s.file("castle.adv"), source->body);
        std::string out = run_in(s.path, args, keys);
        EXPECT_EQ(dialogue_only ? dialogue_lines(out) : out, b.body.substr(eol + 1));
        checked++;
    }
    EXPECT_GT(checked, 0);
}

} // namespace

namespace {

// The name a test block gives itself on its first line, "| NAME.test: ...".
std::string test_name(const Block &b)
{
    size_t end = b.body.find(".test");
    if (b.body.rfind("| ", 0) != 0 || end == std::string::npos) return "";
    return b.body.substr(2, end + 5 - 2);
}

// kqm-test in `dir` on the test file; its output and status.
RunResult play_test(const std::string &dir, const std::string &name)
{
    RunRequest request;
    request.exe = KQM_TEST_PATH;
    request.args = {"castle", name};
    request.dir = dir;
    request.timeout = 60;
    return run_program(request);
}

TEST(LanguageGuide, TestExamplesPassAndFailAsShown)
{
    std::vector<Block> blocks = guide_blocks();
    const Block *source = nullptr;
    TempDir s{"docs"};
    int checked = 0;
    for (size_t i = 0; i < blocks.size(); i++) {
        const Block &b = blocks[i];
        if (b.tag == "adv") source = &b;
        if (b.tag != "test" && b.tag != "test-failing") continue;
        SCOPED_TRACE("block at line " + std::to_string(b.line) + " of docs/language.md");
        ASSERT_NE(source, nullptr) << "a test needs a source example before it";
        const std::string name = test_name(b);
        ASSERT_FALSE(name.empty()) << "a test block starts with '| NAME.test: ...'";
        write_file(s.file("castle.adv"), source->body);
        write_file(s.file(name), b.body);
        RunResult r = play_test(s.path, name);
        if (b.tag == "test") {
            EXPECT_EQ(r.status, 0) << r.out;
        } else {
            ASSERT_TRUE(i + 1 < blocks.size() && blocks[i + 1].tag == "test-output")
                << "a failing test must be followed by its test-output block";
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, blocks[i + 1].body);
        }
        checked++;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
