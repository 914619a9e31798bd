/*
** What the picture tests share: a fresh temporary folder with the screen open,
** the pixels the loader left on the screen, and the pixels a picture should show
** worked out from its raw rows or from libpng's decode.
*/
#ifndef KQM_TEST_PICTURES_FIXTURE_H
#define KQM_TEST_PICTURES_FIXTURE_H

#include "png_writer.h"
#include "support/support.h"

#include <gtest/gtest.h>

typedef std::vector<uint32_t> Pixels; /* 384 x 256, 0x00RRGGBB */

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override;
    std::string path(const std::string &name) const { return dir + "/" + name; }
    /* Writes the file and draws it into the pane; the result of draw_picture_file. */
    int load(const Bytes &png, const std::string &name = "p.png");
    TempDir tmp{"pictures"};
    std::string dir;
};

/* The picture area of the screen. */
Pixels screen_pixels(void);
/* What the loader must show for p, row by row from the raw data. */
Pixels expected_pixels(const RawPicture &p);
/* libpng's decode of a file, mapped to the loader's 128 levels for 8-bit grey;
   empty when libpng refuses the file. */
Pixels libpng_pixels(const Bytes &png, int grey8 = 0);
/* Counts the rows of a and b that differ, in [first, last). */
int rows_differing(const Pixels &a, const Pixels &b, int first = 0, int last = 256);
int rows_all_zero(const Pixels &a, int first, int last);

/* Runs one of the authors' tools built beside kqm-run, its messages thrown away;
   its exit status. */
int run_tool(const char *name, const std::vector<std::string> &args);

#endif
