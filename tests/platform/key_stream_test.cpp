// The headless backend's key stream: plain bytes, line ends, every brace form,
// braces that name nothing, and the end of the stream; its virtual clock.
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyStream : ::testing::Test {
    void SetUp() override { headless_exit_at_end(0); }
    void TearDown() override
    {
        headless_set_keys("");
        headless_exit_at_end(1);
    }
};

std::vector<int> keys_of(const char *stream)
{
    headless_set_keys(stream);
    std::vector<int> keys;
    for (int k; (k = plat_read_key()) >= 0 && keys.size() < 100;) keys.push_back(k);
    return keys;
}

std::vector<int> bytes(const std::string &s) { return std::vector<int>(s.begin(), s.end()); }

TEST_F(KeyStream, BytesLineEndsAndBraceForms)
{
    const struct {
        const char *stream;
        std::vector<int> keys;
    } cases[] = {
        {"go n", bytes("go n")},
        {"a\nb\r\nc\rd\r\r\n", {'a', 13, 'b', 13, 'c', 13, 'd', 13, 13}},
        {"\n\r", {13, 13}},
        {"{Enter}{Esc}{BS}{Up}{Down}{F12}{PrtSc}", {13, 27, 8, 328, 336, 390, 370}},
        {"{PgUp}{PgDn}{Undo}{Transcript}{pgup}", {329, 337, 400, 401, '{', 'p', 'g', 'u', 'p', '}'}},
        {"{65}{0}{00127}{65535}", {65, 0, 127, 65535}},
        {"{{}x{{}", {'{', 'x', '{'}},
        {"\xe9\x7f", {0xe9, 0x7f}},
    };
    for (const auto &c : cases) EXPECT_EQ(keys_of(c.stream), c.keys) << c.stream;
}

TEST_F(KeyStream, BraceThatIsNoFormIsTheBraceKey)
{
    /* What follows such a brace is read again as keys, forms included. */
    const struct {
        const char *stream;
        std::vector<int> keys;
    } cases[] = {
        {"{enter}", bytes("{enter}")},
        {"{}", bytes("{}")},
        {"{12a}", bytes("{12a}")},
        {"{123456}", bytes("{123456}")},
        {"{65536}", bytes("{65536}")},
        {"{-1}", bytes("{-1}")},
        {"{Up", bytes("{Up")},
        {"{", bytes("{")},
        {"{Esc\n", {'{', 'E', 's', 'c', 13}},
        {"{{Up}", {'{', 328}},
        {"{ {Up}}", {'{', ' ', 328, '}'}},
        {"{aaaaaaaaaaaaaaaaaaaaaaaa}", bytes("{aaaaaaaaaaaaaaaaaaaaaaaa}")},
    };
    for (const auto &c : cases) EXPECT_EQ(keys_of(c.stream), c.keys) << c.stream;
    /* A run of braces: each is a key, and the last two with the closing one are "{{}". */
    std::string braces = std::string(40, '{') + "}";
    EXPECT_EQ(keys_of(braces.c_str()), std::vector<int>(39, '{'));
}

TEST_F(KeyStream, EndOfStreamStaysEnded)
{
    headless_set_keys("k");
    EXPECT_EQ(plat_read_key(), 'k');
    EXPECT_EQ(plat_read_key(), -1);
    EXPECT_EQ(plat_read_key(), -1);
    EXPECT_EQ(plat_wait_char(), -1);
}

TEST_F(KeyStream, WaitCharTakesFromTheSameStream)
{
    headless_set_keys("y\n{Up}");
    EXPECT_EQ(plat_wait_char(), 'y');
    EXPECT_EQ(plat_read_key(), 13);
    EXPECT_EQ(plat_read_key(), 328);
}

TEST(KeyStreamDeathTest, EndOfStreamEndsTheRunWithStatusZero)
{
    headless_exit_at_end(1);
    headless_set_keys("");
    EXPECT_EXIT(plat_read_key(), ::testing::ExitedWithCode(0), "");
}

TEST(HeadlessClock, PausesEndAtOnceButCountAsTime)
{
    long long start = plat_clock_ms();
    plat_sleep_ms(500);
    plat_sleep_ms(-300);
    plat_sleep_ms(0);
    EXPECT_EQ(plat_clock_ms() - start, 500);
    headless_set_keys("x");
    EXPECT_EQ(plat_wait_key_ms(100), 0); /* a timed pause never consumes a key */
    EXPECT_EQ(plat_read_key(), 'x');
    headless_set_keys("");
}

} // namespace
