// Five minutes of game time with the built-in player and random input: the number of scene
// objects levels off instead of growing without bound.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/robust/robust_util.h"
#include "tests/robust/soak_run.h"

namespace {

TEST(Soak, SceneObjectsLevelOff) {
    robust::TempDir dir("pw-soak");
    ASSERT_TRUE(dir.ok());
    const soak::Report r = soak::run(300.0, 11, dir.path(), 2.0);
    ASSERT_EQ(r.error, "");
    ASSERT_GE(r.samples.size(), 100u);
    EXPECT_EQ(r.endReason, "seconds");
    EXPECT_GT(r.wordsWon, 0) << "the built-in player won nothing: the run did not exercise the game";

    // Runs of many seeds peak within a few objects of each other; the margin allows one
    // butterfly release more (twelve butterflies of two objects each) and a few letters.
    auto objects = [](const soak::Sample& s) { return s.objects; };
    EXPECT_TRUE(soak::levelsOff(r, objects, 0, 30))
        << "objects: peak " << soak::peak(r, 0, 0.5, objects) << " in the first half, " << soak::peak(r, 0.5, 1, objects)
        << " in the second; kinds that grew:\n"
        << soak::grownKinds(r);

    // Timed routines are reported, not judged: every turn-around of a kitty starts one more
    // walk cycle beside the one that runs, so their number grows by the kitty's own rule.
    auto routines = [](const soak::Sample& s) { return s.routines; };
    std::printf("soak: routines peak %.0f in the first half, %.0f in the second\n", soak::peak(r, 0, 0.5, routines),
                soak::peak(r, 0.5, 1, routines));
}

}  // namespace
