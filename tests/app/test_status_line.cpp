/*
 * Checks how one progress line is fitted to a terminal's width. The first test measures text in
 * terminal columns, the second compares whole lines for chosen widths and states, and the third
 * tries widths from negative to very wide. That last test leans on the first, since it measures
 * its lines with textColumns, and it uses a small UTF-8 checker to show that no character was
 * split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_line.h"

using namespace pw;

namespace {

StatusInfo apple() {
    StatusInfo s;
    s.word = 13;
    s.english = "apple";
    s.arabic = "تفاحة";
    s.won = 12;
    s.target = 20;
    s.hearts = 2;
    s.points = 130;
    s.gameSeconds = 83.4;
    s.speed = 52.3;
    return s;
}

// The lead byte gives the sequence length, and each byte after it must look like 10xxxxxx. A stray
// continuation byte gives n = 0 and fails, as does a sequence running past the end. An empty
// string passes.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

TEST(StatusLine, ColumnsOfEnglishAndArabic) {
    EXPECT_EQ(textColumns(""), 0);
    EXPECT_EQ(textColumns("apple"), 5);
    EXPECT_EQ(textColumns("تفاحة"), 5);
    EXPECT_EQ(textColumns("كَتَبَ"), 3);  // the vowel marks sit on their letters
    EXPECT_EQ(textColumns("\xd8"), 1);    // a cut character still takes its place
}

TEST(StatusLine, FormsForEachWidthAndState) {
    struct Case {
        const char* label;
        StatusInfo info;
        int columns;
        std::string expected;
    };
    StatusInfo noTarget = apple();
    noTarget.target = 0;
    // The expected bar has 6 of 14 cells filled, which fits the 49 words before this one: 49 * 14
    // / 99 = 6.9, rounded down. Counting word 50 itself would give 7.
    noTarget.word = 50;
    StatusInfo allWon = noTarget;
    allWon.allWon = true;
    StatusInfo waiting;
    waiting.gameSeconds = 3725;  // past an hour; no speed known yet
    const std::vector<Case> cases = {
        {"wide", apple(), 120,
         "[########------] won 12/20 | word 13/99 \"apple\" تفاحة | 130 points | hearts 2 | game 1:23 52x"},
        {"eighty columns take the brief forms", apple(), 80,
         "[###--] 12/20 won | 13 apple تفاحة | 130 pts | hearts 2 | 1:23 52x"},
        {"no target: the way through the words", noTarget, 120,
         "[######--------] won 12 | word 50/99 \"apple\" تفاحة | 130 points | hearts 2 | game 1:23 52x"},
        {"all words won", allWon, 120, "[##############] won 12 | all words won | 130 points | hearts 2 | game 1:23 52x"},
        {"before the first start", waiting, 120,
         "[--------------] won 0 | waiting for the start | 0 points | hearts 3 | game 1:02:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(formatStatus(c.info, c.columns), c.expected);
    }
}

// A line as wide as the terminal would wrap, and a carriage return could not take it back.
TEST(StatusLine, NeverReachesTheLastColumnAndCutsWholeCharacters) {
    StatusInfo marked = apple();
    marked.arabic = "كَتَبَ كِتَابًا";
    for (const StatusInfo& info : {apple(), marked}) {
        for (int columns : {-5, 0, 1, 2, 10, 20, 24, 25, 26, 27, 30, 40, 79, 80, 200}) {
            SCOPED_TRACE(columns);
            const std::string line = formatStatus(info, columns);
            // Widths of 2 and below, negative ones too, share a limit of one column. Above that,
            // one column must stay free.
            EXPECT_LE(textColumns(line), std::max(1, columns - 1)) << line;
            EXPECT_TRUE(validUtf8(line)) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
    }
    // The brief form is cut here: its first 29 columns end with the space after "apple", just
    // before the Arabic word.
    const std::string cut = formatStatus(apple(), 30);
    EXPECT_EQ(textColumns(cut), 29);
    EXPECT_EQ(std::string("[###--] 12/20 won | 13 apple تفاحة").rfind(cut, 0), 0u) << cut;
}
