// The spinner and the camera-facing object, and a ten-minute run of the whole pond with
// the built-in player, watching what the wildlife does to the scene's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "content/creature_scenes.h"
#include "content/play_scene.h"
#include "content/scene_layout.h"
#include "content/scene_names.h"
#include "creatures/birds.h"
#include "creatures/butterflies.h"
#include "creatures/kitty.h"
#include "creatures/scenery.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/settings.h"
#include "engine/visibility.h"
#include "game/globals.h"

namespace pw {
namespace {

// Degrees turned about the object's forward axis, from its right axis, 0..360.
float rollOf(const SceneObject& o) {
    // Only x and y of the right axis are read, so the result is a roll only while the object's
    // forward lies along world z.
    const glm::vec3 r = o.right();
    // atan2 answers from -180 to 180, so a right axis of (0, -1) gives -90, which the next step
    // lifts to 270.
    float a = glm::degrees(std::atan2(r.y, r.x));
    return a < 0.0f ? a + 360.0f : a;
}

// The turn counts frames, not seconds: the first two rows both last one second, yet 60 ticks turn
// 120 degrees and 30 ticks turn 60.
TEST(Scenery, SpinFollowsTheFrameRateAndGoesOnWhilePaused) {
    struct Case {
        double dt;
        float timeScale;
        int ticks;
        float degrees;
    } cases[] = {{1.0 / 60.0, 1.0f, 60, 120.0f}, {1.0 / 30.0, 1.0f, 30, 60.0f}, {1.0 / 60.0, 0.0f, 45, 90.0f}};
    for (const Case& c : cases) {
        Runtime rt;
        rt.log().toMemory();
        SceneObject& wheel = rt.create("wheel");
        wheel.setRotation(lookRotation({1.0f, 0.0f, 0.0f}));  // its own axis, not the world's
        const glm::vec3 axis = wheel.forward();
        wheel.addPart<DonoutRotation>();
        rt.setTimeScale(c.timeScale);
        rt.frame(c.dt);  // first frame: the spin starts with its first tick
        for (int i = 1; i < c.ticks; ++i) rt.frame(c.dt);
        // One second of ticks (or 45 paused ones) at 2 degrees each.
        const glm::vec3 up0 = lookRotation({1.0f, 0.0f, 0.0f}) * glm::vec3(0, 1, 0);
        // The angle between two vectors has no sign and stops at 180, so the cases stay below that
        // and the direction is left to the unrotated wheel at the end.
        EXPECT_NEAR(angle(up0, wheel.up()), c.degrees, 0.05f) << c.dt;
        EXPECT_NEAR(glm::dot(wheel.forward(), axis), 1.0f, 1e-5f);
    }
    Runtime rt;
    SceneObject& wheel = rt.create("wheel");
    wheel.addPart<DonoutRotation>();
    for (int i = 0; i < 30; ++i) rt.frame(1.0 / 60.0);
    EXPECT_NEAR(rollOf(wheel), 60.0f, 0.05f);  // counter-clockwise about +z
}

TEST(Scenery, FacingObjectFollowsTheMainCamera) {
    Runtime rt;
    rt.log().toMemory();
    Globals& g = rt.create("controller").addPart<Globals>();
    // Switched off before the first frame, so the controller serves only to hold the mainCam set
    // by hand below.
    g.enabled = false;
    SceneObject& cam = rt.create("mainCamera");
    auto& camera = cam.addPart<Camera>();
    g.mainCam = &cam;
    SceneObject& other = rt.create("faceCamera");
    other.addPart<Camera>().depth = 1;
    SceneObject& flower = rt.create("flower");
    flower.setPosition({1.0f, 1.0f, 1.0f});
    flower.addPart<particlesScript>();
    rt.frame(1.0 / 60.0);

    // Seen from the flower at (1, 1, 1), the third spot is 8 up and only 0.5 along z. That is
    // nearly overhead, where keeping the right axis level is hardest, but not exactly overhead,
    // where level would have no single answer.
    const glm::vec3 spots[] = {{1, 1, 10}, {-5, 3, 1}, {1, 9, 1.5f}, {4, 1, -7}};
    int n = 0;
    for (const glm::vec3& at : spots) {
        // Both switches stay thrown for the spots that follow, so the last two run paused and with
        // the main camera disabled. The flower must go by Globals::mainCam, not by which camera is
        // enabled.
        if (n == 1) rt.setTimeScale(0.0f);  // paused: still facing
        if (n == 2) camera.enabled = false;  // another camera is the active one
        cam.setPosition(at);
        rt.frame(1.0 / 60.0);
        const glm::vec3 want = glm::normalize(at - flower.position());
        EXPECT_NEAR(glm::dot(flower.forward(), want), 1.0f, 1e-5f) << n;
        EXPECT_NEAR(glm::dot(flower.right(), kWorldUp), 0.0f, 1e-5f) << n;  // upright
        ++n;
    }
    // On the camera's own spot there is nothing to face: it keeps its turn.
    const glm::quat before = flower.rotation();
    cam.setPosition(flower.position());
    rt.frame(1.0 / 60.0);
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(flower.rotation(), before)), 1.0f, 1e-6f);
    rt.destroy(&cam);
    rt.frame(1.0 / 60.0);  // no camera, no harm
}

// ---------------------------------------------------------------- the whole pond

// Could the girl or a kitty touch this catcher? Its box must lie over the water and above a kitty.
bool layoutReachable(const SceneObject& catcher) {
    // A catcher without a shape counts as reachable, so the caller's check fails on it instead of
    // skipping it.
    const Shape* s = catcher.getPart<Shape>();
    if (!s) return true;
    // Rotation is not applied, so this holds for boxes aligned with the world axes.
    const glm::vec3 c = catcher.position() + s->center, h = s->size * 0.5f;
    // Height decides first: a box centred at y = 2 and 3 tall has its bottom at 0.5 and is
    // reachable wherever it stands.
    if (c.y - h.y < 0.6f) return true;
    // One of the four ground-plan corners over open ground is enough to make it reachable.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            if (layout::onOpenGround(c + glm::vec3(sx * h.x, 0.0f, sz * h.z), 0.0f)) return true;
    return false;
}

void loadPond(Runtime& rt) {
    rt.log().toMemory();
    rt.setSettings(std::make_unique<MemorySettings>());
    // The wildlife is added only when the play scene has none, since a second set would double the
    // counts the tests expect, such as four kitties for two.
    rt.setSceneBuilder([](Runtime& r) {
        buildPlayScene(r);
        // Until the scene builder brings the wildlife itself.
        if (!r.findByName("wildlife"))
            if (SceneObject* o = r.findByName(names::kController))
                if (auto* g = o->getPart<Globals>()) buildWildlife(r, *g);
    });
    rt.loadScene();
}

TEST(WildlifeScene, PondCarriesEveryCreatureAndEffect) {
    Runtime rt;
    loadPond(rt);
    for (int i = 0; i < 3; ++i) rt.frame(1.0 / 60.0);
    Globals& g = *Globals::instance;

    int kitties = 0, birds = 0, spinners = 0, facers = 0, catchers = 0, makers = 0;
    for (auto& o : rt.objects()) {
        // The list can still hold destroyed objects, which must not be counted.
        if (!o->alive()) continue;
        if (auto* k = o->getPart<Kitty>()) {
            ++kitties;
            EXPECT_TRUE(k->meo1 && k->meo2 && k->KityKity);
            auto* anim = o->getPart<AnimationController>();
            ASSERT_NE(anim, nullptr);
            // Playing an unknown state is silently ignored, so a missing name would show up only
            // as a creature that does not animate.
            for (const char* st : {"kitRun", "kitIdle", "kitJump"}) EXPECT_TRUE(anim->hasState(st)) << st;
            EXPECT_NE(o->getPart<AudioSource>(), nullptr);
        }
        if (auto* b = o->getPart<Bird>()) {
            ++birds;
            auto* anim = o->getPart<AnimationController>();
            ASSERT_NE(anim, nullptr);
            for (const char* st : {"Idle", "peck", "ruffle", "sing", "fly", "landing"}) EXPECT_TRUE(anim->hasState(st)) << st;
            ASSERT_TRUE(b->place2);
            EXPECT_EQ(o->position(), b->place2->position());  // sitting on a bird place
        }
        if (auto* m = o->getPart<ButterfliesMaker>()) {
            ++makers;
            EXPECT_TRUE(m->butterfly);
        }
        spinners += o->getPart<DonoutRotation>() ? 1 : 0;
        facers += o->getPart<particlesScript>() ? 1 : 0;
        if (o->getPart<butterflyKiller>()) {
            ++catchers;
            EXPECT_FALSE(layoutReachable(*o));
        }
    }
    EXPECT_EQ(kitties, 2);
    EXPECT_EQ(birds, 4);
    EXPECT_EQ(makers, 1);
    EXPECT_EQ(catchers, 2);
    EXPECT_EQ(spinners, 1);
    EXPECT_EQ(facers, 1);

    // Bird places are told apart by name.
    std::vector<std::string> names;
    for (auto& group : g.allBirsPlaces)
        for (auto& p : group) names.push_back(p ? p->name : "");
    ASSERT_EQ(names.size(), 16u);
    // Both orders of each pair are tried because containment is one-sided: "a1" lies inside "a12"
    // but not the reverse. Being merely different is not enough.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < names.size(); ++j)
            if (i != j) {
                EXPECT_EQ(names[i].find(names[j]), std::string::npos) << names[i] << " " << names[j];
            }
}

struct Census {
    size_t peakObjects = 0;
    size_t peakRoutines = 0;
    size_t peakButterflies = 0;
    size_t peakKitties = 0;
    int turnArounds = 0;      // each adds one walk cycle that never ends
    int maxCyclesOneKitty = 0;
    int landings = 0;
    int startles = 0;
    int sceneLoads = 0;
    // An entry appears only at a bird's first landing, so a bird that never lands is absent, not
    // zero. The pointer serves as an identity only.
    std::map<const Bird*, int> flightsPerBird;
};

// 36000 frames at 60 a second make the 600 seconds. The seed is set before the pond is built, so
// random draws made while building repeat too.
void playTenMinutes(Census& c, uint64_t seed) {
    Runtime rt;
    rt.random().reseed(seed);
    loadPond(rt);
    Autopilot pilot(rt);
    pilot.setAutoplay(true);

    std::map<const Kitty*, float> direction;
    std::map<const Kitty*, int> cycles;
    std::map<const Bird*, bool> wasFlying;
    for (int frame = 0; frame < 36000; ++frame) {
        pilot.tick();
        rt.frame(1.0 / 60.0);
        // Peaks are sampled after the frame, so an object that comes and goes within one frame is
        // not seen.
        c.peakObjects = std::max(c.peakObjects, rt.objectCount());
        c.peakRoutines = std::max(c.peakRoutines, rt.routineCount());
        size_t butterflies = 0, kitties = 0;
        for (auto& o : rt.objects()) {
            if (!o->alive()) continue;
            if (o->templateName == "butterfly") ++butterflies;
            if (auto* k = o->getPart<Kitty>()) {
                ++kitties;
                const float d = KittyProbe::walkDirection(*k);
                // emplace leaves an existing entry alone, so the stored value is still the last
                // known direction. A kitty seen for the first time starts with one cycle, and
                // three turns bring it to four.
                auto [it, fresh] = direction.emplace(k, d);
                if (fresh) cycles[k] = 1;
                // A turn-around flips the direction once and lasts about 31 ticks, so looking once
                // a frame misses none.
                if (!fresh && it->second != d) {
                    it->second = d;
                    ++c.turnArounds;
                    c.maxCyclesOneKitty = std::max(c.maxCyclesOneKitty, ++cycles[k]);
                }
            }
            if (auto* b = o->getPart<Bird>()) {
                const bool f = BirdProbe::isFlying(*b);
                // A landing is flying last frame and not flying now. A bird not seen before reads
                // as false, so its first frame cannot count as one.
                if (wasFlying[b] && !f) {
                    ++c.landings;
                    ++c.flightsPerBird[b];
                }
                wasFlying[b] = f;
            }
        }
        c.peakButterflies = std::max(c.peakButterflies, butterflies);
        c.peakKitties = std::max(c.peakKitties, kitties);
    }
    // Startles are counted from their log line, which relies on loadPond keeping the log in
    // memory.
    c.startles = rt.log().count("HISHHHHHHHH");
    c.sceneLoads = rt.sceneLoads();
}

TEST(WildlifeSoak, TenMinutesOfPlayKeepTheSceneBounded) {
    Census c;
    playTenMinutes(c, 20260101);
    std::cout << "peak scene objects " << c.peakObjects << ", peak butterflies " << c.peakButterflies
              << ", peak kitties " << c.peakKitties << ", kitty turn-arounds " << c.turnArounds
              << " (most walk cycles on one kitty " << c.maxCyclesOneKitty << "), bird landings " << c.landings
              << ", peak timed routines " << c.peakRoutines << ", startles " << c.startles << ", scene loads " << c.sceneLoads << "\n";
    RecordProperty("peakObjects", int(c.peakObjects));
    RecordProperty("peakButterflies", int(c.peakButterflies));
    RecordProperty("kittyTurnArounds", c.turnArounds);
    // Releases every 50 s add 12; the catchers over the pond take each swarm within two minutes.
    EXPECT_LE(c.peakButterflies, 12u * 4u);
    // With a release every 50 s and a life of up to 120 s, three swarms can overlap, and the limit
    // of four leaves one spare. This lower bound demands one full swarm, or an empty pond would
    // pass.
    EXPECT_GE(c.peakButterflies, 12u);
    EXPECT_EQ(c.peakKitties, 2u);
    // Every bird keeps landing through its animation event, not just once.
    EXPECT_EQ(c.flightsPerBird.size() >= 4, true);
    // This loop sees only birds that landed at least once, so the size check before it is what
    // catches a bird that never did.
    for (auto& [bird, flights] : c.flightsPerBird) EXPECT_GE(flights, 5);
}

}  // namespace
}  // namespace pw
