// Linked programs kept on disk: the file round-trips, anything not whole is refused, and
// the key tells the shader stages apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/program_cache.h"

namespace pw {
namespace {

TEST(ProgramFile, RoundTripsAndRefusesWhatIsNotWhole) {
    pw::ProgramFile file;
    file.driver = 0x1234abcd5678ef00ull;
    file.format = 0x8741;
    file.binary = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<uint8_t> good = pw::encodeProgramFile(file);
    pw::ProgramFile back;
    ASSERT_TRUE(pw::decodeProgramFile(good, back));
    EXPECT_EQ(back.driver, file.driver);
    EXPECT_EQ(back.format, file.format);
    EXPECT_EQ(back.binary, file.binary);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each file made here is the good one with a single change, so a refusal can only come from
    // that change.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // The changed byte leaves the lengths right, so the content itself has to be checked to catch
    // it. Byte 20 is part of the length, inside the 32 bytes of header: 0xff there claims far more
    // than the 9 bytes that follow.
    const Case bad[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 32)},
        {"cut short", with([](auto& b) { b.pop_back(); })},
        {"a byte too many", with([](auto& b) { b.push_back(0); })},
        {"another magic", with([](auto& b) { b[0] = 'X'; })},
        {"a changed byte of the binary", with([](auto& b) { b.back() ^= 0x40; })},
        {"a length past the end", with([](auto& b) { b[20] = 0xff; })},
        {"no binary", pw::encodeProgramFile(pw::ProgramFile{})},
    };
    for (const Case& c : bad) EXPECT_FALSE(pw::decodeProgramFile(c.bytes, back)) << c.what;
}

TEST(ProgramFile, KeyTellsEitherStageAndWhereTheyMeet) {
    const std::string k = pw::ProgramCache::keyFor("ab", "c");
    EXPECT_EQ(k.size(), 16u);
    EXPECT_EQ(k, pw::ProgramCache::keyFor("ab", "c"));
    // Joined end to end both pairs read abc, so the key has to take in where the first stage ends;
    // otherwise two different programs would share one key.
    EXPECT_NE(k, pw::ProgramCache::keyFor("a", "bc"));
    EXPECT_NE(k, pw::ProgramCache::keyFor("ab", "d"));
    EXPECT_NE(k, pw::ProgramCache::keyFor("xb", "c"));
}

}  // namespace
}  // namespace pw
