/*
** The stdio side of the little-endian field helpers.
*/
#include "bytes.h"

int write_i16(int value, FILE *f)
{
    unsigned char b[2];
    put_u16(b, static_cast<uint16_t>(value));
    return fwrite(b, 1, 2, f) == 2 ? 0 : -1;
}

int write_i32(uint32_t value, FILE *f)
{
    unsigned char b[4];
    put_u32(b, value);
    return fwrite(b, 1, 4, f) == 4 ? 0 : -1;
}
