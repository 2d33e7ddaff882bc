/*
 * Checks the built-in words and meanings in two ways: entry by entry against an expected table,
 * through a bare controller without a runtime, and by rules of length and letter case on the list
 * itself.
 */
#include <gtest/gtest.h>

#include "game/dictionary.h"
#include "game/globals.h"
#include "tests/game/expected_dictionary.h"

namespace pw {
namespace {

TEST(Dictionary, EveryEntryMatchesTheExpectedTableByteForByte) {
    Globals g;  // the controller builds its lists on construction
    const auto& words = GlobalsProbe::words(g);
    const auto& meanings = GlobalsProbe::meanings(g);
    // These stop the test on a wrong size, since the loop would otherwise read past the end.
    ASSERT_EQ(words.size(), 101u);
    ASSERT_EQ(meanings.size(), 101u);
    for (size_t i = 0; i < 101; ++i) {
        EXPECT_EQ(words[i], expected::kDictionary[i].word) << "word " << i;
        EXPECT_EQ(meanings[i], expected::kDictionary[i].meaning) << "meaning " << i;
    }
    // The doubling mark of number 52 sits after its second letter.
    EXPECT_EQ(meanings[52].substr(4, 2), "\xd9\x91");
}

TEST(Dictionary, WordsAreLowerCaseAndGrowInBlocksOfTen) {
    const auto words = dictionaryWords();
    const size_t lengths[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (size_t i = 0; i < 100; ++i) {
        for (char c : words[i]) EXPECT_TRUE(c >= 'a' && c <= 'z') << "word " << i;
        // Words 30 to 39 have four letters, and so on. Number 68 has six where its block has
        // seven, and the last block is not uniform, so both are left out.
        if (i < 90 && i != 68) {
            EXPECT_EQ(words[i].size(), lengths[i / 10]) << "word " << i;
        }
    }
    EXPECT_EQ(words[68], "delete");
    EXPECT_EQ(words[99].size(), 13u);
    EXPECT_EQ(words[100], "YOU WIN");
}

}  // namespace
}  // namespace pw
