// The water's flip-book: frame order, the log of frame numbers, odd frame lists, pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/water.h"
#include "engine/runtime.h"
#include "engine/visibility.h"

using namespace pw;

namespace {

constexpr double kDt = 0.01;  // five frames to a water frame

struct WaterScene : ::testing::Test {
    Runtime rt;
    MaterialRef shared = makeMaterial("pondWater");
    Water* water = nullptr;

    void SetUp() override {
        rt.log().toMemory();
        shared->setTexture("_MainTex", "start");
    }
    // A water surface with `sprites` pictures "w0".. and `frames` entries in watersM.
    Water& make(int sprites, int frames, const std::string& name = "water") {
        SceneObject& o = rt.create(name);
        o.addPart<Renderer>().sharedMaterial = shared;
        auto& w = o.addPart<Water>();
        for (int i = 0; i < sprites; ++i) w.waters.push_back(Sprite{"w" + std::to_string(i)});
        for (int i = 0; i < frames; ++i) w.watersM.push_back(makeMaterial("m" + std::to_string(i)));
        water = &w;
        return w;
    }
    std::string shown() const { return shared->texture("_MainTex"); }
    std::vector<std::string> logged() {
        std::vector<std::string> out;
        for (const auto& l : rt.log().lines()) out.push_back(l.text);
        return out;
    }
    // The texture after each of n frames.
    std::vector<std::string> run(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            rt.frame(kDt);
            out.push_back(shown());
        }
        return out;
    }
};

TEST_F(WaterScene, FramesCycleWithTheFirstShownTwiceAtTheStart) {
    make(6, 4);  // the two extra sprites are never shown
    const auto seen = run(46);
    // One picture per 0.05 s from the first frame on: w0 w0 w1 w2 w3, then w0 w1 w2 w3 again.
    const std::vector<std::string> expected = {"w0", "w0", "w1", "w2", "w3", "w0", "w1", "w2", "w3", "w0"};
    for (size_t k = 0; k < expected.size(); ++k)
        for (int f = 0; f < 5 && k * 5 + size_t(f) < seen.size(); ++f)
            EXPECT_EQ(seen[k * 5 + size_t(f)], expected[k]) << "frame " << k * 5 + size_t(f);
    EXPECT_EQ(logged(), (std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3", "4", "1"}));
    EXPECT_EQ(rt.routineCount(), 1u);  // one instance waiting at any time
}

TEST_F(WaterScene, OneEntryShowsTheFirstSpriteAndLogsOneEachTime) {
    make(3, 1);
    const auto seen = run(31);
    for (const auto& s : seen) EXPECT_EQ(s, "w0");
    EXPECT_EQ(logged(), std::vector<std::string>(6, "1"));
}

TEST_F(WaterScene, TooFewFramesOrSpritesShowNoMissingPicture) {
    struct Case {
        int sprites, frames;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {4, 0, {}},                              // nothing to cycle: no animation, no endless relaunch
        {0, 0, {}},
        {2, 3, {"1", "2", "3", "1", "2", "3"}},  // the third frame keeps the picture before it
    };
    for (const auto& c : cases) {
        Runtime local;
        local.log().toMemory();
        MaterialRef m = makeMaterial("m");
        m->setTexture("_MainTex", "start");
        SceneObject& o = local.create("water");
        o.addPart<Renderer>().sharedMaterial = m;
        auto& w = o.addPart<Water>();
        for (int i = 0; i < c.sprites; ++i) w.waters.push_back(Sprite{"w" + std::to_string(i)});
        for (int i = 0; i < c.frames; ++i) w.watersM.push_back(makeMaterial("f"));
        std::vector<std::string> seen;
        for (int i = 0; i < 31; ++i) {
            local.frame(kDt);
            seen.push_back(m->texture("_MainTex"));
        }
        std::vector<std::string> log;
        for (const auto& l : local.log().lines()) log.push_back(l.text);
        EXPECT_EQ(log, c.log) << c.sprites << " sprites, " << c.frames << " frames";
        for (const auto& s : seen)
            EXPECT_TRUE(c.frames == 0 ? s == "start" : (s == "w0" || s == "w1")) << s;
    }
}

TEST_F(WaterScene, NoRendererOrMaterialStillKeepsTime) {
    SceneObject& o = rt.create("bare");
    auto& w = o.addPart<Water>();
    w.waters = {Sprite{"w0"}, Sprite{"w1"}};
    w.watersM = {makeMaterial("a"), makeMaterial("b")};
    run(16);
    EXPECT_EQ(logged(), (std::vector<std::string>{"1", "2", "1"}));
}

TEST_F(WaterScene, TimeScaleZeroHoldsTheWaterStill) {
    make(4, 4);
    run(12);  // w1 is up, two numbers logged
    const std::string held = shown();
    const size_t lines = logged().size();
    rt.setTimeScale(0.0f);
    for (const auto& s : run(200)) EXPECT_EQ(s, held);
    EXPECT_EQ(logged().size(), lines);
    rt.setTimeScale(1.0f);
    run(5);
    EXPECT_NE(shown(), held);
    EXPECT_EQ(logged().size(), lines + 1);
}

TEST_F(WaterScene, TwoSurfacesOnOneMaterialShowTheLastFrameSet) {
    make(4, 4, "first");
    run(11);
    ASSERT_EQ(shown(), "w1");
    make(4, 4, "second");
    rt.frame(kDt);  // the second starts at w0 and overwrites the shared picture
    EXPECT_EQ(shown(), "w0");
}

}  // namespace
