// The frogs: distances that make a frog jump or crawl, its move chains, dives, removal and
// respawn, the splash, the smash and its guts, skins, and the frogs of the pond scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/creature_scenes.h"
#include "content/play_scene.h"
#include "content/scene_names.h"
#include "creatures/frog_controller.h"
#include "creatures/frogs.h"
#include "creatures/water.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/effects.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/visibility.h"
#include "game/globals.h"

using namespace pw;

namespace {

// Fifty frames make a second, so a speed of 0.7 covers 0.014 units a frame.
constexpr double kDt = 0.02;  // one physics step a frame

// The parts of a frog that the tests look at.
struct Frog {
    // These are plain pointers that do not notice a removal, so a test that lets the frog
    // disappear must watch it through a Ref instead.
    SceneObject* obj = nullptr;
    FrogMine* mine = nullptr;
    AnimationController* anim = nullptr;
    Shape* capsule = nullptr;
    AudioSource* croak = nullptr;
};

// A frog as the scene has it, minus the animation graph, so that the triggers it sets
// stay set for the test to read.
Frog buildFrog(SceneObject& root) {
    Frog f;
    f.obj = &root;
    f.anim = &root.addPart<AnimationController>();
    f.capsule = &root.addPart<Shape>();
    f.capsule->kind = ShapeKind::Capsule;
    f.capsule->radius = 0.15f;
    f.capsule->height = 0.3f;
    // Half the height, so the capsule's lowest point is at the object's origin and a frog placed
    // at y = 0 stands on the ground.
    f.capsule->center = {0.0f, 0.15f, 0.0f};
    root.addPart<RigidBody>();
    f.croak = &root.addPart<AudioSource>();
    f.croak->clip = makeSilentClip("croak", 1.0f);
    SceneObject& body = root.runtime().create("frogsBody", &root);
    body.addPart<Renderer>().mesh = "frog";
    f.mine = &root.addPart<FrogMine>();
    f.mine->frog = &root;
    f.mine->frogsBody = &body;
    // The lake and the number are still unset here. World::frog fills them in for a single frog,
    // and FrogMaker does so for the copies it makes from a template that uses this same function.
    return f;
}

// The controller, the girl, a lake target far off, and the splash.
struct World {
    Runtime rt;
    Globals* g = nullptr;
    SceneObject* girl = nullptr;
    SceneObject* target = nullptr;
    SceneObject* splashObj = nullptr;
    ParticleEffect* splash = nullptr;

    World() {
        // Many tests count log messages to learn what a frog did, so the log has to be kept in
        // memory.
        rt.log().toMemory();
        rt.random().reseed(11);
        g = &rt.create("Globals").addPart<Globals>();
        girl = &rt.create("Girl");
        // Far beyond the 3 units within which a frog reacts, so it rests until a test brings her
        // closer.
        girl->setPosition({100.0f, 0.0f, 0.0f});
        g->theGirl = girl;
        target = &rt.create("target");
        target->setPosition({0.0f, 0.0f, -50.0f});

        splashObj = &rt.create("splasher");
        splashObj->addPart<AudioSource>().clip = makeSilentClip("splash", 1.0f);
        // The effect sits on a child while the sound is on the parent. Globals points to the
        // parent, and its Splasher part leads on to the effect.
        SceneObject& fx = rt.create("splash", splashObj);
        splash = &fx.addPart<ParticleEffect>();
        splash->look = "splash";
        splashObj->addPart<Splasher>().splasher = splash;
        g->splasher = splashObj;
    }
    Frog frog(glm::vec3 at, int num = 0) {
        SceneObject& o = rt.create("frog");
        o.setPosition(at);
        Frog f = buildFrog(o);
        f.mine->lake = target;
        f.mine->frogNum = num;
        return f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    int frogsAlive() const {
        int n = 0;
        // Removed objects can still be in the list, so only live ones count.
        for (auto& o : rt.objects())
            if (o->alive() && o->getPart<FrogMine>()) ++n;
        return n;
    }
    FrogMine* firstFrog() const {
        for (auto& o : rt.objects())
            if (o->alive())
                if (auto* m = o->getPart<FrogMine>()) return m;
        return nullptr;
    }
};

// With no animation graph to use them up, triggers stay set from one step to the next. Tests that
// check several operations on one frog clear them in between, or an old trigger would pass for a
// new one.
void clearTriggers(AnimationController& a) {
    for (const char* t : {"Idle", "Jump", "Crawl", "Swim", "TurnLeft", "TurnRight", "Tongue", "Smashed"})
        a.resetTrigger(t);
}

// ---------------------------------------------------------------- the wandering frog

TEST(FrogMine, GirlsDistanceDecidesJumpCrawlOrRest) {
    // Below 2.5 the frog jumps, and between 2.5 and 3 it crawls, with both limits excluded. Idle
    // is set in each case but the crawl, so a jump sets Jump and Idle together.
    struct Case {
        float d;
        bool jump, crawl, idle, moving;
        float speed;
        bool moved;
    };
    const Case cases[] = {
        {2.0f, true, false, true, false, 0.7f, false},   // close: jumps, and the tick itself never moves it
        {2.5f, false, false, true, false, 0.0f, false},  // exactly 2.5: neither
        {2.8f, false, true, false, true, 0.05f, true},
        {3.0f, false, false, true, false, 0.0f, false},
        {4.0f, false, false, true, false, 0.0f, false},
    };
    for (const auto& c : cases) {
        // Each distance gets its own world because speed and the moving flag outlast a frame and
        // would leak into the next case.
        World w;
        Frog f = w.frog({0.0f, 0.0f, 0.0f});
        w.girl->setPosition({c.d, 0.0f, 0.0f});
        w.frames(1);
        SCOPED_TRACE("d = " + std::to_string(c.d));
        EXPECT_EQ(f.anim->triggerSet("Jump"), c.jump);
        EXPECT_EQ(f.anim->triggerSet("Crawl"), c.crawl);
        EXPECT_EQ(f.anim->triggerSet("Idle"), c.idle);
        EXPECT_EQ(FrogMineProbe::isFrogMoving(*f.mine), c.moving);
        EXPECT_FLOAT_EQ(FrogMineProbe::speed(*f.mine), c.speed);
        const float travelled = distance(f.obj->position(), glm::vec3(0.0f));
        // A crawl covers 0.05 * 0.02 = 0.001 units in the frame. The jump only sets its speed of
        // 0.7 here; the steps come from frogJumping.
        EXPECT_NEAR(travelled, c.moved ? 0.05f * kDt : 0.0f, 1e-6f);
    }
}

TEST(FrogMine, CrawlGoesOnWhenTheGirlLeavesAndStopsOnTheLake) {
    World w;
    Frog f = w.frog({0.0f, 0.0f, 0.0f});
    // At 0.001 units a frame the lake is three and a half steps away, so the fourth step would
    // overshoot if it were not cut short at the target.
    w.target->setPosition({0.0f, 0.0f, -0.0035f});
    w.girl->setPosition({2.8f, 0.0f, 0.0f});
    w.frames(1);
    // At 5 units she is out of range for starting a crawl, so the second step shows that one
    // already under way carries on.
    w.girl->setPosition({5.0f, 0.0f, 0.0f});
    w.frames(1);
    EXPECT_NEAR(f.obj->position().z, -0.002f, 1e-6f);  // still 0.05 units a second
    EXPECT_LT(f.obj->forward().z, -0.999f);            // facing the lake
    // Ten more full steps would end at z = -0.012, well past the lake.
    w.frames(10);
    EXPECT_EQ(f.obj->position(), w.target->position());  // never past it
    EXPECT_LT(f.obj->forward().z, -0.999f);              // on the spot it keeps its heading
    EXPECT_TRUE(FrogMineProbe::isFrogMoving(*f.mine));
}

TEST(FrogMine, JumpingMovesOnTwentyFramesAndStoppingEndsTheChain) {
    World w;
    Frog f = w.frog({0.0f, 0.0f, 0.0f});
    w.girl->setPosition({2.0f, 0.0f, 0.0f});
    w.frames(1);  // a jump sets the speed
    // Out of reach she sets off no further jump or crawl, while the speed of 0.7 remains. All
    // movement from here on comes from the chain.
    w.girl->setPosition({10.0f, 0.0f, 0.0f});
    // Counts the frames in which the frog changed place, not the distance it covered.
    auto moves = [&](int n) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const glm::vec3 before = f.obj->position();
            w.frames(1);
            if (f.obj->position() != before) ++m;
        }
        return m;
    };
    auto jump = [&] {
        const glm::vec3 before = f.obj->position();
        EXPECT_TRUE(f.mine->callByName("frogJumping"));
        return f.obj->position() != before;  // the first step comes at once
    };

    EXPECT_TRUE(jump());
    // The step made by the call plus 19 more make the 20 of a chain. In the other 21 of these 40
    // frames the frog stands still, and the counter is back at zero.
    EXPECT_EQ(moves(40), 19);
    EXPECT_EQ(FrogMineProbe::cntr(*f.mine), 0);
    // Twenty steps of 0.014 come to 0.28 units, towards the lake on the -z side.
    EXPECT_NEAR(f.obj->position().z, -20 * 0.7f * float(kDt), 1e-4f);

    EXPECT_TRUE(jump());
    EXPECT_EQ(moves(5), 5);
    // Six of the 20 steps are done by now. Stopping drops the remaining 14 and resets the counter,
    // without which the next chain would start part of the way through and end early.
    f.mine->callByName("frogStopping");
    EXPECT_EQ(w.rt.log().count("I am Idling"), 1);
    EXPECT_EQ(FrogMineProbe::cntr(*f.mine), 0);
    EXPECT_EQ(moves(10), 0);

    EXPECT_TRUE(jump());
    EXPECT_EQ(moves(40), 19);  // a full chain again
}

TEST(FrogMine, CroaksOnlyWhileCrawling) {
    for (bool crawling : {true, false}) {
        World w;
        Frog f = w.frog({0.0f, 0.0f, 0.0f});
        w.girl->setPosition({crawling ? 2.8f : 6.0f, 0.0f, 0.0f});
        // This frame lets the girl's distance decide whether the frog is crawling; frogMoving then
        // only reads that state. It is called in both cases, so the call alone does not make the
        // sound.
        w.frames(1);
        f.mine->callByName("frogMoving");
        EXPECT_EQ(f.croak->isPlaying(), crawling);
    }
}

TEST(FrogMine, OnlyALowerCaseLakeInTheNameStartsADive) {
    struct Case {
        const char* name;
        bool dives;
    };
    // The word may stand anywhere in the name, at the start or the end, but its case must match:
    // "bigLake" is no lake.
    const Case cases[] = {{"lakeWater", true}, {"the lake", true}, {"bigLake", false}, {"Girl", false}};
    for (const auto& c : cases) {
        World w;
        Frog f = w.frog({1.0f, 0.0f, 2.0f});
        // The splash must be silent before any contact, or the checks after it would prove
        // nothing.
        w.frames(2);
        EXPECT_FALSE(w.splash->isPlaying());
        EXPECT_FALSE(w.splash->emitting);

        SceneObject& other = w.rt.create(c.name);
        // The same spot as the frog, so the two overlap on the very next frame.
        other.setPosition({1.0f, 0.0f, 2.0f});
        auto& box = other.addPart<Shape>();
        box.isTrigger = true;
        w.frames(1);

        SCOPED_TRACE(c.name);
        // Each contact is logged, whatever it is with; only the dive depends on the name.
        EXPECT_EQ(w.rt.log().count(std::string("Frog hit ") + c.name), 1);
        EXPECT_EQ(w.rt.log().count("I am diving"), c.dives ? 1 : 0);
        EXPECT_EQ(f.capsule->enabled, !c.dives);
        EXPECT_EQ(w.splash->isPlaying(), c.dives);
        EXPECT_EQ(w.splash->emitting, c.dives);
        EXPECT_EQ(w.splashObj->getPart<AudioSource>()->isPlaying(), c.dives);
        if (c.dives) {
            // The effect is moved to where the frog went in, which is why the frog does not start
            // at the origin.
            EXPECT_EQ(w.splash->object().position(), glm::vec3(1.0f, 0.0f, 2.0f));
        }
        w.frames(10);
        // Compares two truth values, so this also demands that a frog which did not dive has not
        // sunk.
        EXPECT_EQ(f.obj->position().y < -0.1f, c.dives);  // without its capsule it sinks
    }
}

TEST(FrogMine, RemovalBelowMinusFiveClearsTheFlagOfItsNumber) {
    struct Case {
        int num;
        bool frog1After, frog2After;
    };
    // Number 1 clears the first flag, and the other numbers tried, 0 and 2, both clear the second.
    // Setting both flags beforehand shows that the other one is left alone.
    const Case cases[] = {{1, false, true}, {0, true, false}, {2, true, false}};
    for (const auto& c : cases) {
        World w;
        Frog f = w.frog({0.0f, 0.0f, 0.0f}, c.num);
        w.g->isFrog1 = true;
        w.g->isFrog2 = true;
        w.frames(1);
        w.rt.create("lake").addPart<Shape>().isTrigger = true;
        // The Ref turns false when the frog is removed, which ends the loop; f.obj would give no
        // sign of it.
        Ref<SceneObject> frog(f.obj);
        int n = 0;
        // The limit of 200 frames, 4 seconds, keeps the test from hanging if the frog is never
        // removed.
        for (; n < 200 && frog; ++n) {
            w.frames(1);
            if (frog) {
                EXPECT_GE(frog->position().y, -5.0f);  // removed on the tick it drops below
            }
        }
        SCOPED_TRACE("frogNum " + std::to_string(c.num));
        EXPECT_FALSE(frog);
        // More than 0.6 seconds pass, so it is the depth that removes the frog and not the dive
        // itself.
        EXPECT_GT(n, 30);  // it sank first
        EXPECT_EQ(w.g->isFrog1, c.frog1After);
        EXPECT_EQ(w.g->isFrog2, c.frog2After);
    }
}

TEST(FrogMine, PausedFrogStaysWhereItIs) {
    World w;
    Frog f = w.frog({0.0f, 0.0f, 0.0f});
    w.girl->setPosition({2.8f, 0.0f, 0.0f});
    w.frames(1);
    f.mine->callByName("frogJumping");
    // Taken after the call, since frogJumping makes its first step at once even before time is
    // stopped. Both the crawl and the other 19 steps of the chain are then pending, and neither
    // may move the frog.
    const glm::vec3 at = f.obj->position();
    w.rt.setTimeScale(0.0f);
    w.frames(30);
    EXPECT_EQ(f.obj->position(), at);
}

// ---------------------------------------------------------------- the spawner

struct Spawner {
    World w;
    SceneObject* anchor = nullptr;
    SceneObject* circle = nullptr;
    FrogPlace* place = nullptr;
    Renderer* pad = nullptr;

    Spawner() {
        anchor = &w.rt.create("anchor");
        anchor->setPosition({10.0f, 0.5f, -3.0f});
        circle = &w.rt.create("lakeCircle");
        circle->setPosition({0.0f, 0.0f, 10.0f});
        pad = &circle->addPart<Renderer>();
        pad->mesh = "lilypad";
        place = &circle->addPart<FrogPlace>();
        w.frames(1);  // the controller's first frame draws numbers of its own
        // From here the maker's draws are the first ones from seed 11, so a test can repeat them
        // with a generator of its own.
        w.rt.random().reseed(11);
        // The maker comes after the frame above, so its first tick falls in the first frame that a
        // test runs.
        auto& maker = w.rt.create("frogMaker").addPart<FrogMaker>();
        maker.frog = makeTemplate("frog", [](SceneObject& root) { buildFrog(root); });
        maker.frogP1 = anchor;
        maker.lake1 = w.target;
        maker.lakeCircle = circle;
    }
    // Expects frog number 1 to be alive. It puts the frog below the removal depth of -5 directly,
    // so one frame is enough and no dive or splash is involved. A failed ASSERT in here leaves
    // only this helper; the calling test goes on.
    void dropFrog() {
        FrogMine* m = w.firstFrog();
        ASSERT_NE(m, nullptr);
        m->object().getPart<Shape>()->enabled = false;  // else the ground holds it up
        m->object().setPosition({0.0f, -6.0f, 0.0f});
        w.frames(1);
        ASSERT_EQ(w.frogsAlive(), 0);
        ASSERT_FALSE(w.g->isFrog1);
    }
};

TEST(FrogMaker, FirstFrameMakesFrogOneNearTheAnchorFromTwoDraws) {
    Spawner s;
    // Same seed and same order as the maker: x is drawn first, then z. Swapping the two would give
    // other numbers.
    Random expected(11);
    const float x = expected.range(-2.0f, 2.0f);
    const float z = expected.range(1.0f, 2.0f);
    s.w.frames(1);
    ASSERT_EQ(s.w.frogsAlive(), 1);
    FrogMine* m = s.w.firstFrog();
    EXPECT_EQ(m->frogNum, 1);
    EXPECT_EQ(m->lake.get(), s.w.target);
    EXPECT_TRUE(s.w.g->isFrog1);
    const glm::vec3 p = m->object().position();
    EXPECT_FLOAT_EQ(p.x, 10.0f + x);
    // The height is the anchor's own; no draw goes into it.
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, -3.0f + z);
    s.w.frames(20);
    EXPECT_EQ(s.w.frogsAlive(), 1);  // one frog number 1 at a time
}

TEST(FrogMaker, RespawnWaitsUntilTheLakeCircleIsOutOfEveryView) {
    Spawner s;
    s.w.frames(1);
    s.dropFrog();
    // Never reported on yet: counts as seen.
    s.w.frames(20);
    EXPECT_EQ(s.w.frogsAlive(), 0);

    SceneObject& camObj = s.w.rt.create("camera");
    camObj.addPart<Camera>();  // at the origin, looking along +z at the circle
    SceneObject& other = s.w.rt.create("camera2");
    other.addPart<Camera>();
    // This camera looks away from the circle from the start, so the flag checked below shows that
    // being seen by one camera of two is enough.
    other.setRotation(glm::angleAxis(glm::radians(180.0f), kWorldUp));
    s.w.frames(5);
    EXPECT_TRUE(s.place->isThisVisible);
    EXPECT_EQ(s.w.frogsAlive(), 0);

    camObj.setRotation(glm::angleAxis(glm::radians(180.0f), kWorldUp));  // both look away now
    s.w.frames(1);
    EXPECT_FALSE(s.place->isThisVisible);
    EXPECT_EQ(s.w.frogsAlive(), 0);  // the report comes after the frame ticks
    s.w.frames(1);
    EXPECT_EQ(s.w.frogsAlive(), 1);
    EXPECT_TRUE(s.w.g->isFrog1);
}

TEST(FrogMaker, AFrogNotNumberOneIsNeverReplaced) {
    Spawner s;
    s.w.frames(1);
    FrogMine* m = s.w.firstFrog();
    // Its removal now clears the second flag and leaves isFrog1 set, which to the maker means that
    // frog number 1 still lives.
    m->frogNum = 2;
    // Rules out visibility as the reason that no new frog comes.
    s.place->isThisVisible = false;  // the circle is seen by nobody
    m->object().getPart<Shape>()->enabled = false;
    m->object().setPosition({0.0f, -6.0f, 0.0f});
    s.w.frames(10);
    EXPECT_TRUE(s.w.g->isFrog1);
    EXPECT_EQ(s.w.frogsAlive(), 0);
}

// ---------------------------------------------------------------- the driven frog

struct DrivenFrog : ::testing::Test {
    Runtime rt;
    SceneObject* frog = nullptr;
    AnimationController* anim = nullptr;
    Renderer* skin = nullptr;
    FrogController* fc = nullptr;
    TemplateRef guts = makeTemplate("guts", [](SceneObject& root) {
        // Guts are counted and cleared by this tag, not through the frog that left them.
        root.tag = "Guts";
        root.addPart<ParticleEffect>().look = "guts";
    });
    std::vector<MaterialRef> skins;

    void SetUp() override { fc = &make("frog"); }
    // Built as a copy, so that the fields are set before the creation call takes its parts.
    FrogController& make(const std::string& name) {
        // make can run more than once in a test. Each call replaces the skins and points frog,
        // anim and skin at the newest frog, while fc is set by SetUp alone and stays with the
        // first.
        skins.clear();
        // The order gives each skin its index, which the skin and key tests below rely on.
        for (const char* n : {"blue", "balckOnRedSpot", "orangeBlackBlue", "redGreenBlack", "yellow", "yellowOnBlack"})
            skins.push_back(makeMaterial(n));
        Ref<SceneObject> copy = rt.copy(makeTemplate(name, [this](SceneObject& root) {
            root.addPart<AnimationController>();
            SceneObject& body = rt.create("body", &root);
            body.addPart<Renderer>().mesh = "frog";
            auto& c = root.addPart<FrogController>();
            c.frog = &root;
            c.frogsBody = &body;
            c.guts = guts;
            c.blue = skins[0];
            c.balckOnRedSpot = skins[1];
            c.orangeBlackBlue = skins[2];
            c.redGreenBlack = skins[3];
            c.yellow = skins[4];
            c.yellowOnBlack = skins[5];
        }));
        frog = copy.get();
        anim = frog->getPart<AnimationController>();
        skin = frog->getPartInChildren<Renderer>();
        return *frog->getPart<FrogController>();
    }
    size_t gutsCount() const { return rt.findAllWithTag("Guts").size(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
};

TEST_F(DrivenFrog, TwoQuickSmashesLeaveTwoGutsThatGoOneByOne) {
    fc->Smashed();
    EXPECT_TRUE(anim->triggerSet("Smashed"));
    // One frame between the smashes keeps their delays apart: the first guts are due at 0.1
    // seconds, the second at 0.12.
    frames(1);
    fc->Smashed();
    // Nothing appears at the moment of the smash; the guts come after the delay.
    EXPECT_EQ(gutsCount(), 0u);
    frames(4);  // 0.1 s after the first
    EXPECT_EQ(gutsCount(), 1u);
    EXPECT_TRUE(FrogControllerProbe::smashed(*fc));
    frames(2);
    EXPECT_EQ(gutsCount(), 2u);
    // An animation call clears one set of guts and no more, so it takes Idle and then Jump to
    // remove both. Idle also ends the smashed state.
    fc->Idle();
    EXPECT_EQ(gutsCount(), 1u);
    EXPECT_FALSE(FrogControllerProbe::smashed(*fc));
    fc->Jump();
    EXPECT_EQ(gutsCount(), 0u);
    fc->Crawl();
    EXPECT_EQ(gutsCount(), 0u);
    EXPECT_FALSE(FrogControllerProbe::gutsEx(*fc));  // nothing found is normal
}

TEST_F(DrivenFrog, GutsOutliveAQuickIdleAndLandWhereTheFrogIsThen) {
    fc->Smashed();
    // Only 0.04 seconds have passed, so Idle finds no guts to clear, and it does not call off
    // those still to come.
    frames(2);
    frog->setPosition({3.0f, 0.0f, 1.0f});
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), kWorldUp);
    frog->setRotation(turned);
    fc->Idle();
    frames(4);
    auto all = rt.findAllWithTag("Guts");
    ASSERT_EQ(all.size(), 1u);
    // The place is read when the guts appear, not when the smash began, so they follow the frog's
    // move and its turn.
    EXPECT_EQ(all[0]->position(), glm::vec3(3.0f, 0.0f, 1.0f));
    EXPECT_NEAR(std::abs(glm::dot(all[0]->rotation(), turned)), 1.0f, 1e-5f);
    // Another second goes by without the guts disappearing on their own; only the next animation
    // takes them away.
    frames(50);
    EXPECT_EQ(gutsCount(), 1u);
    fc->Tongue();
    EXPECT_EQ(gutsCount(), 0u);
}

TEST_F(DrivenFrog, AnimationsSetTheirTriggerAndOnlyTurnsUseRootMotion) {
    struct Case {
        const char* op;
        bool rootMotion;
    };
    const Case cases[] = {{"Idle", false},     {"Jump", false},    {"Crawl", false},   {"Tongue", false},
                          {"Swim", false},     {"Smashed", false}, {"TurnLeft", true}, {"TurnRight", true}};
    for (const auto& c : cases)
        for (bool before : {false, true}) {
            clearTriggers(*anim);
            anim->rootMotion = before;
            EXPECT_TRUE(fc->callByName(c.op));
            EXPECT_TRUE(anim->triggerSet(c.op)) << c.op;
            EXPECT_EQ(anim->rootMotion, c.rootMotion) << c.op;
        }
}

TEST_F(DrivenFrog, SkinsChangeTheMaterialAndNothingElse) {
    // Guts on the ground, no trigger set and root motion on: a skin change that touched any of
    // these would show up below.
    fc->Smashed();
    frames(6);
    ASSERT_EQ(gutsCount(), 1u);
    clearTriggers(*anim);
    anim->rootMotion = true;
    const char* ops[] = {"Blue", "BalckOnRedSpot", "OrangeBlackBlue", "RedGreenBlack", "Yellow", "YellowOnBlack"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(fc->callByName(ops[i]));
        EXPECT_EQ(skin->sharedMaterial, skins[i]) << ops[i];
        EXPECT_EQ(gutsCount(), 1u);
        EXPECT_TRUE(anim->rootMotion);
    }
    for (const char* t : {"Idle", "Jump", "Crawl", "Tongue", "Swim", "Smashed", "TurnLeft", "TurnRight"})
        EXPECT_FALSE(anim->triggerSet(t));
}

TEST_F(DrivenFrog, AnyFrogsAnimationClearsAnotherFrogsGuts) {
    FrogController* first = fc;
    // This moves the fixture's frog, anim and skin to the second frog, so the first is kept
    // through its controller.
    FrogController& second = make("frog2");
    second.Smashed();
    frames(6);
    ASSERT_EQ(gutsCount(), 1u);
    // The guts are looked up by tag across the whole runtime, so the first frog clears what the
    // second one left.
    first->Swim();
    EXPECT_EQ(gutsCount(), 0u);
}

TEST_F(DrivenFrog, KeysPlayAnimationsAndStepThroughSkinsBothWays) {
    frog->addPart<FrogKeys>().controller = fc;
    frames(1);
    const struct {
        const char* key;
        const char* trigger;  // or null
        int skin;             // or -1
    } presses[] = {
        {"3", "Crawl", -1}, {"8", "TurnRight", -1}, {"9", nullptr, 0}, {"9", nullptr, 1},
        {"0", nullptr, 0},  {"0", nullptr, 5},  // round to the last
        {"9", nullptr, 0},  {"5", "Swim", -1},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.key);
        clearTriggers(*anim);
        rt.input().pressKey(p.key);
        // If a held key counted on each frame, the first "9" would already reach skin 1.
        frames(2);  // held: it counts once
        rt.input().releaseKey(p.key);
        if (p.trigger) {
            EXPECT_TRUE(anim->triggerSet(p.trigger));
        }
        if (p.skin >= 0) {
            EXPECT_EQ(skin->sharedMaterial, skins[size_t(p.skin)]);
        }
    }
}

// ---------------------------------------------------------------- the pond scene

struct PondFrogs : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        rt.setSettings(std::make_unique<MemorySettings>());
        rt.log().toMemory();
        rt.setSceneBuilder([](Runtime& r) {
            // The play scene has to come first, because it creates the controller whose Globals
            // the frogs need.
            buildPlayScene(r);
            // Adds the frogs only where the play scene has not done so; a second maker would upset
            // the count of frogs.
            if (!r.findByName("frogMaker"))
                buildFrogsAndWater(r, *r.findByName(names::kController)->getPart<Globals>());
        });
        rt.loadScene();
        // Gives the maker time to produce its first frog, which the tests expect to find at once.
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
    }
    FrogMine* wanderer() const {
        for (auto& o : rt.objects())
            if (o->alive())
                if (auto* m = o->getPart<FrogMine>()) return m;
        return nullptr;
    }
};

TEST_F(PondFrogs, TheWandererJumpsTowardTheLakeDivesAndComesBack) {
    Globals& g = *Globals::instance;
    FrogMine* m = wanderer();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frogNum, 1);
    ASSERT_TRUE(m->lake);
    EXPECT_TRUE(g.isFrog1);
    ASSERT_TRUE(g.theGirl);

    // Chased from behind, it hops toward the lake, resting between hops, until it dives.
    Ref<SceneObject> frog(&m->object());
    const glm::vec3 lake = m->lake->position();
    const float start = distance(frog->position(), lake);
    int n = 0;
    // Stops after a minute of game time if the frog never reaches the water.
    for (; n < 60 * 60 && rt.log().count("I am diving") == 0; ++n) {
        const glm::vec3 away = glm::normalize(frog->position() - lake);
        // She is put back on each frame, 1.5 units behind the frog on the side away from the lake.
        // That is inside the 2.5 that set off a jump, so she drives it on however far it has gone.
        g.theGirl->setPosition(frog->position() + away * 1.5f);
        frames(1);
    }
    ASSERT_EQ(rt.log().count("I am diving"), 1);
    // At least two rests show that the frog got there in several hops.
    EXPECT_GE(rt.log().count("I am Idling"), 2);
    EXPECT_LT(distance(frog->position(), lake), start - 1.0f);
    EXPECT_LT(glm::length(glm::vec2(frog->position().x, frog->position().z)), 7.0f);  // in the water
    EXPECT_GT(n, 60 * 3);  // a hop at a time, not a dash
    // Two objects can be the one it touches, so their counts are added, and the sum must be a
    // single contact.
    EXPECT_EQ(rt.log().count("Frog hit lakeWater") + rt.log().count("Frog hit lakeWater turned"), 1);
    ASSERT_TRUE(g.splasher);
    EXPECT_TRUE(g.splasher->getPart<Splasher>()->splasher->isPlaying());
    // Two seconds are enough to sink to the removal depth.
    for (n = 0; n < 120 && frog; ++n) frames(1);
    EXPECT_FALSE(frog);
    EXPECT_FALSE(g.isFrog1);

    // The girl stands at the water, so the camera behind her sees the lake circle: no frog
    // until nobody does.
    FrogPlace* place = nullptr;
    for (auto& o : rt.objects())
        if (o->alive() && (place = o->getPart<FrogPlace>())) break;
    ASSERT_NE(place, nullptr);
    frames(30);
    ASSERT_TRUE(place->isThisVisible);
    EXPECT_EQ(wanderer(), nullptr);
    // A circle that is not drawn is seen by no camera, which saves moving the girl and her camera.
    place->object().getPart<Renderer>()->enabled = false;
    // The visibility report comes at the end of a frame, so the maker can act on it only in the
    // second one.
    frames(2);
    EXPECT_NE(wanderer(), nullptr);
    EXPECT_TRUE(g.isFrog1);
}

// She runs straight over the frog: its rules hear of her once, and nothing else follows.
TEST_F(PondFrogs, TheGirlRunningOverTheWandererIsReportedOnce) {
    Globals& g = *Globals::instance;
    FrogMine* m = wanderer();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(g.theGirl && g.joyStick);
    auto* stick = g.joyStick->getPart<UiJoystick>();
    ASSERT_NE(stick, nullptr);
    Ref<SceneObject> frog(&m->object());
    const glm::vec3 start = frog->position();
    // From beyond the frog's reach on one side to well past it on the other.
    g.theGirl->setPosition(start + glm::vec3(3.2f, 0.0f, 0.0f));
    g.isGameOver = false;
    stick->set(1.0f, 0.0f);  // the scene's walk direction takes her towards -x
    frames(60 * 2);
    stick->release();
    frames(2);
    // Measured from where the frog first stood, since it may have moved meanwhile. She has to
    // cover more than 5.2 units.
    EXPECT_LT(g.theGirl->position().x, start.x - 2.0f) << "she did not get past the frog";
    EXPECT_EQ(rt.log().count("Frog hit Girl"), 1);
    EXPECT_EQ(rt.log().count("I am diving"), 0);
    ASSERT_TRUE(frog);
    EXPECT_GT(frog->position().y, -0.01f) << "still on the meadow";
}

TEST_F(PondFrogs, WaterCyclesSixteenPicturesOnThePondsMaterial) {
    Water* w = nullptr;
    for (auto& o : rt.objects())
        if (o->alive() && (w = o->getPart<Water>())) break;
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->waters.size(), 16u);
    EXPECT_EQ(w->watersM.size(), 16u);
    EXPECT_EQ(w->waters[15].texture, "water15");
    Renderer* r = w->object().getPart<Renderer>();
    ASSERT_TRUE(r && r->sharedMaterial);
    EXPECT_EQ(r->mesh, "water");
    // SetUp has already run 3 frames, so these make 12, and 12 / 60 = 0.2.
    frames(9);  // 0.2 s in
    EXPECT_EQ(r->sharedMaterial->texture("_MainTex"), "water2");
}

TEST_F(PondFrogs, KeysDriveThePondFrog) {
    SceneObject* pet = rt.findByName("pondFrog");
    ASSERT_NE(pet, nullptr);
    Renderer* body = pet->getPartInChildren<Renderer>();
    ASSERT_NE(body, nullptr);
    // The key is down for exactly one frame, so each press is one event.
    auto press = [&](const char* key) {
        rt.input().pressKey(key);
        frames(1);
        rt.input().releaseKey(key);
    };
    press("6");
    // With the frame inside press this makes 9 frames, 0.15 seconds, which is past the 0.1 that
    // guts take to appear.
    frames(8);
    EXPECT_EQ(rt.findAllWithTag("Guts").size(), 1u);
    // This frog has an animation graph, so the trigger is used up and shows as a state, unlike in
    // the driven frog tests.
    EXPECT_EQ(pet->getPart<AnimationController>()->currentState(), "Smashed");
    press("1");
    EXPECT_EQ(rt.findAllWithTag("Guts").size(), 0u);
    press("9");
    ASSERT_TRUE(body->sharedMaterial);
    EXPECT_EQ(body->sharedMaterial->name, "frogBlue");
    press("0");  // back round to the last skin
    EXPECT_EQ(body->sharedMaterial->name, "frogYellowOnBlack");
    press("7");
    frames(40);
    // Multiplying by the inverse of the starting heading, 150 degrees, leaves only the turn made
    // since. The angle carries no direction, so this checks how far the frog turned and not which
    // way.
    EXPECT_NEAR(glm::degrees(glm::angle(pet->rotation() * glm::inverse(glm::angleAxis(glm::radians(150.0f), kWorldUp)))),
                90.0f, 4.0f);  // a quarter turn, played with root motion
}

}  // namespace
