// The bytes of a written compiled file, decoded here independently of the reader:
// every table at its place, the spare records, the padding, the settings and the
// pool, and nothing after it.
#include "helpers.h"

#include "advfile/advfile.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes the current world to a file, unpacks it and hands the plain bytes to the tests, which
// walk them with a running offset. Expected text references come from the live world, so it must
// stay unchanged between the write and the checks.
struct LayoutTest : ::testing::Test {
    TempDir dir{"advfile"};
    std::string written()
    {
        std::string path = dir.file("w.kqm");
        // ASSERT macros need a function that returns void, so these checks only record a failure,
        // and the bytes are still read and returned.
        EXPECT_EQ(write_compiled_file(path.c_str()), 0);
        std::string raw = read_file(path);
        EXPECT_GE(raw.size(), 2u);
        EXPECT_EQ(raw.substr(0, 2), "\x1f\x8b"); /* a gzip stream */
        return read_gzip(path);
    }
};

TEST_F(LayoutTest, SampleWorldFieldByField)
{
    build_sample_world();
    std::string f = written();
    ASSERT_EQ(f.substr(0, 6), "KQBv23");
    size_t at = 6;
    // The number is the last index, not a count: 2 means three records of 56 bytes, so the table
    // ends at 8 + 168 = 176.
    ASSERT_EQ(i16_at(f, at), 2);
    at += 2;
    size_t hall = at + 56;
    EXPECT_EQ(u32_at(f, hall), world.locations[1].name);
    EXPECT_EQ(u32_at(f, hall + 4), world.locations[1].picture);
    EXPECT_EQ(i16_at(f, hall + 8), 1);
    EXPECT_EQ(i16_at(f, hall + 10), 2);
    // -300 does not fit in one byte, so it checks the width and sign of the number as well as its
    // place, right before the run that starts at 30.
    EXPECT_EQ(i16_at(f, hall + 28), -300);
    EXPECT_EQ(i16_at(f, hall + 30), UNCHANGED);
    EXPECT_EQ(i16_at(f, hall + 50), 1);
    EXPECT_EQ(u32_at(f, hall + 52), world.locations[1].description);
    at += 3 * 56;
    EXPECT_EQ(u32_at(f, at), world.directions[0]);
    EXPECT_EQ(u32_at(f, at + 36), world.directions[9]);
    at += 40;
    EXPECT_EQ(i16_at(f, at), 1);
    EXPECT_EQ(u32_at(f, at + 2 + 8), world.shows[1].text);
    EXPECT_EQ(u32_at(f, at + 2 + 12), world.shows[1].picture);
    at += 2 + 2 * 8;
    EXPECT_EQ(f.substr(at, 2), "\xff\xff"); /* no messages, no records */
    at += 2;
    EXPECT_EQ(u32_at(f, at + 4), world.sysmsgs[1]);
    EXPECT_EQ(u32_at(f, at + 124), world.sysmsgs[31]);
    at += 128;
    EXPECT_EQ(i16_at(f, at), 2);
    size_t coin = at + 2 + 2 * 20;
    EXPECT_EQ(u32_at(f, coin), world.objects[2].name);
    EXPECT_EQ(i16_at(f, coin + 4), CARRIED);
    EXPECT_EQ(i16_at(f, coin + 8), 2);
    EXPECT_EQ(u32_at(f, coin + 12), 0u); /* no examine text */
    EXPECT_EQ(i16_at(f, coin + 16), UNCHANGED);
    // These two zero bytes bring the four-byte reference to offset 12; the pair at 18 fills the
    // record up to 20.
    EXPECT_EQ(f.substr(coin + 10, 2), std::string(2, '\0'));
    EXPECT_EQ(f.substr(coin + 18, 2), std::string(2, '\0'));
    at += 2 + 3 * 20;
    EXPECT_EQ(i16_at(f, at), 3); /* 3 verbs, 4 records, the spare zero */
    EXPECT_EQ(f.substr(at + 2 + 10, 8), std::string("get\0\0\0\0\0", 8));
    EXPECT_EQ(i16_at(f, at + 2 + 10 + 8), 4);
    EXPECT_EQ(f.substr(at + 2 + 30, 10), std::string(10, '\0'));
    at += 2 + 4 * 10;
    EXPECT_EQ(i16_at(f, at), 2);
    // The cut name fills all eight bytes without a terminator, and the value 2 follows at once,
    // low byte first.
    EXPECT_EQ(f.substr(at + 2 + 10, 10), std::string("everythi\x02\x00", 10));
    at += 2 + 3 * 10;
    EXPECT_EQ(i16_at(f, at), 2); /* events */
    size_t ev = at + 2;
    EXPECT_EQ(f[ev], KIND_IF);
    EXPECT_EQ(f[ev + 1], COND_AT);
    // The cast keeps the comparison right whether plain char is signed or not.
    EXPECT_EQ(static_cast<signed char>(f[ev + 2]), -COND_CARRIED);
    EXPECT_EQ(f[ev + 3], ' ');
    EXPECT_EQ(f[ev + 17], '\0');
    EXPECT_EQ(i16_at(f, ev + 18), 1);
    EXPECT_EQ(i16_at(f, ev + 20), 2);
    // A line takes 1 + 17 + 32 + 32 = 82 bytes, with the two argument runs at 18 and 50, so slot 1
    // of the second run is at 50 + 2.
    EXPECT_EQ(i16_at(f, ev + 82 + 52), -5); /* second line, slot 1 arg2 */
    EXPECT_EQ(f.substr(ev + 2 * 82, 82), std::string(82, '\0'));
    at += 2 + 3 * 82;
    EXPECT_EQ(i16_at(f, at), 2); /* actions */
    EXPECT_EQ(f[at + 2], KIND_FBEGIN);
    at += 2 + 3 * 82;
    EXPECT_EQ(i16_at(f, at), 2); /* vars with the placeholder */
    EXPECT_EQ(f.substr(at + 2, 8), "^foobar^");
    EXPECT_EQ(f.substr(at + 12, 5), "score");
    at += 2 + 3 * 10;
    EXPECT_EQ(i16_at(f, at), 2);
    EXPECT_EQ(i16_at(f, at + 2), 3);
    EXPECT_EQ(i16_at(f, at + 4), 0);
    EXPECT_EQ(i16_at(f, at + 6), 1);
    EXPECT_EQ(i16_at(f, at + 8), 14);
    EXPECT_EQ(f.substr(at + 10, 2), "sx");
    EXPECT_EQ(f.substr(at + 12, 16), std::string("What now?\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(f.substr(at + 28, 6), std::string("pics/\0", 6));
    EXPECT_EQ(f.substr(at + 60, 9), std::string("The Test\0", 9));
    EXPECT_EQ(f.substr(at + 124, 14), std::string("Score %score%\0", 14));
    at += 60 + 128;
    ASSERT_EQ(u32_at(f, at), pool_next);
    at += 4;
    ASSERT_EQ(f.size(), at + pool_next);
    EXPECT_EQ(f.substr(at), std::string(pool, pool_next));
    // A text reference is an offset into the pool, so adding it to the pool's start finds the
    // text.
    EXPECT_EQ(f.substr(at + world.locations[1].description, 21), "A big hall. Very big.");
}

TEST_F(LayoutTest, EmptyWorldHasSizesOnly)
{
    fresh_world();
    std::string f = written();
    /* magic, last_location, directions, last_show, last_message, sysmsgs,
       last_object, five counts, settings, titles, pool size, pool byte 0 */
    ASSERT_EQ(f.size(), 6u + 2 + 40 + 2 + 2 + 128 + 2 + 5 * 2 + 60 + 128 + 4 + 1);
    // Here -1 means no records, since 0 would be the index of a first one.
    EXPECT_EQ(i16_at(f, 6), -1);
    EXPECT_EQ(i16_at(f, 48), -1);
    EXPECT_EQ(i16_at(f, 50), -1);
    EXPECT_EQ(i16_at(f, 180), -1);
    // A count of 0 drops the spare record too, so the five counts stand side by side from 182 to
    // 191.
    for (int i = 0; i < 5; i++) EXPECT_EQ(i16_at(f, 182 + 2 * i), 0);
    EXPECT_EQ(u32_at(f, f.size() - 5), 1u);
    EXPECT_EQ(f.back(), '\0');
}

} // namespace
