/*
** Little-endian fixed-width fields, the only way the program's file formats are
** written and read: to and from byte buffers, and the 16- and 32-bit writers on
** stdio files used by screenshots.
*/
#ifndef KQM_BYTES_H
#define KQM_BYTES_H

#include <cstdint>
#include <cstdio>

inline void put_u16(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void put_u32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline int16_t get_i16(const unsigned char *p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

inline uint32_t get_u32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

/* Both return 0, or -1 when the stream reported an error. */
int write_i16(int value, FILE *f);
int write_i32(uint32_t value, FILE *f);

#endif
