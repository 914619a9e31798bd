/*
** The picture file's bytes as the chunk reader (png.cpp) and the image data
** (image.cpp) both read them: taken and skipped in order, big-endian lengths and
** chunk types; and the test hook that denies the decoder its memory.
*/
#include "pictures/decode.h"

int failing_allocation;

void pictures_fail_allocation(int which) { failing_allocation = which; }

uint32_t get_u32_be(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

const unsigned char *source_take(PngDecoder *d, size_t want, size_t *got)
{
    size_t left = d->at < d->size ? d->size - static_cast<size_t>(d->at) : 0;
    const unsigned char *p = d->data + (d->size - left);
    *got = want < left ? want : left;
    if (*got < want) d->ended = 1;
    d->at = d->size - left + *got;
    return p;
}

void source_skip(PngDecoder *d, uint64_t n) { d->at += n; }

int same_type(const unsigned char *type, const char *name)
{
    for (int i = 0; i < 4; i++) {
        int c = type[i];
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        int e = static_cast<unsigned char>(name[i]);
        if (e >= 'a' && e <= 'z') e -= 'a' - 'A';
        if (c != e) return 0;
    }
    return 1;
}
