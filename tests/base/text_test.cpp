/*
** The UTF-8 decoder and encoder, and text made safe for a terminal: world text by
** its glyphs, source bytes with control characters and broken sequences escaped.
*/
#include "base/printable.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct DecodeCase {
    const char *bytes;
    int n;
    int result;
    unsigned long ch;
};

TEST(Utf8, DecodesExactlyTheWellFormedSequences)
{
    const DecodeCase cases[] = {
        {"A", 1, 1, 'A'},
        {"\xc3\xa9", 2, 2, 0xE9},
        {"\xe2\x82\xac", 3, 3, 0x20AC},
        {"\xf0\x9f\x98\x80", 4, 4, 0x1F600},
        {"\xf4\x8f\xbf\xbf", 4, 4, 0x10FFFF},
        {"\xef\xbf\xbf", 3, 3, 0xFFFF},
        {"\xc0\x80", 2, -1, 0}, /* over-long forms */
        {"\xc1\xbf", 2, -1, 0},
        {"\xe0\x9f\xbf", 3, -1, 0},
        {"\xf0\x8f\xbf\xbf", 4, -1, 0},
        {"\xed\xa0\x80", 3, -1, 0},     /* a surrogate */
        {"\xf4\x90\x80\x80", 4, -1, 0}, /* past U+10FFFF */
        {"\xf5\x80\x80\x80", 4, -1, 0},
        {"\x80", 1, -1, 0}, /* a stray continuation byte */
        {"\xff", 1, -1, 0},
        {"\xe2\x41", 2, -1, 0}, /* a continuation missing */
        {"\xe2\x82\x41", 3, -2, 0},
        {"\xf0\x9f\x98\x41", 4, -3, 0},
        {"\xe2\x82", 2, 0, 0}, /* whole so far, needs more */
        {"\xf0\x9f", 2, 0, 0},
        {"\xe2\x82\xac", 1, 0, 0},
    };
    for (const DecodeCase &c : cases) {
        unsigned long ch = 0;
        int result = utf8_decode(reinterpret_cast<const unsigned char *>(c.bytes), c.n, &ch);
        EXPECT_EQ(result, c.result) << c.bytes;
        if (c.result > 0) {
            EXPECT_EQ(ch, c.ch) << c.bytes;
        }
    }
}

TEST(Utf8, EncodesEveryLengthAndReadsBack)
{
    const unsigned long characters[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
    const int lengths[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 8; i++) {
        char bytes[4];
        int n = utf8_encode(characters[i], bytes);
        ASSERT_EQ(n, lengths[i]) << characters[i];
        unsigned long back = 0;
        EXPECT_EQ(utf8_decode(reinterpret_cast<unsigned char *>(bytes), n, &back), n);
        EXPECT_EQ(back, characters[i]);
    }
}

/* Whether UTF-8 text holds a control character a terminal would act on. */
bool holds_control(const std::string &s)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
    int len = static_cast<int>(s.size());
    for (int i = 0; i < len;) {
        unsigned long ch;
        int n = utf8_decode(p + i, len - i, &ch);
        if (n <= 0 || ch < 32 || (ch >= 127 && ch <= 0x9F)) return true;
        i += n;
    }
    return false;
}

TEST(Printable, WorldTextShowsEveryByteByItsGlyph)
{
    char all[256];
    for (int i = 0; i < 256; i++) all[i] = static_cast<char>(i);
    char out[4 * 256 + 1];
    int n = printable_world_text(all, 256, out, sizeof out);
    EXPECT_EQ(n, static_cast<int>(strlen(out)));
    EXPECT_FALSE(holds_control(std::string(out, static_cast<size_t>(n))));

    n = printable_world_text("Ma\x8ctre \x1b[2J\x7f", 12, out, sizeof out);
    EXPECT_STREQ(out, "Ma\xc3\xaetre \xe2\x86\x90[2J\xe2\x8c\x82");

    /* A glyph that does not fit whole is left off with the rest. */
    n = printable_world_text("ab\x82z", 4, out, 4);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(n, 2);
}

TEST(Printable, SourceTextEscapesControlsAndBrokenBytes)
{
    const char *cases[][2] = {
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"\x1b]52;c;eA==\x1b\\", "\\x1b]52;c;eA==\\x1b\\"},
        {"a\tb\r\n", "a\\x09b\\x0d\\x0a"},
        {"\x7f", "\\x7f"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"}, /* C1 CSI written as UTF-8 */
        {"\x9b"
         "2J",
         "\\x9b2J"}, /* and as the bare byte */
        {"\xe2\x82", "\\xe2\\x82"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xc3\xa9\xff\xc3\xa9", "\xc3\xa9\\xff\xc3\xa9"},
    };
    for (const auto &c : cases) {
        char out[128];
        int n = printable_source_text(c[0], static_cast<int>(strlen(c[0])), out, sizeof out);
        EXPECT_STREQ(out, c[1]) << c[1];
        EXPECT_EQ(n, static_cast<int>(strlen(c[1])));
    }
    char out[6];
    printable_source_text("ab\x1b", 3, out, sizeof out);
    EXPECT_STREQ(out, "ab"); /* an escape is left off whole */
    printable_source_text("ab\xc3\xa9", 4, out, 4);
    EXPECT_STREQ(out, "ab");
}

} // namespace
