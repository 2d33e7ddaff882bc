/*
 * Sends butterflies back and forth between two sets of places. The maker's timer calls
 * newGroupStarting, which runs releaseSwarm once in each direction. Each copy made there is handed
 * its target in outt, and from then on Butterfly::frameTick flies it without the maker. The places
 * come from the shared Globals, and without that no swarm is released.
 */
#include "creatures/butterflies.h"

#include "engine/animation.h"
#include "engine/maths.h"
#include "game/globals.h"

namespace pw {

namespace {
// Only the first two places of a side can be chosen; a shorter side offers what it has.
int usableCount(const std::vector<Ref<SceneObject>>& side) { return int(side.size() < 2 ? side.size() : 2); }
}  // namespace

// ---------------------------------------------------------------- the maker

void ButterfliesMaker::firstFrame() {
    _globals = Globals::instance;
    newGroupStarting();
}

void ButterfliesMaker::frameTick() {
    cntr += runtime().time().deltaTime;
    // The count restarts at zero and drops any excess, so a period can run over by up to one
    // frame.
    if (cntr > kReleaseSeconds) {
        cntr = 0.0f;
        newGroupStarting();
    }
}

void ButterfliesMaker::newGroupStarting() {
    if (!_globals) return;
    releaseSwarm(_globals->SidesBflyPlaces1, _globals->SidesBflyPlaces2);
    releaseSwarm(_globals->SidesBflyPlaces2, _globals->SidesBflyPlaces1);
}

void ButterfliesMaker::releaseSwarm(const std::vector<Ref<SceneObject>>& fromSide,
                                    const std::vector<Ref<SceneObject>>& toSide) {
    // A side without places sends or receives no swarm.
    if (usableCount(fromSide) == 0 || usableCount(toSide) == 0) return;
    Random& rnd = runtime().random();
    const Ref<SceneObject> from = fromSide[size_t(rnd.range(0, usableCount(fromSide)))];
    outt = toSide[size_t(rnd.range(0, usableCount(toSide)))];
    if (!from) return;
    const glm::vec3 start = from->position();
    const Ref<SceneObject> target = outt;
    for (int n = 0; n < kPerSwarm; ++n) {
        const Ref<SceneObject> copy = runtime().copy(butterfly);
        if (!copy) return;
        copy->localScale = glm::vec3(kScale);
        // Three separate statements fix the order of the random draws; as arguments of one call
        // their order would be unspecified.
        const float x = rnd.range(0.0f, kScatter);
        const float y = rnd.range(0.0f, kScatter);
        const float z = rnd.range(0.0f, kScatter);
        copy->setPosition(start + glm::vec3(x, y, z));
        if (auto* b = copy->getPartInChildren<Butterfly>()) b->outt = target;
    }
}

// ---------------------------------------------------------------- a butterfly

void Butterfly::firstFrame() {
    _globals = Globals::instance;
    Random& rnd = runtime().random();
    height = float(rnd.range(1, 8));
    const int n = rnd.range(1, 10);
    // Starts the clip 1/n of the way through, so that a swarm does not flap in step: n = 4 begins
    // a quarter in.
    if (auto* anim = object().getPart<AnimationController>()) anim->play("fly 0", 0, 1.0f / float(n));
}

void Butterfly::frameTick() {
    cntr += 1.0f;
    if (!outt) return;
    SceneObject& o = object();
    const glm::vec3 target = outt->position();
    // With speed 0.5 this is 0.1 units per second, so a flight of 10 units takes about 100
    // seconds.
    o.setPosition(moveTowards(o.position(), target, speed * runtime().time().deltaTime / 5.0f));
    const glm::vec3 dir = target - o.position();
    // Standing on the target leaves the facing as it is.
    if (glm::dot(dir, dir) > 1e-12f) o.setRotation(lookRotation(dir));
    // The facing is set anew on each tick of the flight, so this turn does not add up on the way.
    rotateOwn(o, {90.0f, 10.0f, 0.0f});
}

void ButterflyUp::firstFrame() { height = float(runtime().random().range(0, 2)); }

// ---------------------------------------------------------------- a catcher

void butterflyKiller::contactBegan(SceneObject& other) { runtime().destroy(&other); }

}  // namespace pw
