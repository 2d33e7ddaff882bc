#include <gtest/gtest.h>

#include <functional>

#include "engine/animation.h"
#include "engine/runtime.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 60.0;
using Kind = AnimationCondition::Kind;

// Counts the operations that animation events call on its object.
struct Listener : Behaviour {
    std::map<std::string, int> calls;
    std::vector<std::string> trace;
    std::function<void()> onFirst;  // run inside the "first" operation
    void created() override {
        for (const char* op : {"landed", "step", "second", "mark"})
            expose(op, [this, op] {
                ++calls[op];
                trace.push_back(op);
            });
        expose("first", [this] {
            ++calls["first"];
            auto f = onFirst;  // it may free this listener
            if (f) f();
        });
    }
};

AnimationState state(std::string name, float length, bool loop, std::vector<AnimationEvent> events = {}) {
    AnimationState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

// Idle and Run switch on "isRunning"; "Jump" comes from any state and goes back to Idle
// at its end; "Land" leads out of Jump only.
AnimationGraphRef girlGraph() {
    auto g = std::make_shared<AnimationGraph>();
    g->states = {state("Idle", 1.0f, true), state("Run", 0.5f, true), state("Jump", 0.5f, false, {{1.0f, "landed"}}),
                 state("Fly", 1.0f, true), state("Land", 0.5f, false)};
    g->defaultState = "Idle";
    g->transitions = {
        {"Idle", "Run", {{"isRunning", Kind::IsTrue}}, false, 1.0f, 0},
        {"Run", "Idle", {{"isRunning", Kind::IsFalse}}, false, 1.0f, 0},
        {"", "Jump", {{"Jump", Kind::Trigger}}, false, 1.0f, 0},
        {"Jump", "Land", {{"Land", Kind::Trigger}}, false, 1.0f, 0},
        {"Jump", "Idle", {}, true, 1.0f, 0},
        {"", "Fly", {{"flying", Kind::IsTrue}}, false, 1.0f, 0},
    };
    g->layers = 2;
    return g;
}

struct Rig {
    Runtime rt;
    SceneObject* obj = nullptr;
    AnimationController* anim = nullptr;
    Listener* listener = nullptr;
    explicit Rig(AnimationGraphRef g = girlGraph()) {
        obj = &rt.create("girl");
        anim = &obj->addPart<AnimationController>();
        anim->graph = std::move(g);
        listener = &obj->addPart<Listener>();
    }
    void run(double seconds) {
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) rt.frame(kDt);
    }
};

}  // namespace

TEST(Animation, BoolsAndTriggersDriveTransitions) {
    Rig r;
    EXPECT_EQ(r.anim->currentState(), "Idle");
    r.anim->setBool("isRunning", true);
    r.rt.frame(kDt);
    EXPECT_EQ(r.anim->currentState(), "Run");
    r.anim->setBool("isRunning", false);
    r.rt.frame(kDt);
    EXPECT_EQ(r.anim->currentState(), "Idle");
    r.anim->setBool("isRunning", true);
    r.rt.frame(kDt);
    EXPECT_EQ(r.anim->currentState(), "Run");

    // A trigger is consumed by the transition that takes it, and only once.
    r.anim->setTrigger("Jump");
    r.rt.frame(kDt);
    EXPECT_EQ(r.anim->currentState(), "Jump");
    EXPECT_FALSE(r.anim->triggerSet("Jump"));
    r.run(0.2);
    EXPECT_EQ(r.anim->currentState(), "Jump");
    EXPECT_GT(r.anim->normalizedTime(), 0.3f);  // not restarted

    // A trigger nothing waits for here stays set until a transition uses it.
    r.anim->setBool("isRunning", false);
    r.anim->setTrigger("Land");
    r.rt.frame(kDt);
    EXPECT_EQ(r.anim->currentState(), "Land");
    r.anim->play("Idle");
    r.anim->setTrigger("Land");
    r.run(0.5);
    EXPECT_EQ(r.anim->currentState(), "Idle");
    EXPECT_TRUE(r.anim->triggerSet("Land"));

    // Without a trigger, the exit time leads out of Jump at its end.
    r.anim->resetTrigger("Land");
    r.anim->setTrigger("Jump");
    r.rt.frame(kDt);
    r.run(0.45);
    EXPECT_EQ(r.anim->currentState(), "Jump");
    r.run(0.1);
    EXPECT_EQ(r.anim->currentState(), "Idle");

    // A bool that holds does not restart the state it leads to from any state.
    r.anim->setBool("flying", true);
    r.run(0.5);
    EXPECT_EQ(r.anim->currentState(), "Fly");
    EXPECT_GT(r.anim->normalizedTime(), 0.4f);

    // Unknown names are kept as parameters, and never crash.
    r.anim->setBool("nothing", true);
    r.anim->setTrigger("nothing either");
    r.rt.frame(kDt);
    EXPECT_TRUE(r.anim->getBool("nothing"));
    EXPECT_FALSE(r.anim->getBool("never set"));
}

TEST(Animation, EndEventOfAHeldClipFiresOncePerPlay) {
    auto g = std::make_shared<AnimationGraph>();
    g->states = {state("Jump", 0.5f, false, {{1.0f, "landed"}})};
    g->defaultState = "Jump";
    Rig r(g);
    r.run(2.0);  // no transition: Jump holds at its end
    EXPECT_EQ(r.listener->calls["landed"], 1);
    EXPECT_FLOAT_EQ(r.anim->normalizedTime(), 1.0f);
    r.anim->play("Jump");
    r.run(1.0);
    EXPECT_EQ(r.listener->calls["landed"], 2);
}

TEST(Animation, LoopingEventFiresEveryPass) {
    auto g = std::make_shared<AnimationGraph>();
    g->states = {state("walk", 0.25f, true, {{0.5f, "step"}, {0.0f, "mark"}})};
    g->defaultState = "walk";
    Rig r(g);
    r.run(0.9);  // 3.6 passes
    EXPECT_EQ(r.listener->calls["step"], 4);
    EXPECT_EQ(r.listener->calls["mark"], 4);  // at the start of each pass, the first one included

    // One long frame that spans two passes fires each event twice, in clip order.
    r.listener->trace.clear();
    r.anim->advance(0.5f);
    EXPECT_EQ(r.listener->trace, (std::vector<std::string>{"mark", "step", "mark", "step"}));
}

TEST(Animation, EventReceiverMayEndTheObjectOrTheController) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> act;
        bool objectSurvives;
        int otherListenerCalls;  // the same event on the object's next behaviour
    };
    const std::vector<Case> cases = {
        {"destroys its object", [](Rig& r) { r.rt.destroy(r.obj); }, false, 0},
        {"destroys the controller", [](Rig& r) { r.rt.destroy(r.anim); }, true, 0},
        {"hides its object", [](Rig& r) { r.obj->hide(); }, true, 0},
        {"swaps the graph", [](Rig& r) { r.anim->graph = girlGraph(); }, true, 1},
        {"shuts the runtime down", [](Rig& r) { r.rt.shutdown(); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = std::make_shared<AnimationGraph>();
        g->states = {state("clip", 0.2f, true, {{0.25f, "first"}, {0.75f, "second"}})};
        g->defaultState = "clip";
        Rig r(g);
        Ref<SceneObject> obj(r.obj);
        Listener* second = &r.obj->addPart<Listener>();
        int firstCalls = 0;
        r.listener->onFirst = [&] {
            ++firstCalls;
            c.act(r);
        };
        r.anim->advance(0.2f);  // both events fall in this one pass
        EXPECT_EQ(firstCalls, 1);
        if (c.objectSurvives) {
            EXPECT_EQ(second->calls["first"], c.otherListenerCalls);
            EXPECT_EQ(r.listener->calls["second"], 0);  // the rest of the pass is dropped
        }
        for (int i = 0; i < 30; ++i) r.rt.frame(kDt);
        EXPECT_EQ(bool(obj), c.objectSurvives);
        EXPECT_EQ(firstCalls, 1);
    }
}

TEST(Animation, PlayJumpsToANamedStateFromANormalisedTime) {
    auto g = std::make_shared<AnimationGraph>();
    g->states = {state("fly 0", 1.0f, true, {{0.25f, "first"}, {0.5f, "step"}, {0.75f, "second"}}),
                 state("wings", 1.0f, true)};
    g->defaultState = "fly 0";
    g->layers = 2;
    Rig r(g);
    r.anim->play("fly 0", 0, 0.5f);
    EXPECT_EQ(r.anim->normalizedTime(), 0.5f);
    r.anim->advance(0.3f);
    EXPECT_EQ(r.listener->calls["first"], 0);   // before the start: skipped
    EXPECT_EQ(r.listener->calls["step"], 1);    // exactly at the start: fired
    EXPECT_EQ(r.listener->calls["second"], 1);
    EXPECT_NEAR(r.anim->stateSeconds(), 0.3f, 1e-6f);

    // A second layer plays on its own; unknown states and layers are ignored.
    r.anim->play("wings", 1, 0.25f);
    EXPECT_EQ(r.anim->currentState(1), "wings");
    EXPECT_EQ(r.anim->currentState(0), "fly 0");
    r.anim->play("no such state");
    r.anim->play("wings", 7);
    r.anim->play("wings", -1);
    EXPECT_EQ(r.anim->currentState(0), "fly 0");
    EXPECT_EQ(r.anim->currentState(7), "");
    EXPECT_FALSE(r.anim->hasState("no such state"));
}

TEST(Animation, TimeScaleZeroFreezesEverything) {
    Rig r;
    r.anim->setBool("isRunning", true);
    r.anim->play("Run");
    r.run(0.1);
    const float t = r.anim->normalizedTime();
    r.rt.setTimeScale(0.0f);
    r.anim->setTrigger("Jump");
    r.run(1.0);
    EXPECT_EQ(r.anim->currentState(), "Run");
    EXPECT_EQ(r.anim->normalizedTime(), t);
    r.rt.setTimeScale(1.0f);
    r.rt.frame(kDt);
    EXPECT_EQ(r.anim->currentState(), "Jump");
}

TEST(Animation, ControllersMayComeAndGoDuringTheSystemPass) {
    auto g = std::make_shared<AnimationGraph>();
    g->states = {state("clip", 1.0f, true, {{0.01f, "first"}})};
    g->defaultState = "clip";
    Rig r(g);
    auto& other = r.rt.create("other");
    auto& otherAnim = other.addPart<AnimationController>();
    otherAnim.graph = g;
    AnimationController* added = nullptr;
    r.listener->onFirst = [&] {
        r.rt.destroy(&other);
        auto& late = r.rt.create("late");
        added = &late.addPart<AnimationController>();
        added->graph = g;
    };
    r.rt.frame(kDt);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->normalizedTime(), 0.0f);  // joins on the next frame
    r.rt.frame(kDt);
    EXPECT_GT(added->normalizedTime(), 0.0f);
    EXPECT_EQ(r.rt.animation().size(), 2u);
}

TEST(Animation, RootMotionMovesTheObjectOnlyWhenOn) {
    auto g = std::make_shared<AnimationGraph>();
    AnimationState turn = state("TurnLeft", 1.0f, true);
    turn.rootVelocity = {0.0f, 0.0f, 2.0f};
    g->states = {turn};
    g->defaultState = "TurnLeft";
    Rig r(g);
    r.run(0.5);
    EXPECT_EQ(r.obj->position(), glm::vec3(0.0f));
    r.anim->rootMotion = true;
    r.run(0.5);
    EXPECT_NEAR(r.obj->position().z, 1.0f, 1e-3f);
}
