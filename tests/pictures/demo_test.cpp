/*
** The demo adventure's pictures, drawn by another program than the tests' writer:
** each loads, and shows what libpng shows for it (for a scrambled one, for the
** file kqm-png turns it back into).
*/
#include "fixture.h"

#include "pictures/pictures.h"

#include <dirent.h>

static const unsigned long demo_key = 0x5A3CC3A5;

TEST_F(PictureTest, DemoPicturesMatchLibpng)
{
    std::string pics = std::string(KQM_SOURCE_DIR) + "/examples/demo/pics";
    DIR *d = opendir(pics.c_str());
    if (!d) GTEST_SKIP() << "no demo pictures";
    std::vector<std::string> names;
    while (dirent *e = readdir(d))
        if (std::string(e->d_name).ends_with(".png")) names.push_back(e->d_name);
    closedir(d);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string file = pics + "/" + name;
        Bytes png = read_bytes(file);
        bool grey8 = png.size() > 26 && png[24] == 8 && png[25] == 0;
        Pixels want = libpng_pixels(png, grey8);
        if (want.empty()) {
            /* Scrambled with the default key; another build key cannot read it. */
            if (static_cast<unsigned long>(KQM_SCRAMBLE_KEY) != demo_key) continue;
            std::string plain = path("plain.png");
            ASSERT_EQ(run_tool("kqm-png", {"unscramble", file, plain}), 0);
            want = libpng_pixels(read_bytes(plain), grey8);
            ASSERT_FALSE(want.empty());
        }
        ASSERT_EQ(draw_picture_file(file.c_str()), 0);
        EXPECT_EQ(rows_differing(screen_pixels(), want), 0);
    }
}
