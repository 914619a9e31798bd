/*
** Fuzz target: kqm-rot, the program itself, on any file: it is scrambled and the
** result unscrambled again, which must give back the file byte for byte; the
** file is also unscrambled as it stands.  The program's own source is built in
** here with its entry renamed.
*/
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define main kqm_rot_main
#include "../tools/kqm-rot.cpp"
#undef main

static std::string whole_file(const char *name)
{
    std::string bytes;
    FILE *f = fopen(name, "rb");
    if (!f) return bytes;
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    fclose(f);
    return bytes;
}

static int rot(const char *mode, const char *in, const char *out)
{
    char program[] = "kqm-rot";
    char *argv[] = {program, const_cast<char *>(mode), const_cast<char *>(in), const_cast<char *>(out),
                    nullptr};
    return kqm_rot_main(4, argv);
}

int fuzz_rot(const uint8_t *data, size_t size)
{
    fuzz_setup();
    fuzz_write_file("rot.adv", data, size);
    remove("rot-scrambled.adv");
    remove("rot-back.adv");
    fuzz_quiet_begin();
    int scrambled = rot("scramble", "rot.adv", "rot-scrambled.adv");
    int back = scrambled == 0 ? rot("unscramble", "rot-scrambled.adv", "rot-back.adv") : 0;
    rot("unscramble", "rot.adv", "rot-plain.adv");
    fuzz_quiet_end();
    if (back != 0) abort();
    if (scrambled == 0
        && whole_file("rot-back.adv") != std::string(reinterpret_cast<const char *>(data), size))
        abort();
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_rot(data, size); }
#endif
