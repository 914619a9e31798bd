// The terminal's bytes as key codes: plain and UTF-8 characters, control keys,
// escape sequences of both kinds, a lone Escape, and sequences cut short.
#include "platform/platform.h"
#include "term_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/* Every key of the bytes, read as a complete input. */
std::vector<int> keys_of(const std::string &bytes)
{
    std::vector<int> keys;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
    int n = static_cast<int>(bytes.size());
    while (n > 0) {
        int used = 0;
        int key = term_key_of(b, n, 1, &used);
        EXPECT_GT(used, 0);
        if (used <= 0) break;
        if (key >= 0) keys.push_back(key);
        b += used;
        n -= used;
    }
    return keys;
}

TEST(TermKeys, BytesAndSequences)
{
    const struct {
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"go n", {'g', 'o', ' ', 'n'}},
        {"\r\n", {KEY_ENTER, KEY_ENTER}},
        {"\x7f\x08", {KEY_BACKSPACE, KEY_BACKSPACE}},
        {"\x14\x1a\t", {KEY_TRANSCRIPT, KEY_UNDO, 9}},
        {"\xc3\xa9\xc2\xa3", {0x82, 0x9c}}, // e acute, pound
        {"\xe2\x82\xac"
         "x\xf0\x9f\x98\x80y",
         {'x', 'y'}}, // no glyph: dropped
        {"\x80"
         "a\xc3"
         "b",
         {'a', 'b'}}, // malformed UTF-8
        {"\x1b[A\x1b[B\x1bOA\x1bOB", {KEY_UP, KEY_DOWN, KEY_UP, KEY_DOWN}},
        {"\x1b[5~\x1b[6~\x1b[24~\x1b[24;2~", {KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_F12, KEY_F12}},
        {"\x1b[1;5A\x1b[3~\x1b[H", {KEY_UP, 339, 327}}, // Ctrl+Up, Delete, Home
        {"\x1b[99~\x1b[Zq\x1b[200~", {'q'}},            // unknown sequences give nothing
        {"\x1b", {KEY_ESCAPE}},
        {"\x1bx", {KEY_ESCAPE, 'x'}}, // Alt+x
        {"\x1b\x1b[A", {KEY_ESCAPE, KEY_UP}},
        {"\x1b[12", {}}, // cut short at the end
        {"\x1bOM", {KEY_ENTER}},
    };
    for (const auto &c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.bytes;
}

TEST(TermKeys, StartsOfLongerKeysWaitForTheRest)
{
    const std::string starts[] = {"\x1b", "\x1b[", "\x1b[2", "\x1bO", "\xc3", "\xe2\x82"};
    for (const auto &s : starts) {
        int used = 0;
        EXPECT_EQ(term_key_of(reinterpret_cast<const unsigned char *>(s.data()),
                              static_cast<int>(s.size()), 0, &used),
                  TERM_NEED_MORE)
            << s;
    }
    /* A run of parameters with no end is no key, rather than a wait for ever. */
    std::string endless = "\x1b[" + std::string(40, '1');
    int used = 0;
    EXPECT_EQ(term_key_of(reinterpret_cast<const unsigned char *>(endless.data()),
                          static_cast<int>(endless.size()), 0, &used),
              TERM_NO_KEY);
    EXPECT_LE(used, static_cast<int>(endless.size()));
}

} // namespace
