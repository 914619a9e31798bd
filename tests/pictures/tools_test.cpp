/*
** The authors' tools: kqm-png's scrambled pictures load as their originals did and
** are refused by standard readers, kqm-rot's sources compile as their originals
** did, and both tools give back the file they were given.
*/
#include "fixture.h"

#include "advfile/advfile.h"
#include "compiler/compiler.h"
#include "pictures/pictures.h"
#include "world/world.h"

#include <string>

/* Whether every chunk of a PNG file has the CRC its type and data call for. */
static bool crcs_correct(const Bytes &png)
{
    Bytes copy;
    // The walk starts behind the eight signature bytes, so a file shorter than that fails the
    // final comparison.
    size_t at = 8;
    // Twelve bytes are the smallest chunk: four of length, four of name and four of CRC around no
    // data.
    while (at + 12 <= png.size()) {
        uint32_t size =
            (uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (at + 12 + size > png.size()) return false;
        Bytes data(png.begin() + at + 8, png.begin() + at + 8 + size);
        // The chunk is built afresh from its name and data by the tests' own writer, then compared
        // whole, so a wrong CRC shows as a difference in the last four bytes.
        Bytes one;
        add_chunk(one, std::string(png.begin() + at + 4, png.begin() + at + 8), data);
        if (!std::equal(one.begin(), one.end(), png.begin() + at)) return false;
        at += 12 + size;
    }
    // One to eleven bytes left over after the last whole chunk also count as a fault.
    return at == png.size();
}

TEST_F(PictureTest, ScrambledPictureLoadsAsTheOriginalAndReadersRefuseIt)
{
    for (int colour_type : {2, 3}) {
        SCOPED_TRACE(colour_type);
        RawPicture p = sample_picture(8, colour_type);
        WriteOptions o;
        o.idat_size = 3000;
        // Only the palette picture gets lower-case names, so the true-colour one covers the usual
        // spelling.
        o.lower_case = colour_type == 3; /* chunk names as the loader takes them */
        Bytes original = write_png(p, o);
        write_file(path("in.png"), original);
        ASSERT_EQ(run_tool("kqm-png", {"scramble", path("in.png"), path("s.png")}), 0);
        Bytes scrambled = read_bytes(path("s.png"));
        EXPECT_TRUE(crcs_correct(scrambled));
        // The CRCs were found correct just above, so a bad checksum cannot be what makes the
        // reader give no pixels.
        EXPECT_TRUE(libpng_pixels(scrambled).empty());
        ASSERT_EQ(draw_picture_file(path("s.png").c_str()), 0);
        EXPECT_EQ(rows_differing(screen_pixels(), expected_pixels(p)), 0);

        ASSERT_EQ(run_tool("kqm-png", {"unscramble", path("s.png"), path("u.png")}), 0);
        // Equality is byte for byte: the split into IDAT chunks and the case of the names must
        // survive the round trip too.
        EXPECT_TRUE(read_bytes(path("u.png")) == original);
    }
}

TEST_F(PictureTest, PictureToolRefusesWhatItCannotConvert)
{
    write_file(path("plain.png"), write_png(sample_picture(8, 3)));
    write_file(path("text.png"), Bytes{'h', 'e', 'l', 'l', 'o'});
    Bytes cut = write_png(sample_picture(8, 3));
    // Twenty bytes take away the 12-byte IEND chunk and the last 8 of the IDAT before it, its CRC
    // and four bytes of data, so the file ends inside a chunk.
    cut.resize(cut.size() - 20);
    write_file(path("cut.png"), cut);
    ASSERT_EQ(run_tool("kqm-png", {"scramble", path("plain.png"), path("s.png")}), 0);
    const std::vector<std::string> cases[] = {
        {"unscramble", path("plain.png"), path("out.png")},
        {"scramble", path("s.png"), path("out.png")},
        {"scramble", path("text.png"), path("out.png")},
        {"scramble", path("cut.png"), path("out.png")},
        {"scramble", path("absent.png"), path("out.png")},
        {"mix", path("plain.png"), path("out.png")},
    };
    for (const std::vector<std::string> &c : cases) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        EXPECT_NE(run_tool("kqm-png", c), 0);
        // The cases share one output path, so a refusal that still wrote data there fails the
        // test.
        EXPECT_TRUE(read_bytes(path("out.png")).empty());
    }
}

TEST_F(PictureTest, SourceToolRotatesBehindTheMarkerLineAndBack)
{
    // Letters rotate by 13 places, as System to Flfgrz; the bytes above 127, digits, braces and
    // line ends must stay, and the last line has no line end.
    const std::string source = "[System]\r\nTitle=Zebra Hall | a note\r\n\xE8t\xE9 42 {~}\r\nlast";
    write_file(path("a.adv"), Bytes(source.begin(), source.end()));
    ASSERT_EQ(run_tool("kqm-rot", {"scramble", path("a.adv"), path("s.adv")}), 0);
    Bytes s = read_bytes(path("s.adv"));
    // The literal is split because a hex escape takes in every hex digit after it, and the c of
    // crypt is one.
    const std::string want = "\x15"
                             "crypt"
                             "\x15\r\n[Flfgrz]\r\nGvgyr=Mroen Unyy | n abgr\r\n\xE8g\xE9 42 {~}\r\nynfg";
    EXPECT_EQ(std::string(s.begin(), s.end()), want);

    // Input and output are the same file here, so the tool must be done reading before it
    // overwrites.
    ASSERT_EQ(run_tool("kqm-rot", {"unscramble", path("s.adv"), path("s.adv")}), 0);
    Bytes back = read_bytes(path("s.adv"));
    EXPECT_EQ(std::string(back.begin(), back.end()), source);

    /* Scrambling twice or unscrambling a plain source would change its meaning. */
    write_file(path("m.adv"), Bytes(want.begin(), want.end()));
    EXPECT_NE(run_tool("kqm-rot", {"scramble", path("m.adv"), path("x.adv")}), 0);
    EXPECT_NE(run_tool("kqm-rot", {"unscramble", path("a.adv"), path("x.adv")}), 0);
    EXPECT_TRUE(read_bytes(path("x.adv")).empty());
}

/* Compiles a source in a fresh world and writes it as a compiled file. */
static int compile_to(const std::string &source, const std::string &compiled)
{
    // The world, pool and compiler state are global; anything left from an earlier compile could
    // alter the second file and spoil the byte comparison.
    free_world();
    pool_free();
    if (pool_alloc() != 0) return -1;
    pool_next = 1;
    init_world();
    reset_compiler_state();
    FILE *f = fopen(source.c_str(), "r");
    if (!f) return -1;
    int result = read_source(f, source.c_str());
    fclose(f);
    if (result != 0) return result;
    return write_compiled_file(compiled.c_str());
}

TEST_F(PictureTest, ScrambledSourceCompilesToTheSameAdventure)
{
    const std::string source = std::string(KQM_SOURCE_DIR) + "/examples/first/first.adv";
    ASSERT_EQ(run_tool("kqm-rot", {"scramble", source, path("s.adv")}), 0);
    ASSERT_EQ(compile_to(source, path("plain.kqm")), 0);
    ASSERT_EQ(compile_to(path("s.adv"), path("s.kqm")), 0);
    Bytes plain = read_bytes(path("plain.kqm"));
    // Without this, two empty results would count as equal.
    EXPECT_FALSE(plain.empty());
    EXPECT_TRUE(plain == read_bytes(path("s.kqm")));
    free_world();
    pool_free();
}
