// kqm-text in a real terminal: tmux runs it in a pane of known size, keys go in
// with send-keys, the screen comes back with capture-pane, and every byte the
// program wrote is kept through pipe-pane.  The demo's first rooms with history,
// a yes/no question, numbered choices, a save and a load; editing that writes only
// what changed and never an escape sequence; the whole walkthrough; the terminal
// restored after a signal; and the key stream when the input is no terminal.
#include "support/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const fs::path demo_dir = fs::path(KQM_SOURCE_DIR) / "examples" / "demo";

/* One tmux server of its own, with one pane running kqm-text on the demo in a
   fresh copy of its folder.  The program starts once the pane's output is being
   kept, and the shell around it reports whether the terminal's settings came
   back and the exit status. */
struct TermSession {
    TempDir tmp{"term"};
    std::string socket, dir, raw;

    std::string tmux(const std::string &args)
    {
        return shell_output("tmux -L " + socket + " " + args + " 2>/dev/null");
    }

    /* The demo, or the adventure `source` when one is given. */
    bool start(int width, int height, const std::string &source = "")
    {
        if (tmp.path.empty()) return false;
        dir = tmp.path;
        raw = tmp.file("raw.out");
        socket = "kqm-term-" + std::to_string(getpid()) + "-" + fs::path(dir).filename().string();
        fs::copy_file(demo_dir / "demo.adv", dir + "/demo.adv");
        fs::copy_file(demo_dir / "messages.inc", dir + "/messages.inc");
        fs::copy(demo_dir / "pics", dir + "/pics", fs::copy_options::recursive);
        const std::string name = source.empty() ? "demo" : "own";
        if (!source.empty()) write_file(dir + "/own.adv", source);
        write_file(tmp.file("tmux.conf"), "set -g remain-on-exit on\nset -g history-limit 50000\n");
        const std::string script =
            "cd " + shell_quote(dir)
            + " && while [ ! -e go ]; do sleep 0.02; done; "
              "before=$(stty -g); "
            + shell_quote(KQM_TEXT_PATH) + " " + name
            + "; s=$?; "
              "[ \"$(stty -g)\" = \"$before\" ] && echo '[restored]'; echo \"[exit $s]\"";
        tmux("-f " + shell_quote(tmp.file("tmux.conf")) + " new-session -d -s t -x "
             + std::to_string(width) + " -y " + std::to_string(height) + " "
             + shell_quote("sh -c " + shell_quote(script)));
        tmux("pipe-pane -t t -o " + shell_quote("cat >> " + shell_quote(raw)));
        return write_file(dir + "/go", "");
    }

    ~TermSession()
    {
        if (!socket.empty()) tmux("kill-server");
    }

    void type(const std::string &text) { tmux("send-keys -t t -l " + shell_quote(text)); }
    void press(const std::string &keys) { tmux("send-keys -t t " + keys); }
    /* A command typed and sent. */
    void enter(const std::string &command)
    {
        type(command);
        press("Enter");
    }
    /* Everything the pane shows and scrolled away, wrapped lines joined and
       trailing blanks (left behind by Backspace, blank, Backspace) removed. */
    std::string screen()
    {
        std::string s = tmux("capture-pane -p -J -S - -t t"), out;
        size_t at = 0;
        while (at < s.size()) {
            size_t nl = s.find('\n', at);
            if (nl == std::string::npos) nl = s.size();
            std::string line = s.substr(at, nl - at);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
            at = nl + 1;
        }
        return out;
    }

    /* Waits until the last line that is not empty reads `text`. */
    bool wait_last(const std::string &text, int seconds = 20)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (last_line() != text) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return true;
    }

    /* The process id of kqm-text: the child of the pane's shell. */
    int program_pid()
    {
        std::string shell = tmux("display-message -p -t t '#{pane_pid}'");
        int parent = atoi(shell.c_str());
        for (const auto &e : fs::directory_iterator("/proc")) {
            std::string stat = read_file((e.path() / "stat").string());
            size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            int ppid = 0;
            char state = 0;
            if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent
                && stat.find("(kqm-text)") != std::string::npos)
                return atoi(e.path().filename().c_str());
        }
        return -1;
    }

    /* Quit, yes, and no save: up to the play-again question. */
    testing::AssertionResult give_up()
    {
        enter("quit");
        if (!wait_last("Do you really want to give up (y/n)?"))
            return testing::AssertionFailure() << screen();
        type("y");
        if (!wait_last("Save before you go (y/n)?")) return testing::AssertionFailure() << screen();
        type("n");
        if (!wait_last("Play again (y/n)?")) return testing::AssertionFailure() << screen();
        return testing::AssertionSuccess();
    }

    /* The last line of the screen that is not empty. */
    std::string last_line()
    {
        std::string s = screen();
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        size_t nl = s.rfind('\n');
        return nl == std::string::npos ? s : s.substr(nl + 1);
    }

    /* Waits until the screen holds `text` `count` times; false after the timeout. */
    bool wait_for(const std::string &text, int count = 1, int seconds = 20)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            std::string s = screen();
            int found = 0;
            for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) found++;
            if (found >= count) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
};

int count_of(const std::string &s, const std::string &part)
{
    int n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) n++;
    return n;
}

/* The bytes that are neither printable nor UTF-8: only line ends and the
   Backspace, blank, Backspace that takes back one character may appear. */
std::string stray_controls(const std::string &raw)
{
    std::string stray;
    for (size_t i = 0; i < raw.size(); i++) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '\n' || c == '\r' || c >= 0x20) continue;
        if (c == '\b' && raw.compare(i, 3, "\b \b") == 0) {
            i += 2;
            continue;
        }
        stray += std::to_string(c) + "@" + std::to_string(i) + " ";
    }
    return stray;
}

/* kqm-text on the adventure `name` in `dir`, its input a pipe of `input`. */
RunResult run_text(const std::string &dir, const std::string &name, const std::string &input)
{
    RunRequest r;
    r.exe = KQM_TEXT_PATH;
    r.args = {name};
    r.dir = dir;
    r.input = input;
    r.timeout = 30;
    return run_program(r);
}

bool have_tmux() { return on_path("tmux"); }

TEST(Term, FirstRoomsHistoryQuestionsSaveAndLoad)
{
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TermSession t;
    ASSERT_TRUE(t.start(100, 50));
    ASSERT_TRUE(t.wait_last("Restore a saved game (y/n)?")) << t.screen();
    t.type("n");
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    t.enter("e");
    ASSERT_TRUE(t.wait_for("[picture: boathouse]")) << t.screen();
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    t.enter("get shovel");
    ASSERT_TRUE(t.wait_for("What now? get shovel\nOK.")) << t.screen();
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();

    /* Up brings the last command back into the line being typed. */
    t.press("Up");
    ASSERT_TRUE(t.wait_last("What now? get shovel")) << t.screen();
    t.press("BSpace BSpace BSpace BSpace BSpace BSpace");
    t.enter("coat");
    ASSERT_TRUE(t.wait_for("What now? get coat\nOK.")) << t.screen();
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();

    /* A yes/no question answered no, a choice cancelled, a save to slot 1. */
    t.enter("quit");
    ASSERT_TRUE(t.wait_last("Do you really want to give up (y/n)?")) << t.screen();
    t.type("xn");
    ASSERT_TRUE(t.wait_for("Do you really want to give up (y/n)? n\nWhat now?")) << t.screen();
    t.enter("save");
    ASSERT_TRUE(t.wait_last("Save in which slot (1-9, Esc cancels)?")) << t.screen();
    t.press("Escape");
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    t.enter("save");
    ASSERT_TRUE(t.wait_last("Save in which slot (1-9, Esc cancels)?")) << t.screen();
    t.type("1");
    ASSERT_TRUE(t.wait_for("Save in which slot (1-9, Esc cancels)? 1\nWhat now?")) << t.screen();
    EXPECT_TRUE(fs::exists(t.dir + "/demo.sv1"));

    /* Away to the jetty, then the save brings the boathouse back in full. */
    t.enter("w");
    ASSERT_TRUE(t.wait_for("[picture: jetty]", 2)) << t.screen();
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    t.enter("load");
    ASSERT_TRUE(t.wait_last("Restore which slot (1-9, Esc cancels)?")) << t.screen();
    t.type("1");
    ASSERT_TRUE(t.wait_for("[picture: boathouse]", 2)) << t.screen();
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    t.enter("i");
    ASSERT_TRUE(t.wait_for("You carry: shovel, oilskin coat.")) << t.screen();

    ASSERT_TRUE(t.give_up());
    t.type("n");
    ASSERT_TRUE(t.wait_for("[exit 0]")) << t.screen();

    const std::string s = t.screen();
    EXPECT_NE(s.find("[restored]"), std::string::npos) << s;
    /* Each place once when entered, the boathouse again after the load; the
       description again when taking the shovel changed it. */
    EXPECT_EQ(count_of(s, "\nThe boathouse\n"), 2) << s;
    EXPECT_EQ(count_of(s, "You see: shovel, oilskin coat, rubber boots."), 1) << s;
    EXPECT_EQ(count_of(s, "You see: oilskin coat, rubber boots."), 1) << s;
    EXPECT_NE(s.find("What now? get shovel\nOK.\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Play again (y/n)? n\n"), std::string::npos) << s;
    EXPECT_EQ(stray_controls(read_file(t.raw)), "");
}

/* What a reader follows reads as prose: a text the pane wrapped is one line, a
   take tells only the objects line, an undo tells the place in full again, and the
   end of the game is told before the play-again question. */
TEST(Term, ReadsAsProse)
{
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TermSession t;
    ASSERT_TRUE(t.start(100, 50));
    ASSERT_TRUE(t.wait_last("Restore a saved game (y/n)?")) << t.screen();
    const std::string intro =
        "The supply boat leaves you on the jetty of Gull Rock and hurries home before the weather "
        "turns. Old Ansel, the keeper, has not lit the lighthouse for three nights, and tonight the "
        "mail ship Petrel must pass the reef.\n";
    EXPECT_EQ(t.screen().find(intro), 0u) << t.screen();
    t.type("n");
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    t.enter("e");
    ASSERT_TRUE(t.wait_for("[picture: boathouse]\nWhat now?")) << t.screen();
    const std::string shed =
        "\nA damp wooden shed smelling of tar and fish. A rowing boat rests on trestles and a row "
        "of hooks runs along the back wall.\nYou see: shovel, oilskin coat, rubber boots.\n"
        "Exits: west.\n";
    t.enter("get shovel");
    ASSERT_TRUE(t.wait_for("What now? get shovel\nOK.\nYou see: oilskin coat, rubber boots.\nWhat now?"))
        << t.screen();
    t.press("C-z");
    ASSERT_TRUE(t.wait_for("[Undone]")) << t.screen();
    ASSERT_TRUE(t.wait_for(shed, 2)) << t.screen();
    ASSERT_TRUE(t.give_up());
    EXPECT_NE(t.screen().find("Save before you go (y/n)? n\n[The game is over]\nPlay again (y/n)?"),
              std::string::npos)
        << t.screen();
    t.type("n");
    ASSERT_TRUE(t.wait_for("[exit 0]")) << t.screen();
    EXPECT_EQ(count_of(t.screen(), shed), 2) << t.screen();
    EXPECT_EQ(stray_controls(read_file(t.raw)), "");
}

TEST(Term, EditingWritesOnlyWhatChanged)
{
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    /* 40 columns, so that a long line wraps and Backspace cannot climb back. */
    TermSession t;
    ASSERT_TRUE(t.start(40, 30));
    ASSERT_TRUE(t.wait_last("Restore a saved game (y/n)?")) << t.screen();
    t.type("n");
    ASSERT_TRUE(t.wait_last("What now?")) << t.screen();
    const size_t before = read_file(t.raw).size();
    t.type("exx");
    t.press("BSpace BSpace");
    t.type("x");
    t.press("BSpace");
    ASSERT_TRUE(t.wait_last("What now? e")) << t.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(read_file(t.raw).substr(before), "exx\b \b\b \bx\b \b");

    t.type("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    t.press("BSpace");
    t.press("C-u"); // no key for the program: ignored
    for (int i = 0; i < 43; i++) t.press("BSpace");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("[picture: boathouse]")) << t.screen();
    EXPECT_EQ(stray_controls(read_file(t.raw)), "");
    /* The 55 characters took two rows; once Backspace had emptied the second, the
       line was written afresh on a row of its own, once, and taken back there. */
    const std::string s = t.screen();
    EXPECT_NE(s.find("\nWhat now? e" + std::string(29, 'x') + "\nWhat now? e\nOK.\n"), std::string::npos)
        << s;
}

TEST(Term, TheWalkthroughFinishesTheDemo)
{
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TermSession t;
    ASSERT_TRUE(t.start(100, 50));
    ASSERT_TRUE(t.wait_last("Restore a saved game (y/n)?")) << t.screen();
    t.tmux("load-buffer -b w " + shell_quote((demo_dir / "walkthrough.keys").string()));
    t.tmux("paste-buffer -b w -t t");
    ASSERT_TRUE(t.wait_for("[exit 0]", 1, 60)) << t.screen();
    const std::string s = t.screen();
    EXPECT_NE(s.find("*** You have saved the Petrel! Final score 100 of 100 in 72 turns. ***"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("[picture: win]\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Play again (y/n)? n\n[restored]\n"), std::string::npos) << s;
    EXPECT_EQ(stray_controls(read_file(t.raw)), "");
}

/* An adventure read as UTF-8: words typed with accents or without reach the
   vocabulary either way; F1 lists the keys. */
TEST(Term, AccentedWordsAreTypedEitherWay)
{
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TermSession t;
    ASSERT_TRUE(t.start(80, 24,
                        "[System]\nCharSet=u\nStartLocation=1\n[Sysmsg]\n#1,Quoi ?\n"
                        "#23,Reprendre ?\n#26,Encore ?\n[Locations]\n#0,Noir,,0\nNoir.\n"
                        "#1,Cave,,0\nUne cave.\n[Messages]\n#1,Tu prends la clé.\n"
                        "#2,Tu prends l'épée.\n[Verbs]\n#30,prendre\n[Nouns]\n#1,clé\n#2,epee\n"
                        "[Actions]\nif verb prendre noun clé\nthen message 1\n"
                        "if verb prendre noun epee\nthen message 2\n"));
    ASSERT_TRUE(t.wait_for("Reprendre ?")) << t.screen();
    t.type("n");
    t.enter("prendre cle");
    ASSERT_TRUE(t.wait_for("Tu prends la clé.")) << t.screen();
    t.enter("prendre épée");
    EXPECT_TRUE(t.wait_for("Tu prends l'épée.")) << t.screen();
    t.enter("prendre clé");
    EXPECT_TRUE(t.wait_for("Tu prends la clé.", 2)) << t.screen();
    EXPECT_EQ(count_of(t.screen(), "Quoi ?"), 0) << t.screen();
    // F1 lists the keys as a note; the half-typed line goes on after it.
    t.type("pren");
    t.press("F1");
    EXPECT_TRUE(t.wait_for("[Keys: Enter finishes the command,")) << t.screen();
    t.enter("dre cle");
    EXPECT_TRUE(t.wait_for("Tu prends la clé.", 3)) << t.screen();
}

TEST(Term, ASignalLeavesTheTerminalAsItWas)
{
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TermSession t;
    ASSERT_TRUE(t.start(100, 30));
    ASSERT_TRUE(t.wait_last("Restore a saved game (y/n)?")) << t.screen();
    int pid = t.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(t.wait_for("[exit ", 1, 10)) << t.screen();
    EXPECT_NE(t.screen().find("[restored]\n[exit 143]"), std::string::npos) << t.screen();
}

TEST(Term, KeysFromAPipeAreTheKeyStream)
{
    TempDir tmp("term-pipe");
    ASSERT_FALSE(tmp.path.empty());
    fs::copy_file(demo_dir / "demo.adv", tmp.file("demo.adv"));
    fs::copy_file(demo_dir / "messages.inc", tmp.file("messages.inc"));
    RunResult got = run_text(tmp.path, "demo", "ne\nget shovv{BS}el\n");
    EXPECT_EQ(got.status, 0);
    /* Pictures are missing here: the pane is cleared and no line is written. */
    EXPECT_EQ(got.out.find("[picture"), std::string::npos) << got.out;
    EXPECT_NE(got.out.find("Restore a saved game (y/n)? n\nThe jetty\n"), std::string::npos) << got.out;
    EXPECT_NE(got.out.find("What now? get shovv\b \bel\nOK.\n"), std::string::npos) << got.out;
    EXPECT_EQ(got.out.substr(got.out.size() - 11), "What now? \n");
}

/* A world whose texts hold escape sequences, a bell, DEL and the one-byte C1
   introducer: each byte reaches the terminal as the glyph the screen font draws. */
TEST(Term, ControlBytesOfTheWorldShowAsGlyphs)
{
    TempDir tmp("term-controls");
    ASSERT_FALSE(tmp.path.empty());
    write_file(tmp.file("bad.adv"), "[System]\nStartLocation=1\n[Sysmsg]\n#1,What\x9b"
                                    "2J?\n#23,Restore\x1b[2J?\n"
                                    "#26,Again?\n[Locations]\n#0,Dark,,0\nDark.\n#1,Ro\x1bom\x7f,,0\n"
                                    "A room\x1b]52;c;aGk=\x07 here.\n[Verbs]\n#12,look\n");
    RunResult got = run_text(tmp.path, "bad", "nxyz\n");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(stray_controls(got.out), "") << got.out;
    EXPECT_NE(got.out.find("Restore\u2190[2J?n\nRo\u2190om\u2302\nA room\u2190]52;c;aGk=\u2022 here.\n"),
              std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("What\u00a22J?\n"), std::string::npos) << got.out;
}

/* Standard output on a full device or closed: the run fails and says why. */
TEST(Term, LostOutputFailsTheRun)
{
    TempDir tmp("term-lost");
    ASSERT_FALSE(tmp.path.empty());
    fs::copy_file(demo_dir / "demo.adv", tmp.file("demo.adv"));
    fs::copy_file(demo_dir / "messages.inc", tmp.file("messages.inc"));
    const std::string run = "cd " + shell_quote(tmp.path) + " && echo n | timeout 30 "
                            + shell_quote(KQM_TEXT_PATH) + " demo 2>&1 ";
    for (const char *output : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(shell_output(run + output + "; echo \"status $?\""),
                  "kqm-text: the text could not be written to standard output\nstatus 1\n");
    }
    EXPECT_EQ(shell_output(run + ">/dev/null; echo \"status $?\""), "status 0\n");
}

} // namespace
