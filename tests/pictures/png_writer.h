/*
** A small PNG writer for the picture tests: any chunk sequence, any filter per
** row, image data split as a test needs, scrambled or not.
*/
#ifndef KQM_TEST_PNG_WRITER_H
#define KQM_TEST_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

/* Raw picture data before filtering: rows of row_bytes(...) bytes each. */
struct RawPicture {
    int width = 384, height = 256, depth = 8, colour_type = 3;
    Bytes palette; /* PLTE data, 3 bytes an entry */
    std::vector<Bytes> rows;
};

int row_bytes(int width, int depth, int colour_type);
/* A picture whose rows hold varied, partly repeating bytes, with a palette covering
   every index for colour type 3. */
RawPicture sample_picture(int depth, int colour_type, unsigned seed = 1);

/* Filter bytes of each row: filters[y % filters.size()]. Types above 4 are stored
   with the row unchanged. */
Bytes filter_rows(const RawPicture &p, const std::vector<int> &filters);
/* The zlib stream of data; flush_at (when not 0) ends the first flush_at bytes with
   a full flush so they decode on their own. */
Bytes deflate_bytes(const Bytes &data, size_t flush_at = 0);

Bytes be32(uint32_t v);
Bytes ihdr_data(uint32_t width, uint32_t height, int depth, int colour_type, int interlace = 0);
/* Appends one chunk; crc_ok false stores a wrong CRC. */
void add_chunk(Bytes &png, const std::string &type, const Bytes &data, bool crc_ok = true);
Bytes signature(void);

struct WriteOptions {
    std::vector<int> filters = {0, 1, 2, 3, 4};
    size_t idat_size = 0;    /* 0: one IDAT chunk */
    bool lower_case = false; /* chunk names in lower case */
    bool crc_ok = true;
    bool scrambled = false; /* marker before the first IDAT, data XORed */
};
/* A whole file: signature, IHDR, PLTE for colour type 3, IDATs, IEND. */
Bytes write_png(const RawPicture &p, const WriteOptions &o = WriteOptions());
/* The IDAT chunks of compressed data z, split at o.idat_size. */
void add_image_chunks(Bytes &png, const Bytes &z, const WriteOptions &o);

#endif
