// Ground birds: the perch sequence, the startle at one unit, the arc between places, the
// landing report and the choice of places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "creatures/birds.h"
#include "engine/animation.h"
#include "engine/maths.h"
#include "engine/runtime.h"
#include "game/globals.h"

namespace pw {
namespace {

constexpr double kFrame = 1.0 / 60.0;

AnimationGraphRef birdGraph() {
    auto g = std::make_shared<AnimationGraph>();
    g->defaultState = "Idle";
    g->bools = {"flying"};
    for (const char* s : {"Idle", "peck", "ruffle", "sing", "fly"}) g->states.push_back({s, 1.0f, true, 1.0f, {}});
    g->states.push_back({"landing", 0.25f, false, 1.0f, {{1.0f, "hasLanded"}}});
    g->transitions.push_back({"", "fly", {{"flying", AnimationCondition::Kind::IsTrue}}});
    return g;
}

// Four groups of four places on a ring of radius 10, named "g<group>p<place>".
struct Field {
    Runtime rt;
    Globals* g = nullptr;
    SceneObject* girl = nullptr;
    SceneObject* obj = nullptr;
    Bird* bird = nullptr;
    std::vector<std::vector<Ref<SceneObject>>> groups;

    explicit Field(int groupSize = 4, bool perchOnFirstPlace = true) {
        rt.random().reseed(5);
        rt.log().toMemory();
        g = &rt.create("controller").addPart<Globals>();
        g->enabled = false;
        girl = &rt.create("Girl");
        girl->setPosition({100.0f, 0.0f, 100.0f});
        g->theGirl = girl;
        for (int q = 0; q < 4; ++q) {
            std::vector<Ref<SceneObject>> group;
            for (int i = 0; i < groupSize; ++i) {
                SceneObject& p = rt.create("g" + std::to_string(q) + "p" + std::to_string(i));
                const float a = glm::radians(90.0f * float(q) + 20.0f * float(i));
                p.setPosition({10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)});
                group.emplace_back(&p);
            }
            groups.push_back(group);
        }
        g->allBirsPlaces = groups;
        obj = &rt.create("bird");
        obj->addPart<AnimationController>().graph = birdGraph();
        bird = &obj->addPart<Bird>();
        if (perchOnFirstPlace && groupSize > 0) {
            obj->setPosition(groups[0][0]->position());
            bird->place1 = groups[0][0];
            bird->place2 = groups[0][0];
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
    AnimationController& anim() { return *obj->getPart<AnimationController>(); }
    bool flying() { return BirdProbe::isFlying(*bird); }
    int groupOf(const Ref<SceneObject>& p) {
        for (size_t q = 0; q < groups.size(); ++q)
            if (std::find(groups[q].begin(), groups[q].end(), p) != groups[q].end()) return int(q);
        return -1;
    }
};

TEST(Bird, GirlAtExactlyOneUnitDoesNotStartleIt) {
    struct Case {
        float d;
        bool startled;
    } cases[] = {{1.0f, false}, {1.5f, false}, {0.99f, true}, {0.2f, true}};
    for (const Case& c : cases) {
        Field f;
        f.frames(2);
        f.girl->setPosition(f.obj->position() + glm::vec3(0.0f, 0.0f, c.d));
        f.frames(1);
        EXPECT_EQ(f.flying(), c.startled) << c.d;
        EXPECT_EQ(f.rt.log().count("HISHHHHHHHH"), c.startled ? 1 : 0) << c.d;
        if (c.startled) {
            EXPECT_EQ(f.anim().currentState(), "fly");
            EXPECT_TRUE(f.anim().getBool("flying"));
            EXPECT_NE(f.bird->place2, f.bird->place1);
            EXPECT_EQ(f.bird->place1, f.groups[0][0]);  // it leaves from its own place
            // A flying bird is not startled again, however close she stays.
            f.girl->setPosition(f.obj->position());
            f.frames(5);
            EXPECT_EQ(f.rt.log().count("HISHHHHHHHH"), 1);
        }
    }
}

TEST(Bird, PerchSequenceThenFliesOfItsOwnAccord) {
    Field f;
    f.frames(1);
    const struct {
        int frame;
        const char* state;
    } steps[] = {{1, "Idle"}, {300, "Idle"}, {301, "peck"}, {601, "ruffle"}, {901, "sing"}};
    int at = 1;
    for (const auto& s : steps) {
        f.frames(s.frame - at);
        at = s.frame;
        EXPECT_EQ(f.anim().currentState(), s.state) << s.frame;
        EXPECT_FALSE(f.flying());
    }
    f.frames(1200 - at);
    EXPECT_FALSE(f.flying());
    f.frames(1);  // 20 s: only the parameter changes; the transition brings "fly"
    EXPECT_TRUE(f.flying());
    EXPECT_TRUE(f.anim().getBool("flying"));
    f.frames(1);
    EXPECT_EQ(f.anim().currentState(), "fly");
    EXPECT_EQ(f.rt.log().count("HISHHHHHHHH"), 0);
}

// From its place to another on level ground: up while nearer the start, down after, then
// the landing clip's end reports the landing and a new perch sequence begins.
TEST(Bird, FliesALowArcAndLandsThroughTheLandingEvent) {
    Field f;
    f.frames(1201);  // the perch sequence decides the flight: no older one to change its course
    ASSERT_TRUE(f.flying());
    const glm::vec3 from = f.bird->place1->position(), to = f.bird->place2->position();
    const float total = distance(from, to);
    bool sawLanding = false, rose = false, sank = false, wrongWay = false;
    float peak = 0.0f, lastY = f.obj->position().y;
    int landedAt = -1;
    for (int i = 0; i < 60 * 60 && landedAt < 0; ++i) {
        f.frames(1);
        const glm::vec3 p = f.obj->position();
        const bool nearerStart = distance(p, from) < distance(p, to);
        if (p.y > lastY + 1e-6f) {
            rose = true;
            wrongWay |= !nearerStart && distance(p, to) < 0.4f * total;
        }
        if (p.y < lastY - 1e-6f) sank = true;
        peak = std::max(peak, p.y);
        lastY = p.y;
        sawLanding |= f.anim().currentState() == "landing";
        if (!f.flying()) landedAt = i;
    }
    ASSERT_GE(landedAt, 0);
    EXPECT_TRUE(rose && sank);
    EXPECT_FALSE(wrongWay);
    EXPECT_GT(peak, 0.05f * total);
    EXPECT_TRUE(sawLanding);
    EXPECT_LT(distance(f.obj->position(), to), 0.1f);
    EXPECT_EQ(f.anim().currentState(), "Idle");  // the new perch sequence
    f.frames(300);
    EXPECT_EQ(f.anim().currentState(), "peck");
    // Facing the place it flew to, level.
    EXPECT_GT(glm::dot(f.obj->forward(), glm::normalize(to - from)), 0.8f);
}

TEST(Bird, FloorClampPutsItBackAtTheNextTick) {
    for (bool flyingNow : {false, true}) {
        Field f;
        f.frames(2);
        if (flyingNow) {
            f.girl->setPosition(f.obj->position());
            f.frames(1);
            f.girl->setPosition({100.0f, 0.0f, 100.0f});
        }
        const glm::vec3 p = f.obj->position();
        f.obj->setPosition({p.x, -5.0f, p.z});
        f.frames(1);
        if (flyingNow) {
            // The clamp comes first; the climb may add to it in the same tick.
            EXPECT_GE(f.obj->position().y, -4.46f);
            EXPECT_LT(f.obj->position().y, -4.4f);
        } else {
            EXPECT_EQ(f.obj->position().y, -4.46f);
        }
    }
}

TEST(Bird, PausedFlightNeitherMovesNorClimbs) {
    Field f;
    f.frames(2);
    f.girl->setPosition(f.obj->position());
    f.frames(1);
    f.girl->setPosition({100.0f, 0.0f, 100.0f});
    f.frames(30);
    f.rt.setTimeScale(0.0f);
    const glm::vec3 p = f.obj->position();
    f.frames(120);
    EXPECT_EQ(f.obj->position(), p);
    EXPECT_TRUE(f.flying());
}

TEST(Bird, FirstChoiceTakesTwoPlacesFromDifferentGroupsAmongTheFirstFour) {
    Field f(5, false);
    f.frames(1);
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i) {
        f.bird->place1 = nullptr;
        f.bird->placesChosing();
        ASSERT_TRUE(f.bird->place1 && f.bird->place2);
        EXPECT_NE(f.groupOf(f.bird->place1), f.groupOf(f.bird->place2));
        seen.insert(f.bird->place1->name);
        seen.insert(f.bird->place2->name);
    }
    EXPECT_EQ(seen.size(), 16u);  // the fifth of each group never comes up
    for (auto& group : f.groups) EXPECT_EQ(seen.count(group[4]->name), 0u);
}

TEST(Bird, LaterChoicesNeverTakeANameContainedInTheStart) {
    Field f;
    f.frames(1);
    // "g1p1" holds "p1" and itself; a target named "p1" must never follow it.
    f.groups[2][3]->name = "p1";
    Ref<SceneObject> start = f.groups[1][1];
    std::set<std::string> targets;
    for (int i = 0; i < 400; ++i) {
        f.bird->place2 = start;
        f.bird->placesChosing();
        EXPECT_EQ(f.bird->place1, start);
        targets.insert(f.bird->place2->name);
    }
    EXPECT_EQ(targets.count("g1p1"), 0u);
    EXPECT_EQ(targets.count("p1"), 0u);
    EXPECT_EQ(targets.size(), 14u);  // the same group may come up
}

TEST(Bird, MissingPlacesLeaveItWhereItIs) {
    for (int groupSize : {0, 1}) {
        Field f(groupSize, groupSize > 0);
        if (groupSize == 0) f.g->allBirsPlaces.clear();
        // With one place per group the only other names are fine; make them all the same.
        for (auto& group : f.groups)
            for (auto& p : group) p->name = "same";
        f.frames(2);
        const glm::vec3 p = f.obj->position();
        f.girl->setPosition(p);
        f.frames(60);  // no endless draw, no empty list indexed
        EXPECT_TRUE(f.flying());
        EXPECT_EQ(f.obj->position(), p);
    }
}

}  // namespace
}  // namespace pw
