// "Did you mean": once a set has been asked often enough it answers from an index
// of its words' deletion strings; the answers must be those of trying every word.
#include "check/check.h"
#include "check/suggest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Fills the noun list with random words and sends random queries through two routes: a scan put
// together here from suggest_start, suggest_table, suggest_keywords and suggest_result, and the
// single call suggest_from. Both must give the same answer for each query, or both none. The
// compiled source has to stay loaded during the loop, because the scan reads the rows of world, so
// check_unload comes last.
std::string random_word(std::mt19937 &rng, int shortest, int longest)
{
    static const char letters[] = "abcdeEFGhij'";
    int n = std::uniform_int_distribution<int>(shortest, longest)(rng);
    std::string w;
    for (int i = 0; i < n; i++) w += letters[std::uniform_int_distribution<int>(0, 11)(rng)];
    return w;
}

TEST(Suggest, IndexedAnswersAreThoseOfTryingEveryWord)
{
    std::mt19937 rng(7);
    std::string source = "[Locations]\n#0,Dark,,0\n#1,Hall,,0\n[Vars]\nscore,turns,lamp\n[Nouns]\n";
    for (int i = 1; i <= 3000; i++) {
        char header[32];
        snprintf(header, sizeof header, "#%d,", i);
        source += header;
        source += random_word(rng, 1, 10);
        source += '\n';
    }
    ASSERT_EQ(check_run_text("s.adv", source.data(), source.size()), 0);
    int answered = 0;
    for (int q = 0; q < 3000; q++) {
        std::string word = random_word(rng, 1, 9);
        for (int set : {SUGGEST_NOUNS, SUGGEST_CONDITION_WORDS}) {
            Suggestion s;
            suggest_start(&s, word.c_str());
            if (set == SUGGEST_NOUNS) {
                suggest_table(&s, world.nouns.rows, world.nouns.count);
            } else {
                suggest_keywords(&s, 1);
                suggest_table(&s, world.vars.rows, world.vars.count);
            }
            const char *expected = suggest_result(&s);
            const char *got = suggest_from(set, word.c_str());
            // Null becomes "-" because a std::string can't be built from it; random_word's letters
            // hold no hyphen, so no noun looks the same.
            ASSERT_EQ(expected ? std::string(expected) : "-", got ? std::string(got) : "-") << word;
            answered += got != nullptr;
        }
    }
    // Two routes that never answered would agree as well, so over 1000 of the 6000 queries must
    // get a word.
    EXPECT_GT(answered, 1000);
    check_unload();
}

} // namespace
