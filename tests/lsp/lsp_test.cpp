// The language server spoken to over a pipe by a scripted client: diagnostics of
// unsaved texts and their includes as they change, hover, definition, references,
// completion and the outline, and framing and bodies that break the protocol.
#include "lsp/json.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const adventure = "[System]\n"
                              "Title=Test\n"
                              "StartLocation=1\n"
                              "[Sysmsg]\n"
                              "#1,Pardon?\n"
                              "[Locations]\n"
                              "#0,Darkness,,0\n"
                              "#1,Cottage,,0,0,0,2\n"
                              "A small room.\n"
                              "#2,Garden,,0,0,0,0,1\n"
                              "Flowers.\n"
                              "[Objects]\n"
                              "#1,brass lamp,1,5\n"
                              "[Messages]\n"
                              "#1,The lamp glows.\n"
                              "[Verbs]\n"
                              "#1,n,north\n"
                              "#30,rub\n"
                              "[Nouns]\n"
                              "#1,lamp\n"
                              "[Vars]\n"
                              "score\n"
                              "@more.inc\n"
                              "[Actions]\n"
                              "if verb rub noun lamp at 2\n"  // line 25
                              "then message 1 add score 1\n"; // line 26

// The length counts the bytes of the body alone, not the header or the blank line.
std::string frame(const std::string &body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// params goes in as raw JSON, so any text inside it must already have been through quoted().
std::string request(int id, const std::string &method, const std::string &params)
{
    return frame("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"" + method
                 + "\",\"params\":" + params + "}");
}

// Without an id the message is a notification, which gets no response; its effect shows in
// published diagnostics or in the exit status.
std::string notify(const std::string &method, const std::string &params)
{
    return frame("{\"jsonrpc\":\"2.0\",\"method\":\"" + method + "\",\"params\":" + params + "}");
}

// Uses the JSON writer that the last test checks. The text passes as a C string, so it ends at the
// first NUL byte. The copy is taken before jw_free releases the buffer.
std::string quoted(const std::string &text)
{
    JsonOut w{};
    jw_string(&w, text.c_str());
    std::string s(w.text, w.used);
    jw_free(&w);
    return s;
}

// The result ends with two braces, one for the position and one for the whole object; the
// references request cuts off the last to add a member.
std::string position(const std::string &uri, int line, int character)
{
    return "{\"textDocument\":{\"uri\":\"" + uri + "\"},\"position\":{\"line\":" + std::to_string(line)
           + ",\"character\":" + std::to_string(character) + "}}";
}

// The messages the server wrote, each parsed.
struct Replies {
    // Kept in the order the server wrote them, which both lookups below rely on.
    std::vector<std::string> bodies;
    int status = -1;

    // The body of the response to request `id`, "" when none came.
    std::string response(int id) const
    {
        for (const std::string &b : bodies) {
            JsonDoc d{};
            // A message with a method is a request or notification from the server, so it is
            // passed over even when its id matches. Where an id was used twice, the first response
            // wins.
            if (json_parse(&d, b.data(), b.size()) == 0
                && json_int(&d, json_member(&d, 0, "id"), -1) == id
                && json_member(&d, 0, "method") < 0) {
                json_free(&d);
                return b;
            }
            json_free(&d);
        }
        return "";
    }
    // The last diagnostics published for a uri, "" when none were.
    std::string diagnostics(const std::string &uri, int nth_from_end = 0) const
    {
        // Walks from the newest message back. The counter drops for matching messages alone, so 0
        // gives the last one and 3 the fourth from the end. The quotes around the uri keep a
        // longer path with the same beginning from matching.
        for (size_t i = bodies.size(); i-- > 0;) {
            const std::string &b = bodies[i];
            if (b.find("publishDiagnostics") != std::string::npos
                && b.find("\"" + uri + "\"") != std::string::npos)
                if (nth_from_end-- == 0) return b;
        }
        return "";
    }
};

// Nothing runs while a test calls start, open and change: they append framed messages to input,
// and finish() hands the whole script to one server process. A test therefore cannot react to a
// reply, and the order of calls is the order the server reads.
struct Session {
    TempDir dir{"lsp"};
    std::string input;

    std::string uri(const std::string &name) const { return "file://" + dir.file(name); }

    void start()
    {
        // Takes id 1, so the tests number their own requests from 2, and 999 is left for shutdown.
        input += request(1, "initialize", "{\"processId\":null,\"rootUri\":null,\"capabilities\":{}}");
        input += notify("initialized", "{}");
    }
    void open(const std::string &name, const std::string &text)
    {
        input +=
            notify("textDocument/didOpen",
                   "{\"textDocument\":{\"uri\":\"" + uri(name)
                       + "\",\"languageId\":\"kqmadv\",\"version\":1,\"text\":" + quoted(text) + "}}");
    }
    void change(const std::string &name, const std::string &text)
    {
        // A change without a range replaces the whole document. The version is fixed at 2, which
        // suits one change per file in a session.
        input += notify("textDocument/didChange",
                        "{\"textDocument\":{\"uri\":\"" + uri(name)
                            + "\",\"version\":2},\"contentChanges\":[{\"text\":" + quoted(text) + "}]}");
    }
    Replies finish(bool shutdown = true)
    {
        // By the protocol, exit after shutdown ends with status 0, and exit without it with 1.
        if (shutdown) input += request(999, "shutdown", "null");
        input += notify("exit", "null");
        RunRequest r;
        r.exe = KQM_LSP_PATH;
        r.input = input;
        r.timeout = 60;
        RunResult run = run_program(r);
        Replies replies;
        replies.status = run.status;
        size_t at = 0;
        const std::string &o = run.out;
        while ((at = o.find("Content-Length: ", at)) != std::string::npos) {
            // The prefix is 16 characters long, and stoul stops at the carriage return after the
            // digits.
            size_t n = std::stoul(o.substr(at + 16));
            size_t body = o.find("\r\n\r\n", at) + 4;
            replies.bodies.push_back(o.substr(body, n));
            // Searching goes on behind the body, so header text quoted inside a message is not
            // taken for a new frame. With a length of 5, a header at 0 puts the body at 21 and the
            // next search at 26.
            at = body + n;
        }
        return replies;
    }
};

const char *const more = "[Messages]\n#2,Nothing here.\n[Actions]\nif verb tkae\nthen message 2\n";

TEST(LanguageServer, DiagnosticsFollowTheUnsavedTextsOfSourceAndInclude)
{
    Session s;
    s.start();
    std::string broken = adventure;
    // The replacement has the same 11 characters' length, so the wrong word starts at character 8
    // and nothing after it shifts.
    broken.replace(broken.find("if verb rub"), 11, "if verb rbu");
    s.open("t.adv", broken); // on disk there is no t.adv at all
    s.open("more.inc", more);
    s.change("t.adv", adventure);
    // The blank after rub keeps the replaced word at four characters.
    s.change("more.inc", std::string(more).replace(std::string(more).find("tkae"), 4, "rub "));
    Replies r = s.finish();
    EXPECT_EQ(r.status, 0);
    ASSERT_NE(r.response(1).find("hoverProvider"), std::string::npos);

    // First open: the mistake in the main file at its line (0-based 24) and the
    // include's on its own line; the include was not open yet, so it was missing.
    std::string first = r.diagnostics(s.uri("t.adv"), 3);
    EXPECT_NE(first.find("rbu"), std::string::npos) << first;
    EXPECT_NE(first.find("\"line\":24,\"character\":8"), std::string::npos) << first;
    EXPECT_NE(first.find("more.inc"), std::string::npos) << first;
    // With the include open: its unknown verb, at line 3 of that file.
    std::string inc = r.diagnostics(s.uri("more.inc"), 1);
    EXPECT_NE(inc.find("tkae"), std::string::npos) << inc;
    EXPECT_NE(inc.find("\"line\":3,\"character\":8"), std::string::npos) << inc;
    // Both fixed: the last diagnostics of both files hold no warning or error.
    for (const char *name : {"t.adv", "more.inc"}) {
        std::string last = r.diagnostics(s.uri(name));
        // Severity 1 is an error and 2 a warning; information and hints would not fail the test.
        EXPECT_EQ(last.find("\"severity\":1"), std::string::npos) << last;
        EXPECT_EQ(last.find("\"severity\":2"), std::string::npos) << last;
    }
}

TEST(LanguageServer, HoverDefinitionReferencesCompletionAndOutline)
{
    Session s;
    s.start();
    s.open("t.adv", adventure);
    s.open("more.inc", more);
    const std::string t = s.uri("t.adv");
    s.input += request(2, "textDocument/hover", position(t, 25, 13)); // message 1
    s.input += request(3, "textDocument/hover", position(t, 24, 25)); // at 2
    s.input += request(4, "textDocument/hover", position(t, 25, 20)); // score
    s.input += request(5, "textDocument/definition", position(t, 24, 25));
    // Drops the closing brace of the position's object, so that context becomes a member beside
    // it.
    s.input += request(6, "textDocument/references",
                       position(t, 24, 25).substr(0, position(t, 24, 25).size() - 1)
                           + ",\"context\":{\"includeDeclaration\":true}}");
    // The cursor stands after "ver", so verb must be offered, while carried, which does not begin
    // that way, must not.
    s.input += request(7, "textDocument/completion", position(t, 24, 6)); // "if ver"
    s.input += request(8, "textDocument/documentSymbol", "{\"textDocument\":{\"uri\":\"" + t + "\"}}");
    s.input += request(9, "textDocument/hover", position(t, 2, 3));    // no number there
    s.input += request(10, "textDocument/hover", position(t, 24, 18)); // noun lamp
    Replies r = s.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.response(2).find("The lamp glows."), std::string::npos) << r.response(2);
    EXPECT_NE(r.response(3).find("location 2: Garden"), std::string::npos) << r.response(3);
    EXPECT_NE(r.response(4).find("score"), std::string::npos) << r.response(4);
    // Character 1 is the number itself, just behind the # of the Garden's header.
    EXPECT_NE(r.response(5).find("\"line\":9,\"character\":1"), std::string::npos) << r.response(5);
    // Location 2: its header, the cottage's east exit and the `at` test.
    std::string refs = r.response(6);
    EXPECT_NE(refs.find("\"line\":9"), std::string::npos) << refs;
    // "#1,Cottage,," fills characters 0 to 11 and three "0," fields fill 12 to 17, which puts the
    // exit's 2 at 18.
    EXPECT_NE(refs.find("\"line\":7,\"character\":18"), std::string::npos) << refs;
    EXPECT_NE(refs.find("\"line\":24,\"character\":25"), std::string::npos) << refs;
    std::string items = r.response(7);
    EXPECT_NE(items.find("\"label\":\"verb\""), std::string::npos) << items;
    EXPECT_EQ(items.find("\"label\":\"carried\""), std::string::npos) << items;
    std::string outline = r.response(8);
    for (const char *name : {"0 Darkness", "1 Cottage", "2 Garden", "1 brass lamp", "1 The lamp glows."})
        EXPECT_NE(outline.find(name), std::string::npos) << name << " in " << outline;
    EXPECT_NE(r.response(9).find("\"result\":null"), std::string::npos) << r.response(9);
    EXPECT_NE(r.response(10).find("lamp"), std::string::npos) << r.response(10);
}

TEST(LanguageServer, BrokenFramingAndBodiesAreAnsweredAndTheServerGoesOn)
{
    Session s;
    s.input += request(1, "textDocument/hover", "{}"); // before initialize
    s.start();
    s.input += "Content-Length: nonsense\r\n\r\n";
    s.input += "Content-Length: 999999999999\r\n\r\n"; // more than is sent: skipped to the end
    // The announced length swallows the shutdown and exit that finish() appends.
    Replies cut = s.finish();
    EXPECT_EQ(cut.status, 1); // the input ended before exit
    // -32002 is the protocol's "server not initialized". start() sends id 1 again, but response()
    // returns the earlier answer, the one to the hover.
    EXPECT_NE(cut.response(1).find("-32002"), std::string::npos);

    // A new process is needed, as the oversized message used up the rest of the first one's input.
    Session t;
    t.start();
    t.input += frame("{\"jsonrpc\":\"2.0\",\"id\":5,");                // cut short
    t.input += frame(std::string(5000, '[') + std::string(5000, ']')); // too deep
    t.input += frame("{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"no/such\"}");
    // A high surrogate followed by an ordinary letter. It must not add to the two parse errors
    // counted below, which belong to the cut and the too deep bodies.
    t.input += frame("\"\\ud800\\u0041\"");
    t.input +=
        request(7, "textDocument/hover", "{\"textDocument\":{\"uri\":\"http://x\"},\"position\":{}}");
    t.input += notify("textDocument/didOpen",
                      "{\"textDocument\":{\"uri\":\"file:///no/such/folder/x.adv\",\"text\":\"\"}}");
    Replies r = t.finish();
    EXPECT_EQ(r.status, 0);
    int parse_errors = 0;
    for (const std::string &b : r.bodies) parse_errors += b.find("-32700") != std::string::npos;
    EXPECT_EQ(parse_errors, 2);
    // -32601 is "method not found": an unknown request still gets an answer under its id.
    EXPECT_NE(r.response(6).find("-32601"), std::string::npos);
    EXPECT_NE(r.response(7).find("\"result\":null"), std::string::npos);
    // The answer to shutdown shows that the server read past every bad message before it.
    EXPECT_NE(r.response(999).find("\"result\":null"), std::string::npos);
    EXPECT_NE(r.diagnostics("file:///no/such/folder/x.adv").find("cannot open"), std::string::npos);
}

TEST(Json, ReaderRefusesWhatIsNotJsonAndWriterKeepsUtf8WellFormed)
{
    struct Case {
        std::string text;
        bool good;
    };
    // The last two cases fix the nesting limit from both sides: 64 levels parse, 65 are refused.
    const Case cases[] = {
        {"{\"a\":[1,2.5e3,-0,true,false,null,\"x\\n\\u00e9\\ud83d\\ude00\"]}", true},
        {"  [ ]  ", true},
        {"{\"a\":1,}", false},
        {"[1 2]", false},
        {"01", false},
        {"1.", false},
        {"\"\\x\"", false},
        {"\"a\nb\"", false},
        {"tru", false},
        {"{\"a\"}", false},
        {"[]]", false},
        {"", false},
        {std::string(65, '[') + std::string(65, ']'), false},
        {std::string(64, '[') + std::string(64, ']'), true},
    };
    for (const Case &c : cases) {
        JsonDoc d{};
        EXPECT_EQ(json_parse(&d, c.text.data(), c.text.size()) == 0, c.good) << c.text;
        // Runs after a refused text too, so json_free has to cope with whatever a failed parse
        // leaves.
        json_free(&d);
    }
    JsonDoc d{};
    const std::string text = cases[0].text;
    ASSERT_EQ(json_parse(&d, text.data(), text.size()), 0);
    int a = json_member(&d, 0, "a");
    int last = a;
    // Children form a linked list: first leads to the first element, next to its sibling, and a
    // negative index ends it. The string is the seventh and last element.
    for (int c = d.nodes[a].first; c >= 0; c = d.nodes[c].next) last = c;
    // The surrogate pair joins into one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four
    // bytes in UTF-8.
    EXPECT_STREQ(json_string(&d, last), "x\n\xC3\xA9\xF0\x9F\x98\x80");
    // The second element, 2.5e3, has a fraction and an exponent but a whole value, so it reads as
    // 2500.
    EXPECT_EQ(json_int(&d, d.nodes[d.nodes[a].first].next, 0), 2500);
    json_free(&d);

    JsonOut w{};
    // The calls pass no commas or colons; the writer has to place them itself.
    jw_open(&w, '{');
    jw_key(&w, "t");
    // The lone E9 becomes one replacement character, EF BF BD, and the valid pair C3 A9 stays. ED
    // A0 80 would encode a surrogate, which UTF-8 forbids, so each of its three bytes is replaced.
    jw_string(&w, "a\"\\\x01\xE9\xC3\xA9\xED\xA0\x80");
    jw_key(&w, "n");
    jw_open(&w, '[');
    jw_int(&w, -3);
    jw_null(&w);
    jw_close(&w, ']');
    jw_close(&w, '}');
    EXPECT_EQ(std::string(w.text, w.used),
              "{\"t\":\"a\\\"\\\\\\u0001\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\","
              "\"n\":[-3,null]}");
    jw_free(&w);
}

} // namespace
