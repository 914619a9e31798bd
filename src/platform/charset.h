/*
** The one byte of the accent conversion that differs between the builds: the
** section sign becomes the byte that the platform's own console shows as one.
*/
#ifndef KQM_CHARSET_H
#define KQM_CHARSET_H

#ifdef _WIN32
enum { SECTION_SIGN_BYTE = 0xF5 };
#else
enum { SECTION_SIGN_BYTE = 0x15 };
#endif

#endif
