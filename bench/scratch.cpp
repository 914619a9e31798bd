/*
** The benchmarks' scratch folder.  Some of them write worlds of several megabytes,
** which would otherwise stay in /tmp after every run.
*/
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

static std::string folder;

static void remove_folder(void)
{
    std::error_code ec;
    if (chdir("/") == 0) std::filesystem::remove_all(folder, ec);
}

std::string bench_folder(const char *tag)
{
    if (folder.empty()) {
        std::string pattern = std::string("/tmp/kqm-") + tag + "-XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        folder = pattern;
        atexit(remove_folder);
    }
    return folder + "/";
}
