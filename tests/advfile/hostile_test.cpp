// Compiled files that cannot be trusted: cut short anywhere, with impossible
// sizes or offsets, or with flipped bits.  Each is either read into a sound
// world or refused with the world left empty; nothing is read out of bounds.
#include "helpers.h"

#include "advfile/advfile.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Feeds damaged versions of one valid compiled file to the reader and checks both its result and
// the global world it leaves. SetUp builds the sample world, writes it out and keeps the
// uncompressed bytes in good. The tests alter copies of those bytes and pass them to read_bytes,
// which overwrites the same path, resets the world and loads. Anything needed from the sample
// world itself must therefore be taken before the first read_bytes call.
struct HostileTest : ::testing::Test {
    TempDir dir{"advfile"};
    // Built from dir, so dir has to be declared before it.
    std::string path = dir.file("h.kqm");
    std::string good;

    void SetUp() override
    {
        build_sample_world();
        ASSERT_EQ(write_compiled_file(path.c_str()), 0);
        good = read_gzip(path);
        // read_gzip returns an empty string on failure, which would let the loops over good pass
        // without running once.
        ASSERT_GT(good.size(), 1000u);
    }

    // Stores the bytes as they are unless gzipped is set, so both plain and compressed input can
    // be tried. The reset comes before the load so that nothing left from an earlier one can
    // satisfy the checks.
    int read_bytes(const std::string &bytes, bool gzipped = false)
    {
        if (gzipped)
            write_gzip(path, bytes);
        else
            write_file(path, bytes);
        fresh_world();
        return read_compiled_file(path.c_str());
    }
};

TEST_F(HostileTest, EveryTruncationIsRefused)
{
    // Starts with an empty file and stops one byte short of the whole, which would be valid.
    for (size_t n = 0; n < good.size(); n++) {
        int r = read_bytes(good.substr(0, n));
        ASSERT_LT(r, 0) << "cut at " << n;
        ASSERT_TRUE(world_is_empty()) << "cut at " << n;
    }
    std::string packed = read_file(path);
    for (size_t n = 0; n < packed.size(); n += 7) {
        write_file(path, packed.substr(0, n));
        fresh_world();
        ASSERT_LT(read_compiled_file(path.c_str()), 0) << "compressed, cut at " << n;
        ASSERT_TRUE(world_is_empty());
    }
}

/* Offsets of fields in the sample world's file (see the layout test). */
enum {
    AT_LAST_LOCATION = 6,
    // Location records take 56 bytes, so this is the first field of location 1.
    AT_HALL_NAME = 8 + 56,
    AT_DIRECTIONS = 8 + 3 * 56,
    AT_LAST_SHOW = AT_DIRECTIONS + 40,
    AT_LAST_MESSAGE = AT_LAST_SHOW + 2 + 16,
    AT_SYSMSGS = AT_LAST_MESSAGE + 2,
    AT_LAST_OBJECT = AT_SYSMSGS + 128,
    // Object records take 20 bytes: skip objects 0 and 1, then go 12 bytes into the coin.
    AT_COIN_EXAMINE = AT_LAST_OBJECT + 2 + 40 + 12,
    // The counted tables take one record more than their count. Three verbs occupy 42 bytes: 2 for
    // the count and four records of 10. Two events likewise take three records of 82. Changing the
    // sample world's entries moves the offsets after them.
    AT_VERB_COUNT = AT_LAST_OBJECT + 2 + 60,
    AT_NOUN_COUNT = AT_VERB_COUNT + 42,
    AT_EVENT_COUNT = AT_NOUN_COUNT + 32,
    AT_ACTION_COUNT = AT_EVENT_COUNT + 2 + 3 * 82,
    AT_VAR_COUNT = AT_ACTION_COUNT + 2 + 3 * 82,
    AT_SETTINGS = AT_VAR_COUNT + 32,
    AT_POOL_SIZE = AT_SETTINGS + 60 + 128
};

// Overwrites in place, so the file keeps its length and later offsets stay valid; -2 becomes fe
// ff.
void set_i16(std::string &f, size_t at, int v)
{
    f[at] = static_cast<char>(v & 0xff);
    f[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

void set_u32(std::string &f, size_t at, unsigned v)
{
    for (int i = 0; i < 4; i++) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

TEST_F(HostileTest, ImpossibleSizesAndOffsetsAreRefused)
{
    // The pool size comes after all the tables, so a shift in any of them most likely fails here
    // instead of making the patches hit the wrong fields.
    ASSERT_EQ(u32_at(good, AT_POOL_SIZE), pool_next); /* the offsets above are right */
    // Copied because read_bytes resets pool_next, while the patches still need the sample's size.
    unsigned size = pool_next;
    struct Case {
        const char *what;
        std::function<void(std::string &)> patch;
    } cases[] = {
        {"last location -2", [](std::string &f) { set_i16(f, AT_LAST_LOCATION, -2); }},
        {"last location 32767", [](std::string &f) { set_i16(f, AT_LAST_LOCATION, 32767); }},
        {"last location -32768", [](std::string &f) { set_i16(f, AT_LAST_LOCATION, -32768); }},
        {"last show -5", [](std::string &f) { set_i16(f, AT_LAST_SHOW, -5); }},
        {"last message 32767", [](std::string &f) { set_i16(f, AT_LAST_MESSAGE, 32767); }},
        {"last object -2", [](std::string &f) { set_i16(f, AT_LAST_OBJECT, -2); }},
        {"verb count -1", [](std::string &f) { set_i16(f, AT_VERB_COUNT, -1); }},
        {"noun count -32768", [](std::string &f) { set_i16(f, AT_NOUN_COUNT, -32768); }},
        {"event count 32767", [](std::string &f) { set_i16(f, AT_EVENT_COUNT, 32767); }},
        {"action count -1", [](std::string &f) { set_i16(f, AT_ACTION_COUNT, -1); }},
        {"var count 30000", [](std::string &f) { set_i16(f, AT_VAR_COUNT, 30000); }},
        {"pool size 0", [](std::string &f) { set_u32(f, AT_POOL_SIZE, 0); }},
        {"pool size above the arena", [](std::string &f) { set_u32(f, AT_POOL_SIZE, POOL_SIZE + 1); }},
        {"pool size huge", [](std::string &f) { set_u32(f, AT_POOL_SIZE, 0xffffffffu); }},
        {"pool size beyond the file", [size](std::string &f) { set_u32(f, AT_POOL_SIZE, size + 1); }},
        {"pool not ending in NUL", [](std::string &f) { f.back() = 'x'; }},
        {"name at the pool's end", [size](std::string &f) { set_u32(f, AT_HALL_NAME, size); }},
        {"name far outside", [](std::string &f) { set_u32(f, AT_HALL_NAME, 0x7fffffffu); }},
        {"direction outside", [size](std::string &f) { set_u32(f, AT_DIRECTIONS + 4, size + 9); }},
        {"sysmsg outside", [](std::string &f) { set_u32(f, AT_SYSMSGS, POOL_SIZE); }},
        {"examine outside", [size](std::string &f) { set_u32(f, AT_COIN_EXAMINE, size); }},
        {"prompt without end", [](std::string &f) { f.replace(AT_SETTINGS + 12, 16, 16, 'p'); }},
        {"title without end", [](std::string &f) { f.replace(AT_SETTINGS + 60, 64, 64, 't'); }},
    };
    // Each patch is tried plain and then gzipped, and both forms must give the same refusal code,
    // -3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string f = good;
        c.patch(f);
        EXPECT_EQ(read_bytes(f), -3);
        EXPECT_TRUE(world_is_empty());
        EXPECT_EQ(read_bytes(f, true), -3);
    }
    std::string colours = good; /* colours outside the table are the console's to handle */
    // The colours sit 6 and 8 bytes into the settings.
    set_i16(colours, AT_SETTINGS + 6, 16);
    set_i16(colours, AT_SETTINGS + 8, -1);
    EXPECT_EQ(read_bytes(colours), 0);
    EXPECT_EQ(world.settings.bg_colour, 16);
    EXPECT_EQ(world.settings.fg_colour, -1);
    std::string last_text = good; /* a text ending on the last byte is fine */
    // The pool's bytes run from 0 to size - 1, so this is the highest offset accepted; the case
    // table has size itself refused.
    set_u32(last_text, AT_HALL_NAME, size - 1);
    EXPECT_EQ(read_bytes(last_text), 0);
    EXPECT_STREQ(text_of(world.locations[1].name), "");
}

TEST_F(HostileTest, FlippedBytesGiveSoundWorldOrRefusal)
{
    for (size_t at = 0; at < good.size(); at++) {
        // Flips the lowest bit, the highest bit and then all bits of each byte. In the high byte
        // of a 16-bit number, 0x80 reverses the sign.
        for (int mask : {0x01, 0x80, 0xff}) {
            std::string f = good;
            f[at] = static_cast<char>(f[at] ^ mask);
            int r = read_bytes(f);
            // Acceptance is a proper outcome too: in a text, a flipped low bit merely turns "H"
            // into "I". What matters then is that every reference still ends inside the pool.
            if (r == 0) {
                ASSERT_TRUE(refs_are_sound()) << "byte " << at;
            } else {
                ASSERT_LT(r, 0);
                // These are the values init_world sets, so a refused file must not leave a
                // half-filled world.
                ASSERT_EQ(world.last_location, -1) << "byte " << at;
                ASSERT_EQ(pool_next, 1u);
            }
        }
    }
    std::string packed = read_file(path);
    for (size_t at = 0; at < packed.size(); at++) {
        std::string f = packed;
        f[at] = static_cast<char>(f[at] ^ 0x10);
        write_file(path, f);
        fresh_world();
        // Either outcome is allowed here; only a world that was accepted is examined.
        if (read_compiled_file(path.c_str()) == 0) {
            ASSERT_TRUE(refs_are_sound());
        }
    }
}

} // namespace
