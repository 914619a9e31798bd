// kqm-run's pane log where a world's texts hold control bytes (escape sequences
// that would retitle the window, clear the screen or write the clipboard, a bell,
// DEL, the one-byte C1 introducer): on a terminal each byte shows as the glyph the
// screen font draws for it; to a pipe the log keeps its bytes exactly.  The
// source and the compiled file (-b) alike; `script` stands the terminal up.
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char *const hostile =
    "[System]\nTitle=Bad\x1b]0;owned\x07\nStartLocation=1\n"
    "[Sysmsg]\n#1,What\x9b"
    "2J?\n#10,OK.\n#23,Restore\x1b[2J?\n#26,Again?\n"
    "[Locations]\n#0,Dark,,0\nDark.\n#1,Ro\x1bom\x7f,,0\nA room\x1b]52;c;aGk=\x07 here.\n"
    "[Verbs]\n#12,look\n";

/* What in UTF-8 text a terminal would act on: a control character other than a
   line end (C0, DEL, C1), or a byte that is no part of well-formed UTF-8, each as
   "code@offset". */
std::string controls_in(const std::string &text)
{
    std::string found;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80                ? 1
                   : c >= 0xC2 && c < 0xE0 ? 2
                   : c >= 0xE0 && c < 0xF0 ? 3
                   : c >= 0xF0 && c < 0xF5 ? 4
                                           : 0;
        unsigned long ch = n == 1 ? c : c & (0x7Fu >> n);
        for (size_t k = 1; k < n; k++) {
            unsigned char b = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((b & 0xC0) != 0x80) n = 0;
            ch = ch << 6 | (b & 0x3Fu);
        }
        if (n == 0 || (ch < 0x20 && ch != '\n' && ch != '\r') || (ch >= 0x7F && ch < 0xA0))
            found += std::to_string(n ? ch : c) + "@" + std::to_string(i) + " ";
        i += n ? n : 1;
    }
    return found;
}

std::string without_returns(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

TEST(PaneLog, ControlBytesShowAsGlyphsOnATerminalAndStayInAPipe)
{
    if (!on_path("script")) GTEST_SKIP() << "script (util-linux) is not installed";
    TempDir tmp("pane-log");
    ASSERT_FALSE(tmp.path.empty());
    ASSERT_TRUE(write_file(tmp.file("bad.adv"), hostile));
    ASSERT_TRUE(write_file(tmp.file("keys"), "nxyz\nlook\n"));
    const std::string run = shell_quote(KQM_RUN_PATH);
    ASSERT_EQ(shell_output("cd " + shell_quote(tmp.path) + " && " + run
                           + " --compile bad >/dev/null; echo $?"),
              "0\n");
    for (const char *option : {"", "-b "}) {
        SCOPED_TRACE(option);
        const std::string command = run + " " + option + "bad < keys";
        std::string shown = shell_output("cd " + shell_quote(tmp.path) + " && script -qec "
                                         + shell_quote(command) + " /dev/null");
        EXPECT_EQ(controls_in(shown), "") << shown;
        shown = without_returns(shown);
        EXPECT_NE(shown.find("3|Restore\u2190[2J?n\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("1|Ro\u2190om\u2302\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("2|A room\u2190]52;c;aGk=\u2022 here.\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("3|What\u00a22J?\n"), std::string::npos) << shown;

        std::string piped = shell_output("cd " + shell_quote(tmp.path) + " && " + command);
        EXPECT_NE(piped.find("3|Restore\x1b[2J?n\n1#\n1|Ro\x1bom\x7f\n2#\n"
                             "2|A room\x1b]52;c;aGk=\x07 here.\n3|>xyz\n3|What\x9b"
                             "2J?\n"),
                  std::string::npos)
            << piped;
    }
}

} // namespace
