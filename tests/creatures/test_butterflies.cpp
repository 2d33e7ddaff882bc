// Butterfly swarms: releases at the start and past every 50 seconds, each swarm bound for
// the other side, slow flight with a fixed attitude, and catchers that remove what they touch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "creatures/butterflies.h"
#include "engine/animation.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "game/globals.h"

namespace pw {
namespace {

// The animation graph sits in a function-local static, so it is built once and then shared by all
// butterflies, while the template around it is made anew on each call.
TemplateRef butterflyTemplate() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->defaultState = "fly 0";
        g->states.push_back({"fly 0", 0.4f, true, 1.0f, {}});
        return g;
    }();
    return makeTemplate("butterfly", [](SceneObject& root) {
        root.addPart<AnimationController>().graph = graph;
        root.addPart<Butterfly>();
        auto& s = root.addPart<Shape>();
        s.kind = ShapeKind::Sphere;
        s.radius = 1.0f;
        auto& body = root.addPart<RigidBody>();
        // Neither gravity nor pushes may move the body; otherwise the exact distances and resting
        // positions tested below would drift.
        body.kinematic = true;
        body.useGravity = false;
    });
}

// Two places a side, 40 units apart along x.
struct Meadow {
    Runtime rt;
    Globals* g = nullptr;
    ButterfliesMaker* maker = nullptr;

    explicit Meadow(bool withMaker = true) {
        // A fixed seed makes the random draws the same on each run.
        rt.random().reseed(3);
        rt.log().toMemory();
        g = &rt.create("controller").addPart<Globals>();
        g->enabled = false;
        const glm::vec3 places[2][2] = {{{-20, 1, -3}, {-20, 1, 3}}, {{20, 1, -3}, {20, 1, 3}}};
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 2; ++k) {
                SceneObject& p = rt.create("side" + std::to_string(side) + "_" + std::to_string(k));
                p.setPosition(places[side][k]);
                (side == 0 ? g->SidesBflyPlaces1 : g->SidesBflyPlaces2).emplace_back(&p);
            }
        if (withMaker) {
            maker = &rt.create("maker").addPart<ButterfliesMaker>();
            // The template can still be set after addPart because the first release waits for the
            // first frame. The last test relies on this too when it empties a list or clears the
            // template before running a frame.
            maker->butterfly = butterflyTemplate();
        }
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    std::vector<SceneObject*> butterflies() const {
        std::vector<SceneObject*> out;
        for (auto& o : rt.objects())
            if (o->alive() && o->templateName == "butterfly") out.push_back(o.get());
        return out;
    }
    // Gives the index of the side that owns the place, or -1 for a null or foreign one, which can
    // then never equal the 0 or 1 a test expects.
    int side(const Ref<SceneObject>& p) const {
        for (auto& q : g->SidesBflyPlaces1)
            if (q == p) return 0;
        for (auto& q : g->SidesBflyPlaces2)
            if (q == p) return 1;
        return -1;
    }
};

TEST(Butterflies, ReleaseAtStartThenOnlyPastFiftySeconds) {
    Meadow m;
    m.frames(1, 0.25);
    EXPECT_EQ(m.butterflies().size(), 12u);  // the first two swarms come with the scene
    // 200 frames of 0.25 make exactly 50, with no rounding, so the float compare can be exact. The
    // limit itself releases nothing; the next frame passes it, and the counter restarts from 0
    // rather than keeping the extra 0.25.
    m.frames(199, 0.25);                      // exactly 50 seconds gathered
    EXPECT_EQ(ButterfliesMakerProbe::cntr(*m.maker), 50.0f);
    EXPECT_EQ(m.butterflies().size(), 12u);
    m.frames(1, 0.25);
    EXPECT_EQ(m.butterflies().size(), 24u);
    EXPECT_EQ(ButterfliesMakerProbe::cntr(*m.maker), 0.0f);
    // Paused, no time gathers.
    m.rt.setTimeScale(0.0f);
    // This would be 250 seconds, enough for several releases, if unscaled time were counted.
    m.frames(1000, 0.25);
    EXPECT_EQ(m.butterflies().size(), 24u);
    EXPECT_EQ(ButterfliesMakerProbe::cntr(*m.maker), 0.0f);
}

TEST(Butterflies, EachSwarmStartsInItsCubeAndHeadsForTheOtherSide) {
    Meadow m;
    m.frames(1);
    for (int release = 1; release < 20; ++release) {
        // Releasing by hand avoids 50 seconds of frames per round, and the new butterflies are
        // checked before any frame can move them.
        if (release > 1) m.maker->newGroupStarting();
        const auto all = m.butterflies();
        ASSERT_EQ(all.size(), size_t(12 * release));
        for (size_t i = all.size() - 12; i < all.size(); ++i) {
            SceneObject& b = *all[i];
            // With 12 butterflies, indices 0 to 5 left from the first side and 6 to 11 from the
            // second. This relies on the runtime listing objects in order of creation.
            const int own = i < all.size() - 6 ? 0 : 1;  // first side first
            const Ref<SceneObject> target = b.getPart<Butterfly>()->outt;
            EXPECT_EQ(m.side(target), 1 - own);
            EXPECT_EQ(b.localScale, glm::vec3(0.1f));
            bool inCube = false;
            for (auto& start : own == 0 ? m.g->SidesBflyPlaces1 : m.g->SidesBflyPlaces2) {
                const glm::vec3 d = b.position() - start->position();
                // The start place is the low corner of the cube, not its centre, so no offset may
                // be negative.
                inCube |= d.x >= 0 && d.y >= 0 && d.z >= 0 && d.x <= 1.2f && d.y <= 1.2f && d.z <= 1.2f;
            }
            EXPECT_TRUE(inCube);
        }
    }
}

TEST(Butterflies, FlyAtAFifthOfTheirSpeedWithAFixedAttitude) {
    Meadow m;
    m.frames(2);
    SceneObject& b = *m.butterflies().front();
    const glm::vec3 target = b.getPart<Butterfly>()->outt->position();
    const glm::vec3 p0 = b.position();
    m.frames(60);
    EXPECT_NEAR(distance(p0, b.position()), 0.1f, 1e-3f);  // default speed 0.5: 0.1 units a second
    // Facing the target, then turned by (90, 10, 0) in its own frame.
    const glm::quat expected = lookRotation(target - b.position()) * fromEulerDegrees({90.0f, 10.0f, 0.0f});
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(b.rotation(), expected)), 1.0f, 1e-4f);
    const float h = b.getPart<Butterfly>()->height;
    EXPECT_TRUE(h >= 1.0f && h <= 7.0f && h == float(int(h)));
    EXPECT_EQ(b.getPart<AnimationController>()->currentState(), "fly 0");
}

TEST(Butterflies, WithoutATargetItFlapsInPlace) {
    Meadow m(false);
    SceneObject& b = *m.rt.copy(butterflyTemplate(), glm::vec3(1, 2, 3));
    m.frames(120);
    EXPECT_EQ(b.position(), glm::vec3(1, 2, 3));
    // The counter goes up by one a frame, not by elapsed time: 120 frames give 120.
    EXPECT_EQ(ButterflyProbe::cntr(*b.getPart<Butterfly>()), 120.0f);
}

// A catcher across the way removes every butterfly, and anything else that walks into it.
TEST(Butterflies, CatchersRemoveWhatTouchesThem) {
    Meadow m;
    for (auto* b : {&m.g->SidesBflyPlaces1, &m.g->SidesBflyPlaces2})
        for (auto& p : *b) p->setPosition(p->position() * glm::vec3(0.1f, 1.0f, 1.0f));  // 4 units apart
    for (float x : {-1.0f, 1.0f}) {
        SceneObject& c = m.rt.create("catcher");
        c.setPosition({x, 1.6f, 0.0f});
        auto& s = c.addPart<Shape>();
        s.isTrigger = true;
        s.size = {0.4f, 2.0f, 10.0f};
        c.addPart<butterflyKiller>();
    }
    SceneObject& walker = m.rt.create("walker");
    walker.setPosition({0.0f, 1.0f, 20.0f});
    walker.addPart<Shape>().kind = ShapeKind::Sphere;
    // Without gravity the walker waits at z = 20, out of reach of both catchers, through the 30
    // seconds below.
    walker.addPart<RigidBody>().useGravity = false;

    m.frames(1);
    ASSERT_EQ(m.butterflies().size(), 12u);
    // Thirty seconds leave ample time for the crossing yet stay short of the 50 that would bring
    // new swarms.
    m.frames(60 * 30);  // 1 unit at 0.1 a second: both swarms reach their catchers
    EXPECT_EQ(m.butterflies().size(), 0u);
    walker.setPosition({1.0f, 1.0f, 0.0f});
    m.frames(2);
    // Looked up by name, because the walker reference is not to be used once the object is
    // removed.
    EXPECT_EQ(m.rt.findByName("walker"), nullptr);
}

TEST(Butterflies, SidesWithoutPlacesSendNoSwarm) {
    // One empty side is enough to hold back both swarms, since each needs a start on its own side
    // and a target on the other.
    for (int emptied : {0, 1}) {
        Meadow m;
        (emptied == 0 ? m.g->SidesBflyPlaces1 : m.g->SidesBflyPlaces2).clear();
        m.frames(1);
        EXPECT_TRUE(m.butterflies().empty());
    }
    Meadow m;
    m.maker->butterfly = nullptr;
    m.frames(1);
    EXPECT_TRUE(m.butterflies().empty());
}

}  // namespace
}  // namespace pw
