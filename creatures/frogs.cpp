/*
 * Runs a frog from its spawning to its dive. FrogMaker sets Globals::isFrog1 when it copies a
 * frog, and FrogMine clears it when that frog has sunk, which lets the maker spawn another while
 * the lake circle is out of view. In between, the frog heads for the lake when the girl comes
 * near, moved by its frame tick and by events of its clips. Touching the lake starts the dive,
 * which calls Splasher and switches off a capsule.
 */
#include "creatures/frogs.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "game/globals.h"

namespace pw {

// ---------------------------------------------------------------- splash

void Splasher::firstFrame() {
    if (!splasher) return;
    // Keeps the effect quiet until splishing moves it to the frog and plays it.
    splasher->stop();
    splasher->emitting = false;
}

void Splasher::splishing(SceneObject& frog) {
    if (auto* source = object().getPart<AudioSource>()) source->play();
    if (!splasher) return;
    splasher->object().setPosition(frog.position());
    splasher->emitting = true;
    splasher->play();
}

// ---------------------------------------------------------------- the wandering frog

void FrogMine::created() {
    expose("Idle", [this] { Idle(); });
    expose("Jump", [this] { Jump(); });
    expose("Crawl", [this] { Crawl(); });
    expose("Swim", [this] { Swim(); });
    expose("TurnLeft", [this] { TurnLeft(); });
    expose("TurnRight", [this] { TurnRight(); });
    // Called by the frog's animation clips.
    expose("frogJumping", [this] { frogJumping(); });
    expose("frogMoving", [this] { frogMoving(); });
    expose("frogStopping", [this] { frogStopping(); });
}

void FrogMine::firstFrame() {
    if (frog) anim = frog->getPart<AnimationController>();
    if (frogsBody) skinnedMeshRenderer = frogsBody->getPart<Renderer>();
    _globals = Globals::instance;
}

void FrogMine::frameTick() {
    SceneObject& self = object();
    if (_globals && _globals->theGirl) {
        const float d = distance(self.position(), _globals->theGirl->position());
        // Under 2.5 the steady crawl is off and the movement comes from moveRotine, at speed 0.7.
        // Between 2.5 and 3 the frog crawls at 0.05. From 3 outwards nothing is changed, so a frog
        // already crawling keeps on towards the lake after the girl has gone, until frogStopping.
        if (d < 2.5f) {
            speed = 0.7f;
            isFrogMoving = false;
            Jump();
        } else if (d < 3.0f && d > 2.5f) {
            isFrogMoving = true;
            speed = 0.05f;
            Crawl();
        }
    }

    if (isFrogMoving)
        stepToLake();
    else
        Idle();

    // The flag of this frog's number is cleared before the object goes; FrogMaker::frameTick makes
    // no new frog while isFrog1 is set.
    if (self.position().y < -5.0f) {
        if (_globals) {
            if (frogNum == 1)
                _globals->isFrog1 = false;
            else
                _globals->isFrog2 = false;
        }
        runtime().destroy(&self);
    }
}

// Shared by frameTick, for the crawl, and moveRotine, for the jump. Each call covers at most speed
// times the frame time: 0.7 over 0.02 seconds is 0.014 units.
void FrogMine::stepToLake() {
    if (!lake) return;
    SceneObject& self = object();
    const glm::vec3 target = lake->position();
    self.setPosition(moveTowards(self.position(), target, speed * runtime().time().deltaTime));
    const glm::vec3 look = target - self.position();
    // On the target there is no direction to face: keep the last one.
    if (glm::length(look) > 1e-6f) self.setRotation(lookRotation(look, kWorldUp));
}

void FrogMine::contactBegan(SceneObject& other) {
    runtime().log("Frog hit " + other.name);
    // The lake is known by its name alone, and the search is case-sensitive: "Lake" would not
    // match.
    if (other.name.find("lake") != std::string::npos) launch(diving(), "diving");
}

void FrogMine::RootMotion() {
    if (anim && anim->rootMotion) anim->rootMotion = false;
}

void FrogMine::animate(const char* trigger, bool turning) {
    if (turning) {
        if (anim) anim->rootMotion = true;
    } else {
        RootMotion();
    }
    if (anim) anim->setTrigger(trigger);
}

void FrogMine::Idle() { animate("Idle", false); }
void FrogMine::Jump() { animate("Jump", false); }
void FrogMine::Crawl() { animate("Crawl", false); }
void FrogMine::Swim() { animate("Swim", false); }
void FrogMine::TurnLeft() { animate("TurnLeft", true); }
void FrogMine::TurnRight() { animate("TurnRight", true); }

void FrogMine::frogJumping() {
    // Handles of ended routines are dropped first, so that the list does not grow with every jump.
    std::erase_if(moveRoutines_, [](const RoutineHandle& h) { return !h.running(); });
    moveRoutines_.push_back(launch(moveRotine(), "moveRotine"));
}

void FrogMine::frogMoving() { launch(frogSinging(), "frogSinging"); }

void FrogMine::frogStopping() {
    runtime().log("I am Idling");
    isFrogMoving = false;
    // Stops all chains and resets their shared count, so that the next jump starts with a full run
    // of steps.
    for (auto& h : moveRoutines_) h.stop();
    moveRoutines_.clear();
    cntr = 0;
}

Routine FrogMine::moveRotine() {
    // A lone chain takes 20 steps: the twentieth raises cntr to 20, and after its wait the count
    // returns to 0 and the chain ends. Overlapping chains raise the same count.
    ++cntr;
    stepToLake();
    co_await wait(0.0);
    if (cntr >= 20) {
        cntr = 0;
        co_return;
    }
    // The chain goes on in a fresh routine, kept with the others so that frogStopping ends it.
    std::erase_if(moveRoutines_, [](const RoutineHandle& h) { return !h.running(); });
    moveRoutines_.push_back(launch(moveRotine(), "moveRotine"));
}

Routine FrogMine::frogSinging() {
    if (isFrogMoving)
        if (auto* source = object().getPart<AudioSource>()) source->play();
    co_await wait(5.0);
}

Routine FrogMine::diving() {
    runtime().log("I am diving");
    if (_globals && _globals->splasher)
        if (auto* s = _globals->splasher->getPart<Splasher>()) s->splishing(object());
    // Only the first capsule is switched off; other shapes stay as they are.
    for (Shape* shape : object().getParts<Shape>())
        if (shape->kind == ShapeKind::Capsule) {
            shape->enabled = false;
            break;
        }
    co_await wait(2.0);
}

// ---------------------------------------------------------------- the spawner

void FrogMaker::firstFrame() {
    _globals = Globals::instance;
    makeFrog1();
}

void FrogMaker::frameTick() {
    if (!_globals || _globals->isFrog1) return;
    FrogPlace* place = lakeCircle ? lakeCircle->getPart<FrogPlace>() : nullptr;
    const bool seen = place ? place->isThisVisible : true;  // no marker: never pop a frog into view
    if (!seen) makeFrog1();
}

void FrogMaker::makeFrog1() {
    Ref<SceneObject> copy = runtime().copy(frog);
    if (!copy) return;
    Random& rnd = runtime().random();
    const float x = rnd.range(-2.0f, 2.0f);
    const float z = rnd.range(1.0f, 2.0f);
    // Without frogP1 the frog appears around the world origin. An anchor at x 10, z 5 gives x from
    // 8 to 12 and z from 6 to 7.
    const glm::vec3 anchor = frogP1 ? frogP1->position() : glm::vec3(0.0f);
    copy->setPosition(anchor + glm::vec3(x, 0.0f, z));
    if (auto* mine = copy->getPart<FrogMine>()) {
        mine->lake = lake1;
        mine->frogNum = 1;
    }
    // Set only once a copy exists: after a failed copy the flag stays clear and frameTick can try
    // again.
    if (_globals) _globals->isFrog1 = true;
}

}  // namespace pw
