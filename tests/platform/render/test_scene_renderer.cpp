// The scene renderer's own helpers: the water's flip-book frame, sparkles, letter cards
// drawn from a glyph, the sky's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/scene_renderer.h"

namespace pw {
namespace {

TEST(WaterFrames, MaterialNamesAFrameElseTimeCycles) {
    EXPECT_EQ(waterFrameFor("water0", 5.0), 0);
    EXPECT_EQ(waterFrameFor("water7", 0.0), 7);
    EXPECT_EQ(waterFrameFor("water15", 0.0), 15);
    // Not one of the sixteen: cycle with time, ten frames a second.
    for (const char* m : {"", "water", "water16", "water-1", "waterx", "pond"}) {
        EXPECT_EQ(waterFrameFor(m, 0.0), 0) << m;
        EXPECT_EQ(waterFrameFor(m, 0.35), 3) << m;
        EXPECT_EQ(waterFrameFor(m, 1.65), 0) << m;  // wraps after 16 frames
    }
    EXPECT_EQ(waterFrameFor("", -3.0), 0);
    EXPECT_EQ(waterFrameFor("", 1e12), int(std::fmod(std::floor(1e13), 16.0)));
}

TEST(Sparkle, GrowsAndFadesOverASecond) {
    SparkleLook early, late, gone;
    ASSERT_TRUE(sparkleLook(0.0, early));
    ASSERT_TRUE(sparkleLook(0.8, late));
    EXPECT_GT(late.radius, early.radius);
    EXPECT_LT(late.alpha, early.alpha);
    EXPECT_FALSE(sparkleLook(1.0, gone));
    EXPECT_FALSE(sparkleLook(-0.1, gone));
}

TEST(LetterCard, GlyphCroppedToFillTheCardWithARingAroundIt) {
    // A 10 x 10 glyph in the corner of a 40 x 40 bitmap, on a 64 card with a 4 px ring:
    // cropped and scaled to 52 x 52 in the middle of the card.
    std::vector<uint8_t> bitmap(40 * 40 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) bitmap[size_t((y * 40 + x) * 4 + 3)] = 255;
    const auto card = letterCard(bitmap, 40, 40, 64, 4);
    ASSERT_EQ(card.size(), size_t(64 * 64 * 4));
    auto at = [&](int x, int y, int ch) { return int(card[size_t((y * 64 + x) * 4 + ch)]); };
    for (auto [x, y] : {std::pair{32, 32}, {7, 7}, {56, 56}}) {
        EXPECT_EQ(at(x, y, 0), 255) << x << "," << y;  // fill, ring under it
        EXPECT_EQ(at(x, y, 1), 255) << x << "," << y;
    }
    EXPECT_EQ(at(4, 32, 0), 0);  // just outside the glyph: ring only
    EXPECT_EQ(at(4, 32, 1), 255);
    EXPECT_EQ(at(0, 0, 3), 0);   // the card's corner stays clear
    // Bad or empty bitmaps give a clear card, not a crash.
    const std::vector<uint8_t> clear(16 * 16 * 4, 0);
    EXPECT_EQ(letterCard({}, 10, 10, 16, 2), clear);
    EXPECT_EQ(letterCard(bitmap, -1, 10, 16, 2), clear);
    EXPECT_EQ(letterCard(std::vector<uint8_t>(40 * 40 * 4, 0), 40, 40, 16, 2), clear);
    EXPECT_TRUE(letterCard(bitmap, 40, 40, 0, 2).empty());
}

TEST(Sky, ZenithAboveHorizonLevelMeadowBelowGlowTowardsTheSun) {
    const glm::vec3 sun = glm::normalize(glm::vec3(1, 0.3f, 0));
    const glm::vec3 up = skyColour({0, 1, 0}, sun), level = skyColour({0, 0, 1}, sun), down = skyColour({0, -1, 0}, sun);
    EXPECT_GT(up.b - up.r, level.b - level.r) << "deeper blue overhead";
    EXPECT_GT(down.g, down.b) << "green below the horizon";
    const glm::vec3 towards = skyColour(sun, sun), away = skyColour(-glm::vec3(sun.x, -sun.y, sun.z), sun);
    EXPECT_GT(towards.r, away.r);
    for (const glm::vec3& c : {up, level, down, towards, skyColour({0, 0, 0}, {0, 0, 0})})
        EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
}

}  // namespace
}  // namespace pw
