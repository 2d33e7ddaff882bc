// One engine frame of a busy synthetic scene: behaviours, waiting routines, shapes,
// triggers, movers and bodies. Engine only; no game classes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/runtime.h"

using namespace pw;

namespace {

// Measures one Runtime::frame() on a scene kept busy by two behaviours. Ticker loads the per-frame
// side, with a little arithmetic and a routine that keeps waiting and waking; Circler loads the
// physics side by steering its object round a circle and counting the contacts it is in.
// makeScene() fills the runtime with both, adds still triggers and scenery, and runs it warm,
// after which BM_EngineFrame times further frames of that same scene.
struct Ticker : Behaviour {
    int index = 0;
    float phase = 0.0f;
    int woken = 0;
    glm::vec3 target{0.0f};
    // Waits run from 0 s (index 0) to 1.95 s (index 39) and then repeat, so 25 of the 1000 tickers
    // share each length and the wake-ups are spread over many frames.
    void firstFrame() override { launch(waiting(0.05 * (index % 40)), "waiting"); }
    void frameTick() override {
        phase += runtime().time().deltaTime;
        target = moveTowards(target, glm::vec3(phase, 1.0f, -phase), 0.1f);
    }
    Routine waiting(double seconds) {
        for (;;) {
            co_await wait(seconds);
            ++woken;
        }
    }
};

struct Circler : Behaviour {
    float angle = 0.0f;
    float radius = 5.0f;
    int contacts = 0;
    // The velocity is the derivative of radius * (cos, sin), with the angle growing 1 radian per
    // second: unhindered, an object with radius 5 moves at 5 units per second round a circle of
    // radius 5. For a rigid body the whole velocity is replaced each tick, the vertical part
    // included.
    void physicsTick() override {
        angle += runtime().time().tickDuration;
        const glm::vec3 v(-std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
        if (auto* m = object().getPart<CharacterMover>())
            m->simpleMove(v);
        else if (auto* b = object().getPart<RigidBody>())
            b->velocity = v;
    }
    // Began and ended must come in pairs for this to stay the number of current contacts.
    void contactBegan(SceneObject&) override { ++contacts; }
    void contactEnded(SceneObject&) override { --contacts; }
};

std::unique_ptr<Runtime> makeScene() {
    auto rt = std::make_unique<Runtime>();
    for (int i = 0; i < 1000; ++i) {
        auto& o = rt->create("ticker " + std::to_string(i));
        o.addPart<Ticker>().index = i;
    }
    // 200 shapes: 50 triggers, 20 on movers or bodies, the rest solid scenery.
    for (int i = 0; i < 200; ++i) {
        auto& o = rt->create("shape " + std::to_string(i));
        const float a = float(i) * 2.39996f;  // spread on a sunflower disc
        // The square root keeps the density even: shape 50 lies at radius 10, so a quarter of the
        // shapes fill the inner quarter of the disc's area.
        const float r = 20.0f * std::sqrt(float(i) / 200.0f);
        o.setPosition({r * std::cos(a), 0.0f, r * std::sin(a)});
        auto& s = o.addPart<Shape>();
        if (i < 20) {
            s.kind = ShapeKind::Capsule;
            s.radius = 0.3f;
            s.height = 1.6f;
            s.center = glm::vec3(0, 0.8f, 0);
            // Even shapes get a mover and odd ones a body, ten of each; of the bodies, 1, 5, 9, 13
            // and 17 have gravity.
            if (i % 2 == 0) {
                o.addPart<CharacterMover>();
            } else {
                auto& b = o.addPart<RigidBody>();
                b.useGravity = i % 4 == 1;
            }
            auto& c = o.addPart<Circler>();
            c.angle = a;
            c.radius = 2.0f + float(i % 5);
        } else if (i < 70) {
            s.kind = ShapeKind::Box;
            s.isTrigger = true;
            s.size = glm::vec3(0.6f, 1.0f, 0.6f);
            o.setRotation(fromEulerDegrees({0, float(i * 37 % 360), 0}));
        } else {
            // The kind is picked by number, so the order of ShapeKind decides the mix. Size and
            // radius are both set, whichever the kind uses.
            s.kind = ShapeKind(i % 3);
            s.size = glm::vec3(0.8f, 2.0f, 0.5f);
            s.radius = 0.4f;
            o.setPosition(o.position() + glm::vec3(0, 0.5f, 0));
        }
    }
    // Two seconds of game time, a little more than the longest wait of 1.95 s, so the start-up
    // work and the first round of waits stay out of the timing.
    for (int i = 0; i < 120; ++i) rt->frame(1.0 / 60.0);
    return rt;
}

void BM_EngineFrame(benchmark::State& state) {
    auto rt = makeScene();
    for (auto _ : state) rt->frame(1.0 / 60.0);
    state.counters["routines"] = double(rt->routineCount());
    state.counters["contacts"] = double(rt->physics().contactCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
