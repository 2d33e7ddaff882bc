// The runtime's contract: call order, lifetimes, routines, templates, reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/platform_limits.h"
#include "engine/runtime.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 60.0;
using Trace = std::vector<std::string>;

// Records every call the runtime makes, tagged with its name.
struct Recorder : Behaviour {
    // Set before the part is added: outside a load, its creation call comes at once.
    static inline Trace* nextTrace = nullptr;
    static inline std::string nextName;
    Trace* trace = nextTrace;
    std::string tagName = nextName;
    void note(const std::string& what) { trace->push_back(tagName + "." + what); }
    void created() override { note("created"); }
    void firstFrame() override { note("first"); }
    void frameTick() override { note("tick"); }
    void lateFrameTick() override { note("late"); }
    void physicsTick() override { note("physics"); }
    void destroying() override { note("destroying"); }
    void applicationQuit() override { note("quit"); }
};

Recorder& addRecorder(SceneObject& o, Trace& t, const std::string& name) {
    Recorder::nextTrace = &t;
    Recorder::nextName = name;
    return o.addPart<Recorder>();
}

// A shared instance in the style of the game's controllers.
struct Shared : Behaviour {
    static Ref<Shared> instance;
    void created() override {
        if (instance && instance.get() != this) {
            runtime().destroy(&object());
            return;
        }
        instance = Ref<Shared>(this);
    }
};
Ref<Shared> Shared::instance;

struct Launcher : Behaviour {
    Trace* trace = nullptr;
    int relaunches = 0;
    Routine steps(double w) {
        trace->push_back("s1");
        co_await wait(w);
        trace->push_back("s2");
        co_await wait(w);
        trace->push_back("s3");
    }
    Routine hideSelf() {
        trace->push_back("before");
        object().hide();
        trace->push_back("after hide, same step");
        co_await wait(0.0);
        trace->push_back("never");
    }
    Routine destroySelf() {
        runtime().destroy(&object());
        trace->push_back("after destroy, same step");
        co_await wait(0.0);
        trace->push_back("never");
    }
    Routine repeating() {
        trace->push_back("rep" + std::to_string(relaunches));
        co_await wait(0.5);
        if (++relaunches < 3) launch(repeating(), "repeating");
    }
};

}  // namespace

TEST(Runtime, OneFrameCallsInTheDocumentedOrder) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    rt.setSceneBuilder([&](Runtime& r) {
        addRecorder(r.create("a"), t, "a");
        addRecorder(r.create("b"), t, "b");
    });
    rt.loadScene();
    // Every creation call of a load comes before any first-frame call.
    EXPECT_EQ(t, (Trace{"a.created", "b.created"}));
    t.clear();
    rt.frame(0.02);
    // No physics tick before the first-frame call; then ticks in creation order.
    EXPECT_EQ(t, (Trace{"a.first", "b.first", "a.tick", "b.tick", "a.late", "b.late"}));
    t.clear();
    rt.frame(0.02);
    EXPECT_EQ(t, (Trace{"a.physics", "b.physics", "a.tick", "b.tick", "a.late", "b.late"}));
}

TEST(Runtime, PhysicsStepsGatherAndTimeScaleZeroFreezesThemButNotFrameTicks) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    auto& o = rt.create("o");
    addRecorder(o, t, "o");
    rt.frame(kDt);
    auto count = [&](const std::string& what) { return std::count(t.begin(), t.end(), "o." + what); };
    t.clear();
    for (int i = 0; i < 60; ++i) rt.frame(kDt);
    EXPECT_EQ(count("physics"), 50);  // one second of 0.02 s steps
    EXPECT_EQ(count("tick"), 60);
    t.clear();
    rt.setTimeScale(0.0f);
    for (int i = 0; i < 30; ++i) rt.frame(kDt);
    EXPECT_EQ(count("physics"), 0);
    EXPECT_EQ(count("tick"), 30);
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.0f);
    EXPECT_GT(rt.time().unscaledDeltaTime, 0.0f);
}

TEST(Runtime, FrameDurationIsCapped) {
    Runtime rt;
    rt.frame(5.0);
    EXPECT_NEAR(rt.now(), 1.0 / 3.0, 1e-6);
    rt.frame(-1.0);
    rt.frame(std::nan(""));
    EXPECT_NEAR(rt.now(), 1.0 / 3.0, 1e-6);
}

TEST(Runtime, CopyGetsItsCreationCallAtOnceAndNamesItsCopy) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    rt.frame(kDt);
    auto tpl = makeTemplate("kitty", [&](SceneObject& root) {
        root.localPosition = {1, 2, 3};
        addRecorder(root, t, "k");
    });
    auto c = rt.copy(tpl);
    ASSERT_TRUE(c);
    EXPECT_EQ(t, (Trace{"k.created"}));
    EXPECT_EQ(c->name, "kitty copy");
    EXPECT_EQ(c->position(), glm::vec3(1, 2, 3));  // the template's transform unless set
    auto d = rt.copy(tpl, glm::vec3(5, 0, 5));
    EXPECT_EQ(d->position(), glm::vec3(5, 0, 5));
}

TEST(Runtime, ReferencesInsideATemplatePointIntoTheCopy) {
    struct Holder : Behaviour {
        Ref<SceneObject> eye;
    };
    Runtime rt;
    auto tpl = makeTemplate("frog", [](SceneObject& root) {
        auto& eye = root.runtime().create("eye", &root);
        root.addPart<Holder>().eye = Ref<SceneObject>(&eye);
    });
    auto a = rt.copy(tpl);
    auto b = rt.copy(tpl);
    auto* ha = a->getPart<Holder>();
    auto* hb = b->getPart<Holder>();
    ASSERT_TRUE(ha && hb);
    EXPECT_EQ(ha->eye->parent(), a.get());
    EXPECT_EQ(hb->eye->parent(), b.get());
    EXPECT_NE(ha->eye.get(), hb->eye.get());
}

TEST(Runtime, DestroyEndsCallsAtOnceAndFreesAtTheEndOfTheFrame) {
    struct Killer : Behaviour {
        SceneObject* victim = nullptr;
        void frameTick() override {
            if (victim) runtime().destroy(victim);
            victim = nullptr;
        }
    };
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    auto& k = rt.create("killer").addPart<Killer>();
    auto& v = rt.create("victim");
    addRecorder(v, t, "v");
    Ref<SceneObject> ref(&v);
    rt.frame(kDt);
    t.clear();
    k.victim = &v;
    rt.frame(kDt);
    // Killed in the killer's tick: the victim's own tick and late tick no longer run,
    // its destroy call comes at the end of the frame.
    EXPECT_EQ(std::count(t.begin(), t.end(), "v.tick"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "v.late"), 0);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "v.destroying");
    EXPECT_FALSE(ref);
    EXPECT_EQ(rt.findByName("victim"), nullptr);
}

TEST(Runtime, SharedInstanceReadsAbsentAfterAReloadAndTheSurvivorKeepsItsCalls) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    SceneObject* keeper = nullptr;
    rt.setSceneBuilder([&](Runtime& r) {
        r.create("controller").addPart<Shared>();
        if (!keeper) {
            keeper = &r.create("keeper");
            addRecorder(*keeper, t, "keep");
            r.surviveLoads(*keeper);
        }
    });
    rt.loadScene();
    rt.frame(kDt);
    Ref<Shared> first = Shared::instance;
    ASSERT_TRUE(first);
    rt.requestReload();
    rt.frame(kDt);
    EXPECT_FALSE(first) << "a static still looks live after a reload";
    EXPECT_EQ(rt.sceneLoads(), 2);
    // The new load's controller made itself the instance on its creation call.
    ASSERT_TRUE(Shared::instance);
    EXPECT_TRUE(Shared::instance->object().alive());
    rt.frame(kDt);
    EXPECT_EQ(std::count(t.begin(), t.end(), "keep.destroying"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "keep.created"), 1);
    Shared::instance = {};
}

TEST(Runtime, SecondSharedInstanceDestroysItself) {
    Runtime rt;
    rt.create("one").addPart<Shared>();
    rt.create("two").addPart<Shared>();
    rt.frame(kDt);
    EXPECT_EQ(Shared::instance->object().name, "one");
    EXPECT_EQ(rt.findByName("two"), nullptr);
    Shared::instance = {};
}

// A wait is measured from the game time at which it was issued: a routine resumes in
// the first frame whose time reaches that point, not a frame earlier or later.
TEST(Routines, WaitResumesNeitherAFrameEarlyNorLate) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    auto& l = rt.create("o").addPart<Launcher>();
    l.trace = &t;
    rt.frame(kDt);
    l.launch(l.steps(0.1));  // issued at frame 1 (t = 1/60); due at 1/60 + 0.1 = frame 7
    for (int f = 2; f <= 6; ++f) {
        rt.frame(kDt);
        EXPECT_EQ(t.size(), 1u) << "resumed early at frame " << f;
    }
    rt.frame(kDt);
    EXPECT_EQ(t.size(), 2u) << "not resumed at frame 7";
}

TEST(Routines, TimeScaleZeroFreezesWaits) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    auto& l = rt.create("o").addPart<Launcher>();
    l.trace = &t;
    rt.frame(kDt);
    l.launch(l.steps(0.05));
    rt.setTimeScale(0.0f);
    for (int i = 0; i < 100; ++i) rt.frame(kDt);
    EXPECT_EQ(t, (Trace{"s1"}));
    rt.setTimeScale(1.0f);
    for (int i = 0; i < 4; ++i) rt.frame(kDt);
    EXPECT_EQ(t, (Trace{"s1", "s2"}));
}

TEST(Routines, HidingOrDestroyingTheOwnerEndsThem) {
    for (bool destroy : {false, true}) {
        Trace t;
        Runtime rt;
        auto& owner = rt.create("owner");
        auto& l = rt.create("launcher").addPart<Launcher>();
        l.trace = &t;
        rt.frame(kDt);
        l.launchOwnedBy(owner, l.steps(0.0));
        if (destroy)
            rt.destroy(&owner);
        else
            owner.hide();
        for (int i = 0; i < 5; ++i) rt.frame(kDt);
        EXPECT_EQ(t, (Trace{"s1"})) << (destroy ? "destroyed" : "hidden") << " owner";
        EXPECT_EQ(rt.routineCount(), 0u);
        if (!destroy) {
            owner.show();  // showing again does not revive it
            rt.frame(kDt);
            EXPECT_EQ(t, (Trace{"s1"}));
        }
    }
}

TEST(Routines, ARoutineThatEndsItsOwnOwnerFinishesItsStep) {
    for (int which = 0; which < 2; ++which) {
        Trace t;
        Runtime rt;
        auto& l = rt.create("o").addPart<Launcher>();
        l.trace = &t;
        rt.frame(kDt);
        if (which == 0) {
            l.launch(l.hideSelf());
            EXPECT_EQ(t, (Trace{"before", "after hide, same step"}));
        } else {
            l.launch(l.destroySelf());
            EXPECT_EQ(t, (Trace{"after destroy, same step"}));
        }
        for (int i = 0; i < 3; ++i) rt.frame(kDt);
        EXPECT_EQ(std::count(t.begin(), t.end(), "never"), 0);
        EXPECT_EQ(rt.routineCount(), 0u);
    }
}

TEST(Routines, StopOneStopAllAndRelaunchThemselves) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    auto& l = rt.create("o").addPart<Launcher>();
    l.trace = &t;
    rt.frame(kDt);
    auto a = l.launch(l.steps(0.0));
    auto b = l.launch(l.steps(0.0));
    EXPECT_TRUE(a.running() && b.running());
    a.stop();
    rt.frame(kDt);
    EXPECT_FALSE(a.running());
    EXPECT_EQ(std::count(t.begin(), t.end(), "s2"), 1);
    l.stopAllRoutines();
    rt.frame(kDt);
    EXPECT_EQ(std::count(t.begin(), t.end(), "s3"), 0);

    t.clear();
    l.launch(l.repeating());
    for (int i = 0; i < 120; ++i) rt.frame(kDt);
    EXPECT_EQ(t, (Trace{"rep0", "rep1", "rep2"}));
    EXPECT_EQ(rt.routineCount(), 0u);
}

TEST(DelayedCalls, RunByNameWhenDueAndNotOnADeadTarget) {
    struct Named : Behaviour {
        int calls = 0;
        void created() override { expose("ping", [this] { ++calls; }); }
    };
    Runtime rt;
    auto& n = rt.create("n").addPart<Named>();
    auto& gone = rt.create("gone").addPart<Named>();
    rt.frame(kDt);
    EXPECT_TRUE(n.hasOperation("ping"));
    EXPECT_FALSE(n.callByName("pong"));
    n.callLater("ping", 0.1);
    gone.callLater("ping", 0.0);
    rt.destroy(&gone.object());
    for (int i = 0; i < 5; ++i) rt.frame(kDt);
    EXPECT_EQ(n.calls, 0);
    rt.frame(kDt);
    rt.frame(kDt);
    EXPECT_EQ(n.calls, 1);
}

TEST(Runtime, HiddenBehavioursWaitForTheirCreationCallUntilShown) {
    Trace t;  // outlives the runtime, whose shutdown still records
    Runtime rt;
    auto& parent = rt.create("panel");
    parent.hide();
    auto& child = rt.create("button", &parent);
    addRecorder(child, t, "btn");
    rt.frame(kDt);
    EXPECT_TRUE(t.empty());
    parent.show();
    EXPECT_EQ(t, (Trace{"btn.created"}));
    rt.frame(kDt);
    EXPECT_EQ(t[1], "btn.first");
}

TEST(Runtime, ShutdownMakesQuitCallsThenDestroysEverything) {
    Trace t;
    {
        Runtime rt;
        addRecorder(rt.create("a"), t, "a");
        rt.frame(kDt);
        rt.requestQuit();
        EXPECT_TRUE(rt.quitRequested());
        rt.shutdown();
        rt.shutdown();
    }
    EXPECT_EQ(std::count(t.begin(), t.end(), "a.quit"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "a.destroying"), 1);
}

// The window driver holds what the game prints while the window opens: a window that fails
// leaves one line of error, one that opens shows the held lines in order.
TEST(DebugLogHold, ReleasePrintsHeldLinesInOrderOrDropsThem) {
    if (!test::kStderrCapture) GTEST_SKIP() << test::kNoStderrCapture;
    for (const bool print : {true, false}) {
        DebugLog log;
        log.hold();
        testing::internal::CaptureStderr();
        log.write(0.0, "first");
        log.write(0.5, "second");
        const std::string whileHeld = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        log.release(print);
        log.write(1.0, "after");
        const std::string released = testing::internal::GetCapturedStderr();
        EXPECT_EQ(whileHeld, "");
        EXPECT_EQ(released, print ? "0.000 first\n0.500 second\n1.000 after\n" : "1.000 after\n");
    }
}
