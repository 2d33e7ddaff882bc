#pragma once
// The game's content: the English words and their Arabic meanings, paired by index.
// A word's index is its word number and its level number.
#include <string>
#include <vector>

namespace pw {

// Entries 0 to 100 in order; 100 is the closing marker, never played.
std::vector<std::string> dictionaryWords();
std::vector<std::string> dictionaryMeanings();

}  // namespace pw
