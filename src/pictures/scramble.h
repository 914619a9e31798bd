/*
** The picture scrambling key and the combining step the loader and the authors'
** picture tool share, so a picture prepared by one is read back by the other.
*/
#ifndef KQM_PICTURES_SCRAMBLE_H
#define KQM_PICTURES_SCRAMBLE_H

#include <cstddef>

/* The marker chunk's type and its data. */
#define SCRAMBLE_CHUNK "SrMB"
#define SCRAMBLE_MARK "kqm?"

/* The build's key: its highest byte is key byte 0. */
inline unsigned char scramble_key_byte(int i)
{
    return static_cast<unsigned char>(static_cast<unsigned long>(KQM_SCRAMBLE_KEY)
                                      >> (8 * (3 - (i & 3))));
}

/* XORs len bytes that stand at byte position pos of an image chunk's data with the
   key byte of that position; applying it twice gives the bytes back. */
inline void scramble_bytes(unsigned char *data, size_t len, size_t pos)
{
    for (size_t i = 0; i < len; i++) data[i] ^= scramble_key_byte(static_cast<int>((pos + i) & 3));
}

#endif
