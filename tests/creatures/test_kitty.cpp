// The kitty: its walk cycle, its turn-around on any contact, and its meows near the girl.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "creatures/kitty.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "game/globals.h"

namespace pw {
namespace {

constexpr double kFrame = 1.0 / 60.0;

AnimationGraphRef kittyGraph() {
    auto g = std::make_shared<AnimationGraph>();
    g->defaultState = "kitIdle";
    g->states.push_back({"kitIdle", 2.0f, true, 1.0f, {}});
    g->states.push_back({"kitRun", 0.5f, true, 1.0f, {}});
    g->states.push_back({"kitJump", 0.6f, false, 1.0f, {}});
    return g;
}

// A controller that takes no part (no first frame), the girl far away, and one kitty.
struct Yard {
    Runtime rt;
    Globals* g = nullptr;
    SceneObject* girl = nullptr;
    SceneObject* cat = nullptr;
    Kitty* kitty = nullptr;
    ClipRef meo1 = makeSilentClip("meo1", 0.5f), meo2 = makeSilentClip("meo2", 0.5f),
            kity = makeSilentClip("kityKity", 0.5f);

    explicit Yard(glm::vec3 kittyAt = glm::vec3(0.0f)) {
        rt.random().reseed(11);
        rt.log().toMemory();
        g = &rt.create("controller").addPart<Globals>();
        g->enabled = false;
        girl = &rt.create("Girl");
        girl->setPosition({50.0f, 0.0f, 50.0f});
        g->theGirl = girl;
        g->isGameOver = false;
        cat = &rt.create("kitty copy");
        cat->setPosition(kittyAt);
        auto& box = cat->addPart<Shape>();
        box.isTrigger = true;
        box.size = {0.4f, 0.5f, 0.7f};
        box.center = {0.0f, 0.25f, 0.0f};
        auto& body = cat->addPart<RigidBody>();
        body.kinematic = true;
        body.useGravity = false;
        cat->addPart<AudioSource>();
        cat->addPart<AnimationController>().graph = kittyGraph();
        kitty = &cat->addPart<Kitty>();
        kitty->meo1 = meo1;
        kitty->meo2 = meo2;
        kitty->KityKity = kity;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
    AudioSource& src() { return *cat->getPart<AudioSource>(); }
    const std::string& state() { return cat->getPart<AnimationController>()->currentState(); }
};

TEST(Kitty, WalkCycleRestsFiveSecondsThenRunsFifteen) {
    Yard y;
    y.frames(1);  // first frame
    y.frames(299);
    EXPECT_FALSE(KittyProbe::isWalking(*y.kitty));
    EXPECT_EQ(y.cat->position().x, 0.0f);
    y.frames(1);  // 5 s
    EXPECT_TRUE(KittyProbe::isWalking(*y.kitty));
    EXPECT_EQ(y.state(), "kitRun");
    const float x0 = y.cat->position().x;
    y.frames(100);
    EXPECT_NEAR(y.cat->position().x - x0, 100 * 0.01f, 1e-4f);  // per tick, along +x, facing or not
    y.frames(800);  // 20 s
    EXPECT_FALSE(KittyProbe::isWalking(*y.kitty));
    EXPECT_EQ(y.state(), "kitIdle");
    y.frames(300);  // the next cycle runs again
    EXPECT_TRUE(KittyProbe::isWalking(*y.kitty));
}

// The kitty walks into a post; the turn-around is 30 ticks of 6 degrees and one that ends it.
TEST(Kitty, TurnAroundIsHalfATurnAndFlipsTheWalkOnce) {
    Yard y;
    SceneObject& post = y.rt.create("post");
    post.setPosition({0.9f, 0.0f, 0.0f});
    auto& s = post.addPart<Shape>();
    s.kind = ShapeKind::Sphere;
    s.radius = 0.3f;

    const glm::vec3 forward0 = y.cat->forward();
    int flips = 0, ticksHit = 0;
    float dir = KittyProbe::walkDirection(*y.kitty);
    bool turned = false;
    for (int i = 0; i < 1200 && !(turned && !KittyProbe::isHit(*y.kitty)); ++i) {
        y.frames(1);
        if (KittyProbe::isHit(*y.kitty)) {
            turned = true;
            ++ticksHit;
        }
        if (KittyProbe::walkDirection(*y.kitty) != dir) {
            ++flips;
            dir = KittyProbe::walkDirection(*y.kitty);
        }
    }
    ASSERT_TRUE(turned);
    EXPECT_EQ(y.state(), "kitJump");
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(dir, -0.01f);
    EXPECT_EQ(ticksHit, 30);  // the 31st tick clears the flag without turning
    EXPECT_NEAR(angle(forward0, y.cat->forward()), 180.0f, 0.01f);
    EXPECT_NEAR(y.cat->forward().y, 0.0f, 1e-5f);  // about its own up axis only
    EXPECT_EQ(KittyProbe::spincount(*y.kitty), 0.0f);

    // Contact cleared the walk; the cycle the turn-around started runs the other way.
    const float x = y.cat->position().x;
    y.frames(301);
    EXPECT_TRUE(KittyProbe::isWalking(*y.kitty));
    y.frames(60);
    EXPECT_LT(y.cat->position().x, x - 0.5f);
}

TEST(Kitty, SecondContactDuringATurnKeepsTheCount) {
    Yard y;
    SceneObject& other = y.rt.create("anything");
    y.frames(1);
    const glm::vec3 forward0 = y.cat->forward();
    y.kitty->contactBegan(other);
    y.frames(10);
    y.kitty->contactBegan(other);  // replays the jump, does not restart the count
    EXPECT_EQ(KittyProbe::spincount(*y.kitty), 10.0f);
    y.frames(20);
    EXPECT_TRUE(KittyProbe::isHit(*y.kitty));
    y.frames(1);
    EXPECT_FALSE(KittyProbe::isHit(*y.kitty));
    EXPECT_NEAR(angle(forward0, y.cat->forward()), 180.0f, 0.01f);
    EXPECT_EQ(KittyProbe::walkDirection(*y.kitty), -0.01f);
}

// The limits are compared in double: a float of 0.7 or 1.4 lies just below them.
TEST(Kitty, MeowDependsOnTheGirlsDistance) {
    enum Heard { Nothing, Meow, Call };
    struct Case {
        float d;
        bool gameOver;
        Heard heard;
    } cases[] = {
        {0.3f, false, Call},
        {0.7f, false, Call},
        {std::nextafter(0.7f, 1.0f), false, Meow},
        {1.0f, false, Meow},
        {1.4f, false, Meow},
        {std::nextafter(1.4f, 2.0f), false, Nothing},
        {3.0f, false, Nothing},
        {0.3f, true, Nothing},
        {1.0f, true, Nothing},
    };
    for (const Case& c : cases) {
        Yard y;
        y.g->isGameOver = c.gameOver;
        y.girl->setPosition({c.d, 0.0f, 0.0f});
        y.frames(300);
        EXPECT_FALSE(y.src().isPlaying()) << c.d;  // before the first check
        y.frames(1);
        const ClipRef& clip = y.src().clip;
        switch (c.heard) {
            case Nothing: EXPECT_FALSE(y.src().isPlaying()) << c.d; break;
            case Call: EXPECT_EQ(clip, y.kity) << c.d; break;
            case Meow: EXPECT_TRUE(clip == y.meo1 || clip == y.meo2) << c.d; break;
        }
        if (c.heard != Nothing) {
            EXPECT_TRUE(y.src().isPlaying()) << c.d;
        }
    }
}

TEST(Kitty, MeowsResumeOnceTheGameGoesOnAndMeo1IsOneInThree) {
    Yard y;
    y.g->isGameOver = true;
    auto follow = [&](int n) {
        for (int i = 0; i < n; ++i) {
            y.girl->setPosition(y.cat->position() + glm::vec3(0.0f, 0.0f, 1.0f));
            y.frames(1);
        }
    };
    follow(301);
    EXPECT_FALSE(y.src().isPlaying());
    y.g->isGameOver = false;
    follow(299);
    EXPECT_FALSE(y.src().isPlaying());
    follow(1);  // the first check after the game goes on
    EXPECT_TRUE(y.src().isPlaying());

    int meo1 = 0;
    const int n = 900;
    for (int i = 0; i < n; ++i) {
        y.kitty->meoing();  // the same choice as the check
        ASSERT_TRUE(y.src().clip == y.meo1 || y.src().clip == y.meo2);
        if (y.src().clip == y.meo1) ++meo1;
    }
    EXPECT_NEAR(double(meo1) / n, 1.0 / 3.0, 0.05);
}

TEST(Kitty, PauseFreezesTheCyclesButNotTheTicks) {
    Yard y;
    y.frames(301);
    ASSERT_TRUE(KittyProbe::isWalking(*y.kitty));
    y.rt.setTimeScale(0.0f);
    const float x = y.cat->position().x;
    y.frames(2000);  // far past the end of the run
    EXPECT_TRUE(KittyProbe::isWalking(*y.kitty));
    EXPECT_NEAR(y.cat->position().x - x, 2000 * 0.01f, 1e-2f);
    SceneObject& other = y.rt.create("anything");
    y.kitty->contactBegan(other);
    y.frames(31);  // a turn-around in progress finishes
    EXPECT_FALSE(KittyProbe::isHit(*y.kitty));
    EXPECT_EQ(KittyProbe::walkDirection(*y.kitty), -0.01f);
}

TEST(Kitty, NoControllerOrGirlMeansSilenceNotACrash) {
    Yard y;
    y.g->theGirl = nullptr;
    y.frames(700);
    EXPECT_FALSE(y.src().isPlaying());
    y.rt.destroy(&y.g->object());
    y.frames(700);
    EXPECT_FALSE(y.src().isPlaying());
}

}  // namespace
}  // namespace pw
