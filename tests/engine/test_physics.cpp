/*
 * Runs small scenes through the runtime and checks how its physics treats shapes, triggers,
 * character movers and rigid bodies. Contact tests build a Pair, add parts, step frames and
 * compare the lines its two ContactLogs write into one shared log, along with the engine's own
 * contact count. Overlap tests ask for the geometric answer without stepping a frame, and one
 * contact test uses that answer as its reference for 200 random shapes. Mover and body tests
 * compare positions with hand-worked values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/runtime.h"

using namespace pw;

namespace {

// Shorter than the 0.02 s physics step, so a frame may pass without a step and tests run a few
// frames before they expect a contact.
constexpr double kDt = 1.0 / 60.0;

// Writes "began <other>" / "ended <other>" prefixed with its own object's name.
struct ContactLog : Behaviour {
    std::vector<std::string>* log = nullptr;
    // Optional; runs after the line is logged, so the report stays on record even when the hook
    // destroys or hides an object.
    std::function<void(SceneObject&)> onBegan;
    void contactBegan(SceneObject& other) override {
        log->push_back(object().name + " began " + other.name);
        if (onBegan) onBegan(other);
    }
    void contactEnded(SceneObject& other) override { log->push_back(object().name + " ended " + other.name); }
};

// Leaves size, radius and height at the engine's defaults. Callers keep the returned reference
// while adding further parts, so a part must not move in memory.
Shape& addShape(SceneObject& o, ShapeKind kind, bool trigger = false) {
    auto& s = o.addPart<Shape>();
    s.kind = kind;
    s.isTrigger = trigger;
    return s;
}

RigidBody& addFloatingBody(SceneObject& o) {
    auto& b = o.addPart<RigidBody>();
    b.useGravity = false;
    return b;
}

// A at x = 0 and B at x = 0.5 are close enough for their default shapes to overlap from the start.
// Both parts point at this object's own log member, so a copied Pair would still write into the
// first one.
struct Pair {
    Runtime rt;
    std::vector<std::string> log;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    ContactLog* la = nullptr;
    ContactLog* lb = nullptr;
    Pair() {
        a = &rt.create("A");
        b = &rt.create("B");
        la = &a->addPart<ContactLog>();
        lb = &b->addPart<ContactLog>();
        la->log = lb->log = &log;
        a->setPosition({0, 1, 0});
        b->setPosition({0.5f, 1, 0});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    int count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
};

}  // namespace

// A contact needs a trigger on at least one side and a mover or an enabled body on at least one
// side; both may sit on the same object.
TEST(Contacts, ReportedOnlyForATriggerAndAMoverOrBody) {
    struct Case {
        const char* name;
        std::function<void(Pair&)> setUp;
        bool reported;
        const char* other = "B";  // the object that carries B's shape
    };
    const Case cases[] = {
        {"trigger vs mover",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box, true);
             addShape(*p.b, ShapeKind::Capsule);
             p.b->addPart<CharacterMover>();
         },
         true},
        {"trigger vs body",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Sphere, true);
             addShape(*p.b, ShapeKind::Sphere);
             addFloatingBody(*p.b);
         },
         true},
        {"trigger with body vs plain shape",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box, true);
             addFloatingBody(*p.a);
             addShape(*p.b, ShapeKind::Box);
         },
         true},
        {"body on the parent object",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box, true);
             // The shape is on the child and the body on B, so the body has to be found through
             // the parent. B's own log hears nothing of this contact.
             auto& child = p.rt.create("B child", p.b);
             child.setPosition(p.b->position());
             addShape(child, ShapeKind::Sphere);
             addFloatingBody(*p.b);
         },
         true, "B child"},
        {"two plain shapes with a body",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box);
             addShape(*p.b, ShapeKind::Box);
             addFloatingBody(*p.b);
         },
         false},
        {"trigger vs trigger, no body",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box, true);
             addShape(*p.b, ShapeKind::Box, true);
         },
         false},
        {"trigger vs plain shape, no body",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box, true);
             addShape(*p.b, ShapeKind::Sphere);
         },
         false},
        {"disabled body",
         [](Pair& p) {
             addShape(*p.a, ShapeKind::Box, true);
             addShape(*p.b, ShapeKind::Sphere);
             addFloatingBody(*p.b).enabled = false;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        c.setUp(p);
        p.frames(10);
        const std::string other = c.other;
        if (c.reported) {
            // Ten frames of steady overlap must give one line, not one per physics step.
            EXPECT_EQ(p.count("A began " + other), 1);
            EXPECT_EQ(p.count("B began A"), int(other == "B"));
            EXPECT_EQ(p.rt.physics().contactCount(), 1u);
        } else {
            EXPECT_TRUE(p.log.empty());
            EXPECT_EQ(p.rt.physics().contactCount(), 0u);
        }
    }
}

TEST(Contacts, EndOnceWhenApartSwitchedOffOrHidden) {
    struct Case {
        const char* name;
        std::function<void(Pair&, Shape& trigger, Shape& moverShape)> end;
        std::function<void(Pair&, Shape& trigger, Shape& moverShape)> undo;
        bool aHears, bHears;  // who is still live to hear the end
    };
    const Case cases[] = {
        {"moved apart", [](Pair& p, Shape&, Shape&) { p.b->setPosition({5, 1, 0}); },
         [](Pair& p, Shape&, Shape&) { p.b->setPosition({0.5f, 1, 0}); }, true, true},
        {"trigger disabled", [](Pair&, Shape& t, Shape&) { t.enabled = false; },
         [](Pair&, Shape& t, Shape&) { t.enabled = true; }, true, true},
        {"mover's shape disabled", [](Pair&, Shape&, Shape& s) { s.enabled = false; },
         [](Pair&, Shape&, Shape& s) { s.enabled = true; }, true, true},
        {"trigger object hidden", [](Pair& p, Shape&, Shape&) { p.a->hide(); },
         [](Pair& p, Shape&, Shape&) { p.a->show(); }, false, true},
        {"mover object hidden", [](Pair& p, Shape&, Shape&) { p.b->hide(); },
         [](Pair& p, Shape&, Shape&) { p.b->show(); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        Shape& trigger = addShape(*p.a, ShapeKind::Box, true);
        Shape& moverShape = addShape(*p.b, ShapeKind::Capsule);
        p.b->addPart<CharacterMover>();
        p.frames(3);
        ASSERT_EQ(p.log, (std::vector<std::string>{"A began B", "B began A"}));
        p.log.clear();
        c.end(p, trigger, moverShape);
        p.frames(5);
        EXPECT_EQ(p.count("A ended B"), int(c.aHears));
        EXPECT_EQ(p.count("B ended A"), int(c.bHears));
        EXPECT_EQ(p.log.size(), size_t(c.aHears) + size_t(c.bHears));
        EXPECT_EQ(p.rt.physics().contactCount(), 0u);
        p.log.clear();
        // Undoing the change must bring both begins again, so an ended contact has to be forgotten
        // and not kept as already reported.
        c.undo(p, trigger, moverShape);
        p.frames(3);
        EXPECT_EQ(p.log, (std::vector<std::string>{"A began B", "B began A"}));
    }
}

TEST(Contacts, DestroyedObjectsEndWithoutCallsAndWithoutCrashing) {
    // A catcher destroys whatever touches it; two shapes of the same object touch it at once.
    Pair p;
    addShape(*p.a, ShapeKind::Box, true).size = glm::vec3(3.0f);
    addShape(*p.b, ShapeKind::Sphere);
    addFloatingBody(*p.b);
    auto& part = p.rt.create("B part", p.b);
    part.setPosition({0.5f, 1.2f, 0});
    addShape(part, ShapeKind::Sphere);
    auto& other = p.rt.create("C");
    other.setPosition({-0.5f, 1, 0});
    addShape(other, ShapeKind::Sphere);
    addFloatingBody(other);
    other.addPart<ContactLog>().log = &p.log;
    // Destroys the other object in the middle of a report, while further contacts of the same step
    // may still be waiting for theirs.
    p.la->onBegan = [&](SceneObject& o) { p.rt.destroy(&o); };
    p.frames(3);
    EXPECT_EQ(p.count("A began B"), 1);
    EXPECT_EQ(p.count("B began A"), 0);  // already destroyed when its turn came
    EXPECT_EQ(p.count("A began C"), 1);
    EXPECT_EQ(p.rt.findByName("B"), nullptr);
    EXPECT_EQ(p.rt.findByName("C"), nullptr);
    EXPECT_EQ(p.rt.physics().contactCount(), 0u);
    EXPECT_EQ(std::count_if(p.log.begin(), p.log.end(), [](auto& l) { return l.find("ended") != l.npos; }), 0);

    // Destroyed by a frame tick while in contact: freed at the end of the frame.
    Pair q;
    addShape(*q.a, ShapeKind::Box, true);
    addShape(*q.b, ShapeKind::Capsule);
    q.b->addPart<CharacterMover>();
    q.frames(2);
    ASSERT_EQ(q.rt.physics().contactCount(), 1u);
    // q.b and q.lb dangle once the next frame has ended, so the checks after it read just the log
    // and the contact count.
    q.rt.destroy(q.b);
    q.frames(3);
    EXPECT_EQ(q.rt.physics().contactCount(), 0u);
    EXPECT_EQ(q.count("A ended B"), 0);
}

TEST(Contacts, HiddenBeforeItsTurnNeverBegins) {
    // The first report hides the second trigger: it gets no began and, later, no ended.
    Pair p;
    addShape(*p.a, ShapeKind::Box, true);
    addShape(*p.b, ShapeKind::Sphere);
    p.b->addPart<CharacterMover>();
    auto& second = p.rt.create("D");
    // A and D are both triggers with neither body nor mover, so they report nothing about each
    // other, and the expected log holds just their pairs with B.
    second.setPosition({0.5f, 1, 0.3f});
    addShape(second, ShapeKind::Box, true);
    second.addPart<ContactLog>().log = &p.log;
    p.la->onBegan = [&](SceneObject&) { second.hide(); };
    p.frames(3);
    second.show();
    p.frames(2);
    // In both pairs the object created first reports first, although the trigger is A in one and D
    // in the other. D's begins come after show, so the skipped contact was not marked as reported.
    EXPECT_EQ(p.log, (std::vector<std::string>{"A began B", "B began A", "B began D", "D began B"}));
}

TEST(Overlaps, ShapeGeometry) {
    struct Body {
        ShapeKind kind;
        glm::vec3 pos;
        glm::vec3 euler{0.0f};
        // A sphere grows with its largest scale axis: scale (1, 3, 1) makes the radius 0.5 * 3 =
        // 1.5, which with the other sphere's 0.5 reaches 2.0 and so past 1.9 along x.
        glm::vec3 scale{1.0f};
        glm::vec3 size{1.0f};
        float radius = 0.5f;
        // Full length including both end caps: a height of 2 ends 1 above the centre, so a sphere
        // of radius 0.5 touches at 1.45 and misses at 1.55.
        float height = 2.0f;
    };
    struct Case {
        const char* name;
        Body a, b;
        bool overlap;
    };
    using K = ShapeKind;
    // Many distances lie just either side of touching. A box turned by 45 degrees reaches 0.707
    // along x, which with the other box's 0.5 gives 1.207, so 1.15 hits and 1.25 misses. The two
    // diagonal boxes have bounds that meet (1.414 against 1.1), but their facing sides need
    // centres within 1.0 and these are 1.556 apart. The tilted capsules' axes pass 0.99 and 0.42
    // from the box corner, against a radius of 0.5.
    const Case cases[] = {
        {"spheres touching", {K::Sphere, {0, 0, 0}}, {K::Sphere, {0.99f, 0, 0}}, true},
        {"spheres apart", {K::Sphere, {0, 0, 0}}, {K::Sphere, {1.01f, 0, 0}}, false},
        {"scaled sphere grows", {K::Sphere, {0, 0, 0}, {}, {1, 3, 1}}, {K::Sphere, {1.9f, 0, 0}}, true},
        {"capsule end cap", {K::Capsule, {0, 0, 0}}, {K::Sphere, {0, 1.45f, 0}}, true},
        {"capsule above its end", {K::Capsule, {0, 0, 0}}, {K::Sphere, {0, 1.55f, 0}}, false},
        {"capsule lying on its side", {K::Capsule, {0, 0, 0}, {0, 0, 90}}, {K::Sphere, {1.45f, 0, 0}}, true},
        {"capsule lying on its side, above", {K::Capsule, {0, 0, 0}, {0, 0, 90}}, {K::Sphere, {0, 1.05f, 0}}, false},
        {"capsules crossing", {K::Capsule, {0, 0, 0}, {90, 0, 0}}, {K::Capsule, {0, 0, 0.2f}, {0, 0, 90}}, true},
        {"capsules parallel apart", {K::Capsule, {0, 0, 0}}, {K::Capsule, {1.1f, 0.5f, 0}}, false},
        {"boxes side by side", {K::Box, {0, 0, 0}}, {K::Box, {1.05f, 0, 0}}, false},
        {"turned box reaches with its corner", {K::Box, {0, 0, 0}}, {K::Box, {1.15f, 0, 0}, {0, 45, 0}}, true},
        {"turned box edge misses", {K::Box, {0, 0, 0}}, {K::Box, {1.25f, 0, 0}, {0, 45, 0}}, false},
        {"boxes diagonal, bounds overlap but not the boxes", {K::Box, {0, 0, 0}, {0, 45, 0}},
         {K::Box, {1.1f, 0, 1.1f}, {0, 45, 0}}, false},
        {"long thin box", {K::Box, {0, 0, 0}, {}, {1, 1, 1}, {10, 0.1f, 0.1f}}, {K::Sphere, {4.8f, 0, 0}}, true},
        {"box corner vs sphere", {K::Box, {0, 0, 0}}, {K::Sphere, {0.9f, 0.9f, 0}}, false},
        {"box face vs sphere", {K::Box, {0, 0, 0}}, {K::Sphere, {0.95f, 0.3f, 0}}, true},
        {"capsule through a box", {K::Box, {0, 0, 0}, {}, {1, 1, 1}, {0.2f, 0.2f, 0.2f}},
         {K::Capsule, {0, 0, 0}, {}, {1, 1, 1}, {1, 1, 1}, 0.05f, 4.0f}, true},
        {"capsule beside a box", {K::Box, {0, 0, 0}}, {K::Capsule, {0.95f, 0.8f, 0}}, true},
        {"tilted capsule past a box corner", {K::Box, {0, 0, 0}}, {K::Capsule, {1.2f, 1.2f, 0}, {0, 0, 45}}, false},
        {"tilted capsule onto a box corner", {K::Box, {0, 0, 0}}, {K::Capsule, {0.8f, 0.8f, 0}, {0, 0, 45}}, true},
        {"scaled box", {K::Box, {0, 0, 0}, {}, {4, 1, 1}}, {K::Sphere, {2.3f, 0, 0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        auto make = [&](const Body& d) -> Shape& {
            auto& o = rt.create("o");
            o.setPosition(d.pos);
            o.setRotation(fromEulerDegrees(d.euler));
            o.localScale = d.scale;
            auto& s = addShape(o, d.kind);
            s.size = d.size;
            s.radius = d.radius;
            s.height = d.height;
            return s;
        };
        Shape& a = make(c.a);
        Shape& b = make(c.b);
        // No frame has been stepped, so overlaps has to read the transforms and sizes as they
        // stand now. Swapping the shapes must not change the answer.
        EXPECT_EQ(rt.physics().overlaps(a, b), c.overlap);
        EXPECT_EQ(rt.physics().overlaps(b, a), c.overlap);
        a.enabled = false;
        EXPECT_FALSE(rt.physics().overlaps(a, b));
    }
}

// The box covers x 11 to 13 and y 1 to 3, because the parent's scale of 2 applies to the child's
// offset, the shape's centre and its size.
TEST(Overlaps, ShapeOnAParentScaledChild) {
    Runtime rt;
    auto& parent = rt.create("parent");
    parent.localScale = glm::vec3(2.0f);
    parent.setPosition({10, 0, 0});
    auto& child = rt.create("child", &parent);
    child.localPosition = glm::vec3(1, 0, 0);  // world x = 12
    auto& s = addShape(child, ShapeKind::Box);
    s.center = glm::vec3(0, 1, 0);  // world y = 2, box 2 units wide
    auto& probe = rt.create("probe");
    auto& ps = addShape(probe, ShapeKind::Sphere);
    ps.radius = 0.1f;
    probe.setPosition({12.9f, 2.9f, 0});
    EXPECT_TRUE(rt.physics().overlaps(s, ps));
    probe.setPosition({13.2f, 2, 0});
    EXPECT_FALSE(rt.physics().overlaps(s, ps));
    parent.hide();
    // At the box's centre, so that nothing but the hidden parent can make the answer false.
    probe.setPosition({12, 2, 0});
    EXPECT_FALSE(rt.physics().overlaps(s, ps));
}

TEST(Contacts, ManyShapesMatchThePairByPairAnswer) {
    Runtime rt;
    // The fixed seed repeats the scene from run to run, but the standard leaves a distribution's
    // exact output to the library, so the expected count is worked out below and not written down.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f), turn(0.0f, 360.0f), sz(0.2f, 1.5f);
    std::vector<Shape*> shapes;
    std::vector<bool> carried;
    for (int i = 0; i < 200; ++i) {
        auto& o = rt.create(std::to_string(i));
        o.setPosition({pos(gen), pos(gen) * 0.3f + 2.0f, pos(gen)});
        o.setRotation(fromEulerDegrees({turn(gen), turn(gen), turn(gen)}));
        // The periods 3, 4 and 5 share no factor, so every mix of kind, trigger and body turns up
        // within 60 shapes; number 16, for example, is a trigger with a body.
        auto& s = addShape(o, ShapeKind(i % 3), i % 4 == 0);
        s.size = {sz(gen), sz(gen), sz(gen)};
        s.radius = sz(gen) * 0.5f;
        s.height = sz(gen) * 2.0f;
        const bool hasBody = i % 5 == 1;
        // Kinematic bodies stay put, so the overlaps asked for after the step describe the same
        // poses that the step saw.
        if (hasBody) o.addPart<RigidBody>().kinematic = true;
        shapes.push_back(&s);
        carried.push_back(hasBody);
    }
    rt.frame(0.02);  // one physics step
    size_t expected = 0;
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j) {
            const bool trig = shapes[i]->isTrigger || shapes[j]->isTrigger;
            if (trig && (carried[i] || carried[j]) && rt.physics().overlaps(*shapes[i], *shapes[j])) {
                ++expected;
                EXPECT_TRUE(rt.physics().inContact(*shapes[i], *shapes[j])) << i << " " << j;
            }
        }
    // Guards against a layout with too few contacts to prove much. The loop above finds missing
    // contacts, and the equal total below rules out extra ones.
    EXPECT_GT(expected, 10u);
    EXPECT_EQ(rt.physics().contactCount(), expected);
}

namespace {

// Needs a CharacterMover on the same object, as the pointer from getPart is used unchecked.
// Heights are recorded in frame ticks whichever tick does the moving.
struct Walker : Behaviour {
    glm::vec3 speed{0.0f};
    bool inPhysicsTick = false;
    std::vector<float>* heights = nullptr;
    void frameTick() override {
        if (!inPhysicsTick) object().getPart<CharacterMover>()->simpleMove(speed);
        if (heights) heights->push_back(object().position().y);
    }
    void physicsTick() override {
        if (inPhysicsTick) object().getPart<CharacterMover>()->simpleMove(speed);
    }
};

}  // namespace

TEST(Mover, SimpleMoveUsesTheCurrentTicksDuration) {
    for (bool inPhysics : {false, true}) {
        SCOPED_TRACE(inPhysics ? "physics ticks" : "frame ticks");
        Runtime rt;
        auto& girl = rt.create("girl");
        auto& m = girl.addPart<CharacterMover>();
        auto& w = girl.addPart<Walker>();
        w.speed = {1.0f, 7.0f, -2.0f};  // the vertical part is ignored
        w.inPhysicsTick = inPhysics;
        for (int i = 0; i < 61; ++i) rt.frame(kDt);  // physics ticks start on the second frame
        // 61 frame ticks give 1.017 and about fifty physics steps give about 1, so the tolerance
        // is roughly one physics step of travel. z moves twice as fast and gets twice the room.
        EXPECT_NEAR(girl.position().x, 1.0f, 0.021f);
        EXPECT_NEAR(girl.position().z, -2.0f, 0.041f);
        EXPECT_FLOAT_EQ(girl.position().y, 0.0f);
        EXPECT_TRUE(m.grounded);
        EXPECT_NEAR(m.velocity.x, 1.0f, 1e-3f);
        EXPECT_NEAR(m.velocity.y, 0.0f, 1e-6f);
        // Paused: neither frame nor physics ticks move it.
        rt.setTimeScale(0.0f);
        const glm::vec3 before = girl.position();
        for (int i = 0; i < 10; ++i) rt.frame(kDt);
        EXPECT_EQ(girl.position(), before);
    }
}

TEST(Mover, FallsUnderGravityAndLandsOnTheGround) {
    Runtime rt;
    rt.physics().groundHeight = [](float x, float) { return 0.1f * x; };
    auto& girl = rt.create("girl");
    girl.setPosition({0, 10, 0});
    auto& m = girl.addPart<CharacterMover>();
    // Its speed stays zero for now, but the simpleMove call in each frame is what makes the mover
    // fall.
    auto& w = girl.addPart<Walker>();
    std::vector<float> heights;
    w.heights = &heights;
    for (int i = 0; i < 60; ++i) rt.frame(kDt);
    // About g t^2 / 2 in one second, still in the air.
    EXPECT_NEAR(girl.position().y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_FALSE(m.grounded);
    EXPECT_LT(m.velocity.y, -9.0f);
    // From 10 units up the fall takes sqrt(20 / 9.81) = 1.43 s, so it lands during this second
    // batch of frames.
    for (int i = 0; i < 60; ++i) rt.frame(kDt);
    EXPECT_FLOAT_EQ(girl.position().y, 0.0f);
    EXPECT_TRUE(m.grounded);
    EXPECT_EQ(m.fallSpeed(), 0.0f);
    // Has to run before the walk uphill, because the Walker goes on appending heights and those
    // rise.
    for (size_t i = 1; i < heights.size(); ++i) EXPECT_LE(heights[i], heights[i - 1]);
    // Walking up the slope it never sinks below the ground.
    w.speed = {2.0f, 0, 0};
    for (int i = 0; i < 60; ++i) {
        rt.frame(kDt);
        EXPECT_GE(girl.position().y, 0.1f * girl.position().x - 1e-5f);
    }
    EXPECT_NEAR(girl.position().y, 0.1f * girl.position().x, 1e-4f);
    // An explicit move down stops at the ground too.
    m.move({0, -3, 0});
    EXPECT_NEAR(girl.position().y, 0.1f * girl.position().x, 1e-4f);
}

TEST(Mover, PushedOutOfSolidStaticShapes) {
    struct Case {
        const char* name;
        ShapeKind kind;
        bool trigger;
        bool withBody;
        bool blocks;
    };
    const Case cases[] = {
        {"solid box", ShapeKind::Box, false, false, true},
        {"solid sphere", ShapeKind::Sphere, false, false, true},
        {"solid capsule", ShapeKind::Capsule, false, false, true},
        {"trigger box", ShapeKind::Box, true, false, false},
        {"box with a body", ShapeKind::Box, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        auto& wall = rt.create("wall");
        wall.setPosition({2, 1, 0});  // spans x 1..3
        auto& s = addShape(wall, c.kind, c.trigger);
        // Whichever of these the kind uses, the near surface comes to x = 1, so one expected stop
        // fits the three solid cases.
        s.size = glm::vec3(2.0f);
        s.radius = 1.0f;
        s.height = 4.0f;
        if (c.withBody) wall.addPart<RigidBody>().kinematic = true;
        auto& girl = rt.create("girl");
        auto& m = girl.addPart<CharacterMover>();
        auto& w = girl.addPart<Walker>();
        w.speed = {2.0f, 0, 0};
        // Unblocked, 121 frames at 2 units per second reach x = 4.03, past the wall's far side at
        // 3.
        for (int i = 0; i < 121; ++i) rt.frame(kDt);
        if (c.blocks) {
            EXPECT_NEAR(girl.position().x, 1.0f - m.radius, 2e-3f);
            EXPECT_NEAR(m.velocity.x, 0.0f, 0.2f);
        } else {
            EXPECT_NEAR(girl.position().x, 4.0f, 0.05f);
        }
        EXPECT_FLOAT_EQ(girl.position().y, 0.0f);
        EXPECT_NEAR(girl.position().z, 0.0f, 1e-4f);
        if (c.blocks) {  // switched off, it lets the mover through at once
            s.enabled = false;
            rt.frame(kDt);
            // 0.7 is the stopping point for a radius of 0.3, and one frame of walking adds 2 / 60
            // = 0.033.
            EXPECT_GT(girl.position().x, 0.7f + 0.03f);
        }
    }
}

TEST(Mover, MoveIntoABoxComesOutTheNearSide) {
    Runtime rt;
    auto& box = rt.create("box");
    box.setPosition({0, 0.5f, 0});
    box.setRotation(fromEulerDegrees({0, 30, 0}));
    addShape(box, ShapeKind::Box).size = {2.0f, 1.0f, 4.0f};
    auto& girl = rt.create("girl");
    girl.setPosition({-3, 0, 0.2f});
    auto& m = girl.addPart<CharacterMover>();
    rt.frame(kDt);
    // Reaches (-0.5, 0, 0.2) before the push. The box is 2 wide and 4 long, so even with its turn
    // the nearest side is the one towards negative x.
    m.move({2.5f, 0, 0});  // ends with its axis inside the box
    // It leaves by the box's nearest face, so it ends outside, on the side it came from.
    auto& probe = rt.create("probe");
    probe.setPosition(girl.position() + glm::vec3(0, 0.3f, 0));
    auto& ps = addShape(probe, ShapeKind::Sphere);
    // Slightly smaller than the mover, because a mover that was pushed out may still touch the
    // face. Raised by 0.3, the probe sits beside the box, which spans y 0 to 1.
    ps.radius = m.radius - 0.01f;
    EXPECT_FALSE(rt.physics().overlaps(ps, *box.getPart<Shape>()));
    EXPECT_LT(girl.position().x, 0.0f);
    // Hidden or switched off, the mover stays where it is.
    const glm::vec3 before = girl.position();
    m.enabled = false;
    m.move({1, 0, 0});
    // Switched back on before hiding, so that being hidden is what has to stop the second call.
    m.enabled = true;
    girl.hide();
    m.simpleMove({1, 0, 0});
    EXPECT_EQ(girl.position(), before);
}

TEST(Bodies, IntegrateAndRestOnTheGround) {
    struct Case {
        const char* name;
        bool useGravity, kinematic, shape, shapeOff, mover;
        float wantY;  // after two seconds from y = 3 with velocity (1, 0, 0)
        float wantX;
    };
    // Sideways speed survives the landing, so x still reaches 2. A body with no shape stops at the
    // ground, while one whose shape is switched off falls to 3 - 19.62 = -16.62. Beside a mover
    // the body moves nothing, and without a move call the mover does not fall either.
    const Case cases[] = {
        {"falls and lands", true, false, false, false, false, 0.0f, 2.0f},
        {"with a solid shape lands", true, false, true, false, false, 0.0f, 2.0f},
        {"its solid shape off: falls through", true, false, true, true, false, 3.0f - 0.5f * 9.81f * 4.0f, 2.0f},
        {"no gravity keeps its height", false, false, false, false, false, 3.0f, 2.0f},
        {"kinematic is left alone", true, true, false, false, false, 3.0f, 0.0f},
        {"beside a mover the mover decides", true, false, false, false, true, 3.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        auto& o = rt.create("o");
        o.setPosition({0, 3, 0});
        auto& b = o.addPart<RigidBody>();
        b.useGravity = c.useGravity;
        b.kinematic = c.kinematic;
        b.velocity = {1, 0, 0};
        if (c.shape) addShape(o, ShapeKind::Capsule).enabled = !c.shapeOff;
        if (c.mover) o.addPart<CharacterMover>();
        for (int i = 0; i < 120; ++i) rt.frame(kDt);
        // Leaves room for the error of adding up gravity in 0.02 s steps, about 0.2 after two
        // seconds with a simple scheme.
        EXPECT_NEAR(o.position().y, c.wantY, 0.5f);
        EXPECT_NEAR(o.position().x, c.wantX, 0.03f);
        if (c.wantY == 0.0f) {
            // Landing must clear the downward speed, or it would keep growing while the body
            // rests.
            EXPECT_GE(b.velocity.y, 0.0f);
        }
    }
}
