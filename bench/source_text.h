/*
** Writing the generated sources of the compiler and checker benchmarks
** (compile_bench.cpp, check_bench.cpp): text appended printf-style, and the
** distinct words their vocabularies and scripts are made of.
*/
#ifndef KQM_BENCH_SOURCE_TEXT_H
#define KQM_BENCH_SOURCE_TEXT_H

#include <cstdarg>
#include <cstdio>
#include <string>

/* Appends printf-style text to `s`. */
__attribute__((format(printf, 2, 3))) static inline void add(std::string &s, const char *format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    s += buf;
}

/* A distinct word for every number, `first` then the number in base 26 as
   letters: at most 8 characters for every number below 26^7. */
static inline std::string word(char first, int n)
{
    std::string w(1, first);
    do {
        w += static_cast<char>('a' + n % 26);
        n /= 26;
    } while (n);
    return w;
}

#endif
