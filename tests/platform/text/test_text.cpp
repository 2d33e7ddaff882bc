// Text shaping: Arabic joined and right to left, mixed lines in runs, odd input safe.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/text/text.h"

// fontconfig loses a few bytes parsing its own configuration files, whoever calls it.
// Weak, so that another test file of this program may bring its own.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace pw {
namespace {

class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shaper = new TextShaper();
        std::string error;
        opened = shaper->open(error);
        openError = error;
    }
    static void TearDownTestSuite() {
        delete shaper;
        shaper = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(opened) << openError; }

    static TextShaper* shaper;
    static bool opened;
    static std::string openError;
};
TextShaper* TextTest::shaper = nullptr;
bool TextTest::opened = false;
std::string TextTest::openError;

// Ink per column, summed over the rows.
std::vector<int> columns(const TextBitmap& b) {
    std::vector<int> c(size_t(b.width), 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) c[size_t(x)] += b.rgba[(size_t(y) * size_t(b.width) + size_t(x)) * 4 + 3];
    return c;
}
std::vector<int> trimmed(std::vector<int> c) {
    while (!c.empty() && c.back() == 0) c.pop_back();
    size_t first = 0;
    while (first < c.size() && c[first] == 0) ++first;
    return {c.begin() + long(first), c.end()};
}
// How far `part` is from the same number of columns at one end of `whole`, relative to its ink.
double mismatch(const std::vector<int>& part, const std::vector<int>& whole, bool atRight) {
    if (part.empty() || part.size() > whole.size()) return 1e9;
    size_t off = atRight ? whole.size() - part.size() : 0;
    double diff = 0, ink = 0;
    for (size_t i = 0; i < part.size(); ++i) {
        diff += std::abs(part[i] - whole[off + i]);
        ink += part[i];
    }
    return diff / ink;
}

TEST_F(TextTest, ArabicIsJoinedUnlikeUnshapedText) {
    const std::string word = "مرحبا";
    TextBitmap shaped = shaper->render(word, 48);
    ASSERT_GT(shaped.width, 0);

    FontFiles files = findSystemFonts();
    TTF_Font* raw = TTF_OpenFont(files.arabic.c_str(), 48);
    ASSERT_NE(raw, nullptr);
    int unshaped = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(raw, word.c_str(), &unshaped, &h), 0);
    // The letters one by one, each in its isolated form, as unjoined text would show them.
    int isolated = 0;
    for (const char* letter : {"م", "ر", "ح", "ب", "ا"}) {
        int w = 0;
        TTF_SizeUTF8(raw, letter, &w, &h);
        isolated += w;
    }
    TTF_CloseFont(raw);
    EXPECT_NE(shaped.width, unshaped);
    EXPECT_LT(shaped.width, isolated) << "joined forms are narrower than isolated letters";
}

TEST_F(TextTest, ArabicRunsRightToLeftAndDigitsStayLeftToRight) {
    auto cols = [](const std::string& s) { return trimmed(columns(shaper->render(s, 48))); };
    // "مر" ends in a letter that never joins on, so it looks the same inside "مرحبا".
    auto word = cols("مرحبا");
    auto start = cols("مر");
    EXPECT_LT(mismatch(start, word, true), 0.15) << "the first letters sit at the right";
    EXPECT_GT(mismatch(start, word, false), 0.3);

    // A score after an Arabic caption: the number is read last, so it sits at the left.
    auto line = cols("النقاط 120");
    auto number = cols("120");
    EXPECT_LT(mismatch(number, line, false), 0.15) << "120 left to right at the left end";
    EXPECT_GT(mismatch(cols("021"), line, false), 0.3);
}

TEST(TextRuns, VisualOrderOfMixedLines) {
    struct Case {
        std::string text;
        std::vector<TextRun> runs;  // left to right on the screen
    };
    const std::vector<Case> cases = {
        {"Score 120", {{"Score 120", false, false}}},
        {"1 2", {{"1 2", false, false}}},
        {"اللغه العربيه ", {{"اللغه العربيه ", true, true}}},
        {"النقاط: 120", {{"120", false, false}, {"النقاط: ", true, true}}},
        {"120 نقطة", {{" نقطة", true, true}, {"120", false, false}}},
        {"word كلمة 12 حرف", {{"word ", false, false}, {" حرف", true, true}, {"12", false, false}, {"كلمة ", true, true}}},
        {"قال hello world لي", {{" لي", true, true}, {"hello world", false, false}, {"قال ", true, true}}},
    };
    for (const auto& c : cases) {
        auto got = visualRuns(c.text);
        ASSERT_EQ(got.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].utf8, c.runs[i].utf8) << c.text << " run " << i;
            EXPECT_EQ(got[i].arabic, c.runs[i].arabic) << c.text << " run " << i;
            EXPECT_EQ(got[i].rtl, c.runs[i].rtl) << c.text << " run " << i;
        }
    }
}

TEST_F(TextTest, BitmapIsWhiteWithCoverageInAlpha) {
    TextBitmap b = shaper->render("Hello مرحبا", 32);
    ASSERT_GT(b.width, 0);
    ASSERT_EQ(b.rgba.size(), size_t(b.width) * size_t(b.height) * 4);
    int inked = 0;
    for (size_t p = 0; p < b.rgba.size(); p += 4) {
        ASSERT_EQ(b.rgba[p], 255);
        ASSERT_EQ(b.rgba[p + 1], 255);
        ASSERT_EQ(b.rgba[p + 2], 255);
        inked += b.rgba[p + 3] > 0;
    }
    EXPECT_GT(inked, 50);
    // Same size, same line height whichever script the line holds.
    EXPECT_EQ(shaper->render("abc", 32).height, shaper->render("مرحبا", 32).height);
}

TEST_F(TextTest, OddInputNeverCrashes) {
    EXPECT_EQ(shaper->render("", 32).width, 0);
    EXPECT_EQ(shaper->render("", 32).height, 0);
    EXPECT_EQ(shaper->render("abc", 0).width, 0);
    EXPECT_EQ(shaper->render("abc", -4).width, 0);
    for (const std::string s : {"\xff\xfe", "abc\xc3", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf", "\x01\x02", "\n",
                                "   ", "\n\n\n", "\xd9"}) {
        TextBitmap b = shaper->render(s, 24, 50);
        EXPECT_EQ(b.rgba.size(), size_t(b.width) * size_t(b.height) * 4);
    }
    EXPECT_GT(shaper->render("\xff", 24).width, 0) << "a bad byte shows as a replacement mark";
    EXPECT_GT(shaper->render("big", 100000).height, 0) << "a huge size is capped, not refused";

    const std::pair<std::string, std::string> fixes[] = {
        {"a\xff" "b", "a\xEF\xBF\xBD" "b"},
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong slash
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
        {"x\x01y\tz", "xy z"},
        {"مرحبا", "مرحبا"},
    };
    for (const auto& [in, out] : fixes) EXPECT_EQ(sanitiseUtf8(in), out);
}

TEST_F(TextTest, WrapsAtSpacesAndKeepsRightToLeftLinesRight) {
    const std::string english = "the girl runs round the pond to pick up the letters";
    TextBitmap one = shaper->render(english, 24);
    TextBitmap wrapped = shaper->render(english, 24, 200);
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GE(wrapped.height, 3 * one.height);

    TextBitmap two = shaper->render("abc\ndef", 24);
    EXPECT_EQ(two.height, 2 * shaper->render("abc", 24).height);

    // Each wrapped Arabic line starts at the right edge.
    const std::string arabic = "اللغه العربيه جميلة جدا والكلمات كثيرة";
    TextBitmap ar = shaper->render(arabic, 24, 160);
    ASSERT_GT(ar.height, one.height);
    int lines = ar.height / one.height;
    for (int l = 0; l < lines; ++l) {
        int rightmost = -1;
        for (int y = l * one.height; y < (l + 1) * one.height; ++y)
            for (int x = 0; x < ar.width; ++x)
                if (ar.rgba[(size_t(y) * size_t(ar.width) + size_t(x)) * 4 + 3] > 0) rightmost = std::max(rightmost, x);
        EXPECT_GT(rightmost, ar.width - 8) << "line " << l;
    }

    // A word longer than the width keeps its own line rather than vanish.
    EXPECT_GT(shaper->render("communication", 24, 10).width, 10);
}

// A font that is not found or will not open is replaced by the built-in one, said in one line
// naming the package; both scripts still draw, with their letters.
TEST(TextFonts, MissingFontsAreReplacedByTheBuiltInOnesInOneLine) {
    const FontFiles system = findSystemFonts();
    ASSERT_FALSE(system.latin.empty());
    struct Case {
        FontFiles files;
        std::string message;
    };
    const Case cases[] = {
        {{system.latin, ""},
         "no font with Arabic letters found (install fonts-noto-core); using the built-in Noto Naskh Arabic"},
        {{"", system.arabic}, "no Latin font found (install fonts-noto-core); using the built-in Noto Sans Bold"},
        {{"", ""},
         "no Latin font found, no font with Arabic letters found (install fonts-noto-core); using the built-in "
         "Noto Sans Bold and Noto Naskh Arabic"},
    };
    for (const auto& c : cases) {
        TextShaper s([f = c.files] { return f; });
        std::string message;
        EXPECT_TRUE(s.open(message)) << message;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_TRUE(s.hasArabicFont());
        for (const char* text : {"abc", "مرحبا", "الى / ان"}) {
            const TextBitmap b = s.render(text, 24);
            EXPECT_GT(b.width, 0) << text << " with " << c.files.latin << " | " << c.files.arabic;
            EXPECT_EQ(b.rgba.size(), size_t(b.width) * size_t(b.height) * 4);
            EXPECT_EQ(s.missingGlyphs(text), U"") << text;
        }
    }
    TextShaper broken([] { return FontFiles{"/nonexistent/font.ttf", "/nonexistent/arabic.ttf"}; });
    std::string message;
    EXPECT_TRUE(broken.open(message));
    EXPECT_EQ(message.find("cannot open font /nonexistent/font.ttf"), 0u) << message;
    EXPECT_NE(message.find("using the built-in Noto Sans Bold and Noto Naskh Arabic"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);

    // Found fonts need no word.
    TextShaper found([system] { return system; });
    EXPECT_TRUE(found.open(message));
    EXPECT_EQ(message, "");
}

}  // namespace
}  // namespace pw
