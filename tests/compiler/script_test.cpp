// The script line encoding: block forms, opening words, keywords, operands and
// name lookups, the slot limit, and the list limit.
#include "fixture.h"

#include "compiler/compiler.h"
#include "world/world.h"

namespace {

/* A line as "kind: op(arg1,arg2) ...", a negated op written with a leading '-'. */
std::string render(const ScriptLine &line)
{
    std::string s(1, line.kind);
    s += ":";
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        // A space as op marks the first free slot, and slots are filled from the front without
        // holes. Anything set after that slot, even a lone argument, prints as <gap>, so a badly
        // filled line can't match its expected text.
        if (line.op[i] == ' ') {
            for (int j = i; j < SCRIPT_SLOTS; j++)
                if (line.op[j] != ' ' || line.arg1[j] || line.arg2[j]) s += " <gap>";
            break;
        }
        s += " ";
        // Negation is stored as the negative of the keyword's character, so the sign is printed
        // first and then removed to get the character back: -'w' shows as "-w".
        if (line.op[i] < 0) s += "-";
        s += static_cast<char>(line.op[i] < 0 ? -line.op[i] : line.op[i]);
        s += '(';
        s += std::to_string(line.arg1[i]);
        s += ',';
        s += std::to_string(line.arg2[i]);
        s += ')';
    }
    return s;
}

// One source line and what render must give for it. A variable's name alone is a test of its own:
// "if score" gives >(1,0). In "if gt 2 score" the 2 is taken as the variable's number, and score,
// being no number, leaves the second operand 0 and starts its own slot: >(2,0) >(1,0). For set a
// missing value means 1, so "set score" gives =(1,1), while reset gives =(1,0).
struct Case {
    const char *line;
    const char *encoded;
};

/* Vocabulary: score is variable 1, lives variable 2 and also noun 7, take is verb 4,
   lamp noun 6. */
const Case cases[] = {
    {"if at 3 carried 7", "c: a(3,0) c(7,0)"},
    {"and not worn 5", "&: -w(5,0)"},
    {"if gt score 2", "c: >(1,2)"},
    {"if gt 2 score", "c: >(2,0) >(1,0)"},
    {"if score", "c: >(1,0)"},
    {"if not score", "c: ->(1,0)"},
    {"set score", "o: =(1,1)"},
    {"set score 0", "o: =(1,0)"},
    {"set score 00", "o: =(1,0)"},
    {"reset score", "o: =(1,0)"},
    {"not reset score", "o: =(1,0)"},
    {"not set score", "o: -=(1,1)"},
    {"set score 5", "o: =(1,5)"},
    {"add score -3", "o: +(1,-3)"},
    {"mchoiche lives 3 bchoiche score", "o: 9(2,3) 2(1,0)"},
    {"if verb take", "c: v(4,0)"},
    {"verb take", "o:"},
    {"if verb TAKE noun lamp", "c: v(4,0) n(6,0)"},
    {"or noun2 lives", "|: 2(2,0)"},
    {"or noun lives", "|: n(7,0)"},
    {"if anynoun lamp noun3 9", "c: y(6,0) 3(9,0)"},
    {"if eq lamp 1", "c: =(0,1)"},
    {"while lt score 10", "w: <(1,10)"},
    {"WHILE DARK", "w: d(0,0)"},
    {"then {", "{:"},
    {"Then {", "o:"},
    {"THEN BEGIN", "{:"},
    {"do {", "{:"},
    {"\t  {  \t", "{:"},
    {"begin", "{:"},
    {"do fbegin", "/:"},
    {"then {/", "/:"},
    {"{+", "+:"},
    {"Then Sbegin", "+:"},
    {"End", "}:"},
    {"}", "}:"},
    {"then  begin", "o:"},
    {"if {", "c:"},
    {"message 12", "o: m(12,0)"},
    {"then message 12", "o: m(12,0)"},
    {"do   sysmsg   4   get 3", "o: y(4,0) g(3,0)"},
    {"go 3 message", "o: l(3,0) m(0,0)"},
    {"if random 30 70 99", "c: r(30,70)"},
    {"if at 3 score 4", "c: a(3,0) >(1,0)"},
    {"if not 5 at 2", "c: a(2,0)"},
    {"lives score", "o: >(2,0) >(1,0)"},
    {"if at\t3 here 2", "c: h(2,0)"},
    {"if at \t3 here 2", "c: a(0,0) h(2,0)"},
    {"if unknown words here 2", "c: h(2,0)"},
    {"if noun lamp at 5", "c: n(6,0) a(5,0)"},
    {"put 3 -1 exit 2 7", "o: p(3,-1) e(2,7)"},
    {"if continued score", "c: +(1,0)"},
    /* The seventeenth keyword is dropped, and its operands with it. */
    {"if dark dark dark dark dark dark dark dark dark dark dark dark dark dark dark "
     "isin 3 carried 7 8",
     "c: d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) d(0,0) "
     "d(0,0) d(0,0) d(0,0) d(0,0) i(3,0)"},
    {"quit quit quit quit quit quit quit quit quit quit quit quit quit quit quit at 1 "
     "score",
     "o: q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) q(0,0) "
     "q(0,0) q(0,0) q(0,0) q(0,0) a(1,0)"},
};

TEST_F(CompileTest, ScriptLineEncoding)
{
    // The vocabulary has to stand before [Actions], since names are looked up as each line is
    // read. The name lives is both a variable and a noun, so the keyword before it decides: noun2
    // takes noun 7, mchoiche variable 2.
    std::string src = "[Vars]\nscore,lives\n[Verbs]\n#4,take\n[Nouns]\n#6,lamp\n#7,lives\n[Actions]\n";
    for (const Case &c : cases) src += std::string(c.line) + "\n";
    ASSERT_EQ(compile(src), 0) << output;
    // Every case must have made exactly one row, even those that encode to nothing but their kind.
    // Otherwise row i would no longer belong to case i, and the loop could run past the table.
    ASSERT_EQ(world.actions.count, static_cast<int>(sizeof cases / sizeof cases[0]));
    EXPECT_EQ(world.events.count, 0);
    for (int i = 0; i < world.actions.count; i++)
        EXPECT_EQ(render(world.actions.rows[i]), cases[i].encoded) << cases[i].line;
}

TEST_F(CompileTest, NamesDeclaredLaterAreUnknown)
{
    // Unknown names bring no message, so the result is 0. A bare unknown word leaves no slot,
    // while an operand that isn't found becomes 0, as in =(0,2) and v(0,0). The second [Events]
    // adds to the same list, and its line finds both names, now declared.
    ASSERT_EQ(compile("[Events]\nif score\nset score 2\nif verb take\n"
                      "[Vars]\nscore\n[Verbs]\n#4,take\n[Events]\nif score verb take\n"),
              0);
    ASSERT_EQ(world.events.count, 4);
    EXPECT_EQ(render(world.events.rows[0]), "c:");
    EXPECT_EQ(render(world.events.rows[1]), "o: =(0,2)");
    EXPECT_EQ(render(world.events.rows[2]), "c: v(0,0)");
    EXPECT_EQ(render(world.events.rows[3]), "c: >(1,0) v(4,0)");
}

TEST_F(CompileTest, FullListRefusesFurtherLines)
{
    std::string src = "[Actions]\n";
    for (int i = 0; i < MAX_ENTRIES; i++) src += "quit\n";
    src += "}\nmessage 1\n[Events]\nmessage 2\n";
    EXPECT_EQ(compile(src), -1);
    EXPECT_EQ(output, message("Error 1", MAX_ENTRIES + 2, "main.adv", "}")
                          + message("Error 1", MAX_ENTRIES + 3, "main.adv", "message 1"));
    EXPECT_EQ(world.actions.count, MAX_ENTRIES);
    // The refused lines must not have overwritten the last row.
    EXPECT_EQ(render(world.actions.rows[MAX_ENTRIES - 1]), "o: q(0,0)");
    ASSERT_EQ(world.events.count, 1);
    EXPECT_EQ(render(world.events.rows[0]), "o: m(2,0)");
}

} // namespace
