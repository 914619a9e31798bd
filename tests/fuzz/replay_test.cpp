// The fuzz targets' inputs replayed through the same entries, without the fuzzer:
// the seeds each corpus starts from (the repository's sources, pictures and key
// streams, and the inputs kept in data/TARGET/) and every input a fuzzer once found
// trouble with, which is kept in data/TARGET/ too.  Under the sanitizers any
// relapse fails here.  scripts/fuzz.sh seeds the corpora from the same places.
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int fuzz_compiler(const uint8_t *data, size_t size);
int fuzz_advfile(const uint8_t *data, size_t size);
int fuzz_savegame(const uint8_t *data, size_t size);
int fuzz_png(const uint8_t *data, size_t size);
int fuzz_keys(const uint8_t *data, size_t size);
int fuzz_world(const uint8_t *data, size_t size);
int fuzz_check(const uint8_t *data, size_t size);
int fuzz_rot(const uint8_t *data, size_t size);
int fuzz_lsp(const uint8_t *data, size_t size);

namespace {

enum { COMPILER, ADVFILE, SAVEGAME, PNG, KEYS, WORLD, CHECK, ROT, LSP, TARGETS };

struct Target {
    const char *name;
    const char *seed_extension; /* repository files that seed it; null: none */
};

const Target targets[TARGETS] = {
    {"fuzz_compiler", ".adv"}, {"fuzz_advfile", nullptr}, {"fuzz_savegame", nullptr},
    {"fuzz_png", ".png"},      {"fuzz_keys", ".keys"},    {"fuzz_world", ".keys"},
    {"fuzz_check", ".adv"},    {"fuzz_rot", ".adv"},      {"fuzz_lsp", nullptr},
};

int replay(int target, const std::vector<unsigned char> &in)
{
    switch (target) {
    case COMPILER: return fuzz_compiler(in.data(), in.size());
    case ADVFILE: return fuzz_advfile(in.data(), in.size());
    case SAVEGAME: return fuzz_savegame(in.data(), in.size());
    case PNG: return fuzz_png(in.data(), in.size());
    case KEYS: return fuzz_keys(in.data(), in.size());
    case WORLD: return fuzz_world(in.data(), in.size());
    case CHECK: return fuzz_check(in.data(), in.size());
    case ROT: return fuzz_rot(in.data(), in.size());
    default: return fuzz_lsp(in.data(), in.size());
    }
}

/* Every input of a target: its kept inputs, then the repository's seeds. */
std::vector<fs::path> inputs_of(const Target &t)
{
    std::vector<fs::path> found;
    const fs::path source(KQM_SOURCE_DIR);
    const fs::path kept = fs::path(KQM_TEST_DATA) / t.name;
    if (fs::exists(kept))
        for (const auto &e : fs::directory_iterator(kept)) found.push_back(e.path());
    if (!t.seed_extension) return found;
    for (const char *folder : {"tests", "examples"})
        for (const auto &e : fs::recursive_directory_iterator(source / folder))
            if (e.is_regular_file() && e.path().extension() == t.seed_extension)
                found.push_back(e.path());
    return found;
}

class Replay : public ::testing::TestWithParam<int> {};

TEST_P(Replay, SeedsAndKeptInputsRunClean)
{
    const Target &t = targets[GetParam()];
    std::vector<fs::path> inputs = inputs_of(t);
    ASSERT_FALSE(inputs.empty()) << "nothing to replay for " << t.name;
    for (const fs::path &path : inputs) {
        SCOPED_TRACE(path.string());
        std::vector<unsigned char> bytes = read_bytes(path.string());
        EXPECT_EQ(replay(GetParam(), bytes), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::Range(0, static_cast<int>(TARGETS)),
                         [](const auto &info) { return std::string(targets[info.param].name); });

} // namespace
