/*
** The benchmarks' scratch folder.  Some of them write worlds of several megabytes,
** which would otherwise stay in /tmp after every run.
*/
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

static std::string folder;

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

static void remove_folder(void)
{
    if (chdir("/") == 0) nftw(folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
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
