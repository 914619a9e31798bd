// Every input the fuzzers once found trouble with, kept in data/TARGET/, goes
// through the same entry again: under the sanitizers any relapse fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int fuzz_compiler(const uint8_t *data, size_t size);
int fuzz_advfile(const uint8_t *data, size_t size);
int fuzz_savegame(const uint8_t *data, size_t size);
int fuzz_png(const uint8_t *data, size_t size);
int fuzz_keys(const uint8_t *data, size_t size);

namespace {

int replay(const std::string &target, const std::vector<uint8_t> &in)
{
    if (target == "fuzz_compiler") return fuzz_compiler(in.data(), in.size());
    if (target == "fuzz_advfile") return fuzz_advfile(in.data(), in.size());
    if (target == "fuzz_savegame") return fuzz_savegame(in.data(), in.size());
    if (target == "fuzz_png") return fuzz_png(in.data(), in.size());
    return fuzz_keys(in.data(), in.size());
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, KeptInputsRunClean)
{
    std::filesystem::path dir = std::filesystem::path(KQM_TEST_DATA) / GetParam();
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no kept inputs";
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(replay(GetParam(), bytes), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay,
                         ::testing::Values("fuzz_compiler", "fuzz_advfile", "fuzz_savegame",
                                           "fuzz_png", "fuzz_keys"),
                         [](const auto &info) { return info.param; });

}  // namespace
