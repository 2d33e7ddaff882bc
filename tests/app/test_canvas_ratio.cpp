#include "app/canvas_ratio.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pw {
namespace {

// Feeds frames of `ms` each for `seconds`; returns the ratios it was lowered to.
std::vector<float> feed(CanvasRatio& r, double seconds, double ms) {
    std::vector<float> lowered;
    for (double t = 0.0; t < seconds * 1000.0; t += ms)
        if (r.frame(ms)) lowered.push_back(r.ratio());
    return lowered;
}

TEST(CanvasRatio, StartsAtTheDevicesRatioAtMostTwo) {
    struct Case {
        double device;
        float start;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{2.625, 2.0f}, Case{3.0, 2.0f}, Case{1.5, 1.5f}, Case{1.0, 1.0f}, Case{0.5, 1.0f},
                          Case{0.0, 1.0f}, Case{nan, 1.0f}})
        EXPECT_FLOAT_EQ(CanvasRatio(c.device).ratio(), c.start) << c.device;
}

TEST(CanvasRatio, SlowFramesLowerItAStepAtATimeDownToTheLowest) {
    CanvasRatio r(2.625);
    // Two slow windows for each step, and never below the lowest.
    EXPECT_EQ(feed(r, 4.1, 30.0), (std::vector<float>{1.75f}));
    EXPECT_EQ(feed(r, 20.0, 30.0), (std::vector<float>{1.5f, 1.25f}));
    EXPECT_NEAR(r.judgedMs(), 30.0, 0.01);
    // A device with less than the lowest step keeps its own.
    CanvasRatio small(1.1);
    EXPECT_TRUE(feed(small, 20.0, 40.0).empty());
    EXPECT_FLOAT_EQ(small.ratio(), 1.1f);
}

TEST(CanvasRatio, QuickFramesThatStopForTheGpuAreSlow) {
    // Frames of 5 ms, and every hundredth waits 1.8 s: 23 ms a frame in all.
    CanvasRatio r(2.625);
    std::vector<float> lowered;
    for (int i = 1; i <= 1000; ++i)
        if (r.frame(i % 100 == 0 ? 1800.0 : 5.0)) lowered.push_back(r.ratio());
    EXPECT_FALSE(lowered.empty());
}

TEST(CanvasRatio, QuickFramesLoneLongOnesAndHiddenPagesLeaveItAndItIsNeverRaised) {
    CanvasRatio r(2.625);
    // 60 frames a second, with a long frame (a level built, a new layout) every few seconds.
    for (int i = 1; i <= 2000; ++i) EXPECT_FALSE(r.frame(i % 400 == 0 ? 600.0 : 16.7)) << i;
    // Just at the line is not slow; odd times count for nothing.
    EXPECT_TRUE(feed(r, 6.0, CanvasRatio::kSlowMs).empty());
    for (double odd : {0.0, -5.0, std::numeric_limits<double>::infinity()}) EXPECT_FALSE(r.frame(odd));
    EXPECT_FLOAT_EQ(r.ratio(), 2.0f);
    // A slow window, then the page hidden: what came before it is forgotten.
    EXPECT_TRUE(feed(r, 2.0, 30.0).empty());
    r.restart();
    EXPECT_TRUE(feed(r, 2.0, 30.0).empty());
    // Lowered once, then quick again: it stays where it went.
    ASSERT_EQ(feed(r, 2.0, 30.0).size(), 1u);
    EXPECT_TRUE(feed(r, 10.0, 8.0).empty());
    EXPECT_FLOAT_EQ(r.ratio(), 1.75f);
}

}  // namespace
}  // namespace pw
