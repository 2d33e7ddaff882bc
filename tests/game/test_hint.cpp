/*
 * Checks the hint that shows the word for five points: what a purchase changes and for how long,
 * and how a refusal pulses the points label without taking anything. Timing is counted in frames
 * of 1/60 second, so a changed delay fails on the exact frame.
 */
#include <gtest/gtest.h>

#include "tests/game/fixture.h"

namespace pw::test {
namespace {

TEST(Hint, BuyingShowsTheWordForFivePointEightSeconds) {
    Pond p({{"curWordOrder", 23}, {"points", 5}});
    Globals& g = p.g();
    p.startLevel();
    ASSERT_FALSE(p.obj("ChosenWordBg").activeSelf());
    auto& pulse = p.part<AnimationController>("PointsTxt");

    g.showWordBtn->click();
    EXPECT_EQ(g.points, 0);
    EXPECT_EQ(g.points_txt->text, "0");
    EXPECT_EQ(pulse.currentState(), "points_anim");
    EXPECT_TRUE(p.obj("ChosenWordBg").activeSelf());
    EXPECT_EQ(g.chosenWord_txt->text, "car");
    p.frames(48);  // 0.8 s
    EXPECT_EQ(pulse.currentState(), "points_anim 0");
    // 48 + 299 is 347 frames, one short of the 348 that make 5.8 seconds, so the word must still
    // be up; the next single frame hides it.
    p.frames(299);
    EXPECT_TRUE(p.obj("ChosenWordBg").activeSelf());
    p.frames(1);  // 5.8 s
    EXPECT_FALSE(p.obj("ChosenWordBg").activeSelf());
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "car");
    EXPECT_EQ(g.word_txt->text, " _ _ _");
}

TEST(Hint, RefusedBelowFivePointsWithAPulse) {
    for (int points : {4, 0, -30}) {
        SCOPED_TRACE(points);
        Pond p({{"curWordOrder", 23}, {"points", points}});
        Globals& g = p.g();
        p.startLevel();
        GlobalsProbe::wordShowing(g);
        EXPECT_EQ(p.logLines().back(), "Not Enough Points");
        // The first size is read before any frame runs, so the 60 is set within the call itself;
        // the others follow 0.1 seconds apart.
        std::vector<float> sizes{g.points_txt->fontSize};
        for (int i = 0; i < 3; ++i) {
            p.frames(6);
            sizes.push_back(g.points_txt->fontSize);
        }
        EXPECT_EQ(sizes, (std::vector<float>{60, 80, 60, 40}));
        EXPECT_EQ(g.points, points);
        EXPECT_FALSE(p.obj("ChosenWordBg").activeSelf());
    }
}

TEST(Hint, TwoRefusalsInQuickSuccessionEndAtForty) {
    Pond p({{"points", 1}});
    Globals& g = p.g();
    GlobalsProbe::wordShowing(g);
    // Three frames is inside the first pulse, so the second starts while it is still running.
    // Whatever sizes the two set in between, the label must settle at its resting 40.
    p.frames(3);
    GlobalsProbe::wordShowing(g);
    p.runFor(1.0);
    EXPECT_FLOAT_EQ(g.points_txt->fontSize, 40.0f);
}

}  // namespace
}  // namespace pw::test
