/*
** Fuzz target: the source compiler.  The input is split at the byte 0x1E into up
** to four files, main.adv and inc1.adv to inc3.adv, so includes are exercised; an
** include line may only name files of the scratch folder, so any path separator
** in it becomes '_' before the files are written.
*/
#include "scratch.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstdio>
#include <string>
#include <vector>

static void confine_includes(std::string *text)
{
    size_t at = 0;
    while (at < text->size()) {
        size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        if ((*text)[at] == '@')
            for (size_t i = at; i < end; i++)
                if ((*text)[i] == '/' || (*text)[i] == '\\' || (*text)[i] == ':') (*text)[i] = '_';
        at = end + 1;
    }
}

int fuzz_compiler(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static const char *names[] = {"main.adv", "inc1.adv", "inc2.adv", "inc3.adv"};
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0x1E && parts.size() < 4) parts.emplace_back();
        else parts.back().push_back(static_cast<char>(data[i]));
    }
    for (size_t i = 0; i < 4; i++) {
        if (i < parts.size()) {
            confine_includes(&parts[i]);
            fuzz_write_file(names[i], reinterpret_cast<const uint8_t *>(parts[i].data()),
                            parts[i].size());
        } else {
            remove(names[i]);
        }
    }
    init_world();
    reset_compiler_state();
    FILE *f = fopen("main.adv", "r");
    if (f) {
        read_source(f, "main.adv");
        fclose(f);
        fuzz_touch_world();
    }
    return 0;
}

#ifdef KQM_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_compiler(data, size);
}
#endif
