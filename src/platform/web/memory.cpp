/*
** The C library's block moves for the browser build, each as the one WebAssembly
** instruction that does it (memory.copy, memory.fill), which the browser runs at
** native speed from the first call.
**
** The C library's own versions are loops, or for blocks of 512 bytes and more a
** call out to the page's script, and at start-up they run as the browser's quick
** first translation of the code, before it has been optimised.  Defined here,
** these are the ones the linker takes for the whole program, the C library's
** (calloc, stdio, zlib's window) included.
**
** Built with bulk memory on, the compiler turns each builtin below into that
** instruction and never into a call, so none of them calls itself.
*/
#include <cstddef>

extern "C" {

void *memcpy(void *to, const void *from, size_t n) { return __builtin_memcpy(to, from, n); }

void *memmove(void *to, const void *from, size_t n) { return __builtin_memmove(to, from, n); }

void *memset(void *to, int value, size_t n) { return __builtin_memset(to, value, n); }
}
