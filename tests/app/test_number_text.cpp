/*
 * One table of texts is run through two readers of numbers, so both are held to the same answers.
 * A shared helper takes the reader as a function pointer and checks acceptance, the exact value,
 * and that a refusal leaves the output alone. Where the standard library can read doubles with
 * std::from_chars, the hand-checked reader is also compared with it directly, on the table and on
 * texts that are hard to round.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "app/number_text.h"

using namespace pw;

namespace {

struct Case {
    const char* text;
    bool ok;
    // Compared only when ok is true; the 0 in the refused rows is a filler.
    double value;
};

// The rules the command line and scripts have always had (std::from_chars's, plus finite).
const std::vector<Case> kCases = {
    {"0", true, 0.0},         {"2", true, 2.0},        {"-3", true, -3.0},      {"1.5", true, 1.5},
    {".5", true, 0.5},        {"5.", true, 5.0},       {"-.25", true, -0.25},   {"00.1", true, 0.1},
    {"1e3", true, 1000.0},    {"1E3", true, 1000.0},   {"1.e3", true, 1000.0},  {"2e-2", true, 0.02},
    {"2e+2", true, 200.0},    {"-0", true, -0.0},      {"0e-400", true, 0.0},   {"4e-320", true, 4e-320},
    {"", false, 0},           {"-", false, 0},         {".", false, 0},         {"+1", false, 0},
    {" 1", false, 0},         {"1 ", false, 0},        {"1x", false, 0},        {"0x10", false, 0},
    {"1e", false, 0},         {"1e+", false, 0},       {".e3", false, 0},       {"e3", false, 0},
    {"--1", false, 0},        {"1.2.3", false, 0},     {"inf", false, 0},       {"-inf", false, 0},
    {"INF", false, 0},        {"nan", false, 0},       {"infinity", false, 0},  {"1e400", false, 0},
    {"-1e400", false, 0},     {"1e-400", false, 0},    {"1,5", false, 0},       {"١", false, 0},
};

void expectCase(bool (*read)(std::string_view, double&), const Case& c) {
    // No row expects 123, so an output the reader wrote to can be told from one it left alone.
    double v = 123.0;
    const bool ok = read(c.text, v);
    EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
    if (ok && c.ok) {
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
        // -0.0 == 0.0 is true, so only the sign bit shows whether "-0" kept its minus.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << "'" << c.text << "'";
    }
    if (!ok) {
        EXPECT_EQ(v, 123.0) << "a refused text leaves the value alone: '" << c.text << "'";
    }
}

}  // namespace

TEST(NumberText, KeepsTheStrictRules) {
    for (const Case& c : kCases) expectCase(readFiniteNumber, c);
}

TEST(NumberText, TheHandCheckedFormKeepsTheSameRules) {
    for (const Case& c : kCases) expectCase(readFiniteNumberByHand, c);
}

TEST(NumberText, TheHandCheckedFormAgreesWithFromChars) {
#if defined(__cpp_lib_to_chars)
    std::vector<std::string> texts;
    for (const Case& c : kCases) texts.push_back(c.text);
    // Digit strings long enough to need correct rounding, and numbers near the ends of the range.
    for (const char* t : {"0.1000000000000000055511151231257827", "3.14159265358979323846264338327950288",
                          "1.7976931348623157e308", "1.7976931348623159e308", "2.2250738585072014e-308",
                          "4.9406564584124654e-324", "2.4703282292062327e-324", "9007199254740993",
                          "123456789012345678901234567890", "-0.000000000000000000000000000001"})
        texts.push_back(t);
    for (const std::string& t : texts) {
        double a = 7.0, b = 7.0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), a);
        // from_chars stops quietly at the first character it cannot use and takes "inf" as a
        // number. For "1x" it succeeds with p one short of the end, so the end and finiteness are
        // tested here too.
        const bool want = !t.empty() && ec == std::errc() && p == t.data() + t.size() && std::isfinite(a);
        const bool got = readFiniteNumberByHand(t, b);
        EXPECT_EQ(got, want) << "'" << t << "'";
        if (got && want) {
            // No tolerance: 9007199254740993 is 2^53 + 1, halfway between two doubles, and both
            // readers must round it to 9007199254740992.
            EXPECT_EQ(a, b) << "'" << t << "'";
        }
    }
#else
    GTEST_SKIP() << "this standard library has no std::from_chars for double to compare with";
#endif
}
