/*
** The picture pane's decisions: which references reload, where the file is looked
** for, what a missing or switched-off picture leaves, and the pane log's lines.
*/
#include "fixture.h"

#include "console/console.h"
#include "gfx/gfx.h"
#include "pictures/pictures.h"
#include "textstream/panelog/panelog.h"
#include "world/world.h"

#include <cstring>
#include <sys/stat.h>

class ShowTest : public PictureTest {
  protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        ASSERT_EQ(pool_alloc(), 0);
        pool_next = 1;
        init_world();
        world.settings.bg_colour = 1;
        world.settings.fg_colour = 14;
        set_text_colours(0);
        ASSERT_TRUE(tmp.enter());
        mkdir("pics", 0755);
        picture = sample_picture(8, 2);
        write_file("pics/hall.png", write_png(picture));
        write_file("hall.png", write_png(sample_picture(8, 2, 2)));
    }
    void TearDown() override
    {
        pane_log_on = 0;
        free_world();
        pool_free();
    }
    /* The pane as the loader left it: the picture, or the background in a frame. */
    bool shows(const RawPicture &p) { return rows_differing(screen_pixels(), expected_pixels(p)) == 0; }
    bool cleared()
    {
        return gfx_pixel(10, 10) == bg_value && gfx_pixel(383, 255) == bg_value
               && gfx_pixel(0, 0) == fg_value && gfx_pixel(384, 100) == fg_value
               && gfx_pixel(200, 256) == fg_value;
    }
    RawPicture picture;
};

TEST_F(ShowTest, SameReferenceLeavesThePaneAloneEqualTextReloads)
{
    strcpy(world.settings.image_path, "pics");
    TextRef hall = pool_append("hall.png", 0);
    TextRef hall_again = pool_append("hall.png", 0);
    ASSERT_EQ(show_picture(hall), 0);
    EXPECT_TRUE(shows(picture));
    gfx_clear(0x123456);
    EXPECT_EQ(show_picture(hall), 0);
    EXPECT_EQ(gfx_pixel(10, 10), 0x123456u);
    EXPECT_EQ(show_picture(hall_again), 0);
    EXPECT_TRUE(shows(picture));
}

TEST_F(ShowTest, NoPictureClearsThePaneAndTwoNullsCountAsTheSame)
{
    TextRef hall = pool_append("hall.png", 0);
    ASSERT_EQ(show_picture(hall), 0);
    EXPECT_EQ(show_picture(0), -1);
    EXPECT_TRUE(cleared());
    EXPECT_EQ(gfx_pixel(385, 100), 0u); /* nothing outside the pane */
    gfx_clear(0x123456);
    EXPECT_EQ(show_picture(0), 0);
    EXPECT_EQ(gfx_pixel(10, 10), 0x123456u);
}

TEST_F(ShowTest, FileIsLookedForUnderTheImagePath)
{
    TextRef hall = pool_append("hall.png", 0);
    TextRef other = pool_append("x", 0);
    strcpy(world.settings.image_path, "pics");
    ASSERT_EQ(show_picture(hall), 0);
    EXPECT_TRUE(shows(picture));
    show_picture(other);
    world.settings.image_path[0] = 0;
    ASSERT_EQ(show_picture(hall), 0);
    EXPECT_TRUE(shows(sample_picture(8, 2, 2)));
}

TEST_F(ShowTest, FailedOrSwitchedOffPictureIsNotTriedAgainUntilTheReferenceChanges)
{
    strcpy(world.settings.image_path, "pics");
    TextRef missing = pool_append("later.png", 0);
    TextRef hall = pool_append("hall.png", 0);
    EXPECT_EQ(show_picture(missing), -1);
    EXPECT_TRUE(cleared());
    write_file("pics/later.png", write_png(picture));
    EXPECT_EQ(show_picture(missing), 0);
    EXPECT_TRUE(cleared());

    pictures_enabled = 0;
    EXPECT_EQ(show_picture(hall), -1);
    EXPECT_TRUE(cleared());
    pictures_enabled = 1;
    EXPECT_EQ(show_picture(hall), 0);
    EXPECT_TRUE(cleared());
    EXPECT_EQ(show_picture(missing), 0);
    EXPECT_TRUE(shows(picture));
}

/* Switched back on, the picture last asked for is drawn at once, without a word to
   the text stream, which never heard it was gone; with no picture nothing changes. */
TEST_F(ShowTest, PictureAskedForWhileSwitchedOffIsDrawnWhenSwitchedOn)
{
    strcpy(world.settings.image_path, "pics");
    forget_picture();
    show_picture_again();
    EXPECT_EQ(gfx_pixel(10, 10), 0u);
    pictures_enabled = 0;
    EXPECT_EQ(show_picture(pool_append("hall.png", 0)), -1);
    EXPECT_TRUE(cleared());
    pictures_enabled = 1;
    pane_log_on = 1;
    testing::internal::CaptureStdout();
    show_picture_again();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(shows(picture));
    show_picture(0);
    show_picture_again();
    EXPECT_TRUE(cleared());
}

TEST_F(ShowTest, PathLongerThanTheLoaderTakesIsNotShortened)
{
    /* A file that the first 127 characters name: a shortened path would show it. */
    std::string name(130, 'p');
    write_file(name.substr(0, 127), write_png(picture));
    write_file(name, write_png(picture));
    EXPECT_EQ(show_picture(pool_append(name.c_str(), 0)), -1);
    EXPECT_TRUE(cleared());
    EXPECT_EQ(show_picture(pool_append(name.substr(0, 127).c_str(), 0)), 0);
    EXPECT_TRUE(shows(picture));
}

TEST_F(ShowTest, PaneLogTellsShownAndClearedPictures)
{
    strcpy(world.settings.image_path, "pics");
    TextRef hall = pool_append("hall.png", 0);
    pane_log_on = 1;
    testing::internal::CaptureStdout();
    show_picture(hall);
    show_picture(hall);
    show_picture(pool_append("gone.png", 0));
    show_picture(0);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0|pics/hall.png\n0#\n0#\n");
}

/* Pictures shown again come from what was decoded before, and must look exactly as
   decoding them afresh would: after the file changed under the same name, and for
   a palette picture that leaves entries to the pictures before it. */
TEST_F(ShowTest, APictureShownAgainLooksAsIfDecodedAfresh)
{
    RawPicture first = sample_picture(8, 2, 3), second = sample_picture(8, 2, 4);
    ASSERT_EQ(load(write_png(first)), 0);
    ASSERT_EQ(load(write_png(second)), 0);
    EXPECT_TRUE(shows(second));
    ASSERT_EQ(load(write_png(first)), 0);
    EXPECT_TRUE(shows(first));

    /* Two entries of its own out of sixteen: the rest are the last picture's. */
    RawPicture partial = sample_picture(4, 3, 5);
    partial.palette.resize(2 * 3);
    write_file(path("partial.png"), write_png(partial));
    for (unsigned seed : {6u, 7u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        RawPicture before = sample_picture(4, 3, seed);
        for (size_t i = 0; i < before.palette.size(); i++)
            before.palette[i] ^= static_cast<unsigned char>(seed * 29);
        ASSERT_EQ(load(write_png(before), "before.png"), 0);
        ASSERT_EQ(draw_picture_file(path("partial.png").c_str()), 0);
        RawPicture seen = partial;
        seen.palette.insert(seen.palette.end(), before.palette.begin() + 6, before.palette.end());
        EXPECT_TRUE(shows(seen));
    }
}
