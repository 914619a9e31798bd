/*
** The pictures the picture benchmark decodes (png_bench.cpp): made here with
** libpng, and read from the demo adventure, each with its image data apart for the
** inflaters alone.
*/
#ifndef KQM_BENCH_PNG_PICTURES_H
#define KQM_BENCH_PNG_PICTURES_H

#include <cstddef>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

struct BenchPicture {
    std::string name;
    std::string kind; /* the row of the table it is counted in */
    Bytes file;
    Bytes image_data; /* the IDAT chunks' data, joined */
    size_t raw_size;  /* the inflated image data */
    int depth;
};

extern std::vector<BenchPicture> pictures;

/* Flat pixel art at 8 and 4 bits a pixel, a noisy photo-like RGB picture, a grey
   gradient, 1- and 2-bit pictures, and every picture of the demo adventure (its
   scrambled ones turned back into plain PNG, which the others can read). */
void make_pictures(void);

#endif
