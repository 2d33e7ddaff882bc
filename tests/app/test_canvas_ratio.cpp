#include "app/canvas_ratio.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pw {
namespace {

// Feeds `count` frames of `ms` each; returns the ratios it was lowered to.
std::vector<float> feed(CanvasRatio& r, int count, double ms) {
    std::vector<float> lowered;
    for (int i = 0; i < count; ++i)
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
    // Each judged run of slow frames lowers it once, and never below the lowest.
    EXPECT_EQ(feed(r, CanvasRatio::kJudged * 5, 30.0), (std::vector<float>{1.75f, 1.5f, 1.25f}));
    EXPECT_DOUBLE_EQ(r.judgedMs(), 30.0);
    // A device with less than the lowest step keeps its own.
    CanvasRatio small(1.1);
    EXPECT_TRUE(feed(small, CanvasRatio::kJudged * 2, 40.0).empty());
    EXPECT_FLOAT_EQ(small.ratio(), 1.1f);
}

TEST(CanvasRatio, QuickFramesAndLoneLongOnesLeaveItAndItIsNeverRaised) {
    CanvasRatio r(2.625);
    // 60 frames a second, with the odd long frame (a hidden page, a new layout) among them.
    for (int i = 0; i < CanvasRatio::kJudged * 3; ++i) EXPECT_FALSE(r.frame(i % 20 == 0 ? 900.0 : 16.7));
    EXPECT_FLOAT_EQ(r.ratio(), 2.0f);
    // Just at the line is not slow; odd times count for nothing.
    EXPECT_TRUE(feed(r, CanvasRatio::kJudged, CanvasRatio::kSlowMs).empty());
    for (double odd : {0.0, -5.0, std::numeric_limits<double>::infinity()}) EXPECT_FALSE(r.frame(odd));
    // Lowered once, then quick again: it stays where it went.
    ASSERT_EQ(feed(r, CanvasRatio::kJudged, 25.0).size(), 1u);
    EXPECT_TRUE(feed(r, CanvasRatio::kJudged * 3, 8.0).empty());
    EXPECT_FLOAT_EQ(r.ratio(), 1.75f);
}

}  // namespace
}  // namespace pw
