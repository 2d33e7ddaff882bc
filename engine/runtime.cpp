/*
 * Owns the scene's objects and drives everything that happens to them each frame, from creation
 * calls to the freeing of memory. Destruction has two stages: destroy marks objects and parts dead
 * at once, which makes every Ref to them read as absent, and freeDestroyed releases them at the
 * end of the frame. New behaviours pass through a pending list that is held back while buildDepth_
 * is above zero, so created() sees a finished tree. Routines and delayed calls carry the frame and
 * game time of their request, and later passes compare these with the clock.
 */
#include "runtime.h"

#include <algorithm>
#include <cmath>

#include "animation.h"
#include "audio.h"
#include "physics.h"
#include "ui.h"
#include "visibility.h"

namespace pw {

namespace {
// An object counts as being under itself, and a null object is under nothing.
bool isUnder(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}
}  // namespace

// Each system receives a runtime that is still being built, so its constructor must not rely on
// members that are initialised later. That order follows the declarations in the class, not this
// list.
Runtime::Runtime()
    : settings_(std::make_unique<MemorySettings>()),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      animation_(std::make_unique<AnimationSystem>(*this)),
      audio_(std::make_unique<AudioSystem>(*this)),
      ui_(std::make_unique<UiSystem>(*this)),
      visibility_(std::make_unique<VisibilitySystem>(*this)) {}

// The work is done in the destructor body because the systems are still there when parts are
// detached.
Runtime::~Runtime() { shutdown(); }

// ---------------------------------------------------------------- scene objects

SceneObject& Runtime::create(const std::string& name, SceneObject* parent) {
    // Objects are held by pointer, so the returned reference survives growth of the list.
    objects_.push_back(std::make_unique<SceneObject>(*this, name));
    SceneObject& o = *objects_.back();
    if (parent) o.setParent(parent, false);
    return o;
}

// Activity is read before anything is marked dead. Once the owner is dead its Ref reads as absent,
// so objectHidden stops its routines through the missing owner rather than by walking up the
// parents.
void Runtime::destroyTree(SceneObject* obj) {
    if (!obj->alive()) return;
    bool wasActive = obj->activeInHierarchy();
    obj->markDead();
    for (auto& p : obj->parts_) p->markDead();
    for (auto* c : obj->children_) destroyTree(c);
    if (wasActive) objectHidden(obj);
}

void Runtime::destroy(SceneObject* obj) {
    if (!obj || !obj->alive()) return;
    destroyTree(obj);
    anyDestroyed_ = true;
}

void Runtime::destroy(Part* part) {
    if (!part || !part->alive()) return;
    part->markDead();
    // This only flags the routines, so a behaviour can destroy itself from inside its own routine;
    // the frame is freed after it has suspended.
    if (auto* b = dynamic_cast<Behaviour*>(part)) stopRoutinesOf(b);
    anyDestroyed_ = true;
}

Ref<SceneObject> Runtime::copy(const Template& t, std::optional<glm::vec3> position, SceneObject* parent) {
    // Copies made inside a build function only raise the depth further. The outermost copy makes
    // the creation calls, after the position is set, so created() sees the final place and all
    // parts.
    ++buildDepth_;
    SceneObject& root = create(t.name + " copy", parent);
    root.templateName = t.name;
    if (t.build) t.build(root);
    if (position) root.setPosition(*position);
    --buildDepth_;
    if (buildDepth_ == 0) flushCreationCalls();
    // A created() call may already have destroyed the copy, in which case this reference reads as
    // absent.
    return Ref<SceneObject>(&root);
}

Ref<SceneObject> Runtime::copy(const TemplateRef& t, std::optional<glm::vec3> position, SceneObject* parent) {
    if (!t) return {};
    return copy(*t, position, parent);
}

// doReload looks at this flag only on objects without a parent; children share the fate of their
// root.
void Runtime::surviveLoads(SceneObject& obj) { obj.surviveLoads_ = true; }

SceneObject* Runtime::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Runtime::findAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

// Unlike the tag searches, this one finds hidden objects too.
SceneObject* Runtime::findByName(const std::string& name) const {
    for (auto& o : objects_)
        if (o->alive() && o->name == name) return o.get();
    return nullptr;
}

// ---------------------------------------------------------------- behaviours

void Runtime::behaviourAttached(Behaviour* b) {
    if (b->registered_) return;
    b->registered_ = true;
    behaviours_.push_back(b);
    pendingCreation_.push_back(b);
    if (buildDepth_ == 0) flushCreationCalls();
}

void Runtime::flushCreationCalls() {
    while (!pendingCreation_.empty()) {
        // A created() call may attach more behaviours and re-enter this method. Working on a
        // swapped-out batch keeps the loop valid, and setting hadCreation_ before the call
        // prevents a second one.
        std::vector<Behaviour*> batch;
        batch.swap(pendingCreation_);
        for (Behaviour* b : batch) {
            if (!b->alive() || b->hadCreation_) continue;
            if (!b->object().activeInHierarchy()) {
                // Creation is put off, not lost: objectShown moves the behaviour back to the
                // pending list once its object is active.
                dormant_.push_back(b);
                continue;
            }
            b->hadCreation_ = true;
            b->created();
        }
    }
}

void Runtime::objectShown(SceneObject* obj) {
    if (dormant_.empty()) return;
    std::vector<Behaviour*> wake;
    // Sleepers stay in front and woken behaviours move to the back, both in their old order. An
    // object shown beneath a hidden parent is still inactive, so its behaviours sleep on.
    auto it = std::stable_partition(dormant_.begin(), dormant_.end(), [&](Behaviour* b) {
        return !(b->alive() && isUnder(&b->object(), obj) && b->object().activeInHierarchy());
    });
    wake.assign(it, dormant_.end());
    dormant_.erase(it, dormant_.end());
    pendingCreation_.insert(pendingCreation_.end(), wake.begin(), wake.end());
    if (buildDepth_ == 0) flushCreationCalls();
}

// Stopping is final: showing the object again does not resume its routines.
void Runtime::objectHidden(SceneObject* obj) {
    for (auto& s : routines_)
        if (!s->stopped && !s->done && (!s->owner || isUnder(s->owner.get(), obj))) s->stopped = true;
}

void Runtime::eachBehaviour(SceneObject& obj, const std::function<void(Behaviour&)>& fn) {
    // Index loop: a call may add parts to the object.
    for (size_t i = 0; i < obj.parts_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(obj.parts_[i].get());
        if (b && b->hadCreation_ && b->live()) fn(*b);
    }
}

// ---------------------------------------------------------------- timed routines

RoutineHandle Runtime::launch(Routine r, SceneObject* owner, Behaviour* launcher, const std::string& name) {
    auto h = r.release();
    if (!h) return {};
    // Ownership of the coroutine has left the Routine by now, so a refusal must destroy the handle
    // here.
    if (!owner || !owner->alive() || !owner->activeInHierarchy() || (launcher && !launcher->alive())) {
        h.destroy();  // a hidden or destroyed object cannot run routines
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->runtime = this;
    s->handle = h;
    s->owner = Ref<SceneObject>(owner);
    s->launcher = launcher;
    // The raw launcher pointer may outlive the behaviour and serves only for comparison; the life
    // flag tells whether it still exists.
    if (launcher) s->launcherLife = launcher->life();
    s->name = name;
    s->id = nextRoutineId_++;
    // The first step runs inside this call, so the promise needs its state and the list its entry
    // before the resume.
    h.promise().state = s;
    routines_.push_back(s);
    s->running = true;
    h.resume();
    s->running = false;
    if (h.done()) s->done = true;
    return RoutineHandle(s);
}

void Runtime::scheduleWait(RoutineState& s, double seconds) {
    s.waiting = true;
    // Negative waits count as 0. At game time 10 a wait of 2 ends at 12.
    s.resumeAt = time_.time + std::max(0.0, seconds);
    s.waitFrame = time_.frameCount;
}

void Runtime::stopRoutinesOf(Behaviour* launcher) {
    for (auto& s : routines_)
        if (s->launcher == launcher) s->stopped = true;
}

void Runtime::runRoutines() {
    const size_t n = routines_.size();  // routines launched during this pass wait for the next
    for (size_t i = 0; i < n; ++i) {
        // The shared pointer is copied because a resumed routine may launch another, which can
        // reallocate the list.
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->done || s->stopped || !s->waiting) continue;
        if (!s->owner || !s->owner->activeInHierarchy() || (s->launcherLife && !s->launcherLife->alive)) {
            s->stopped = true;
            continue;
        }
        // A wait of 0 issued in frame 5 is already over by the clock, but this test holds it until
        // frame 6. It then resumes even if the time scale is 0.
        if (s->waitFrame >= time_.frameCount) continue;
        if (time_.time + kTimeEpsilon < s->resumeAt) continue;
        s->waiting = false;
        s->running = true;
        s->handle.resume();
        s->running = false;
        if (s->handle.done()) s->done = true;
    }
    freeEndedRoutines();
}

// Frees the frames of routines that ended or were stopped; a running one is never freed.
void Runtime::freeEndedRoutines() {
    // The running flag protects a coroutine that is still on the call stack; destroying a
    // coroutine that is not suspended is undefined behaviour.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) {
        if ((s->done || s->stopped) && !s->running) {
            s->handle.destroy();
            s->handle = nullptr;
            s->done = true;
            return true;
        }
        return false;
    });
}

void Runtime::callLater(Behaviour* b, const std::string& name, double seconds) {
    delayed_.push_back({Ref<Behaviour>(b), name, time_.time + std::max(0.0, seconds), time_.frameCount});
}

void Runtime::runDelayedCalls() {
    if (delayed_.empty()) return;
    // Due calls leave the queue before any is made, since a call may queue another through
    // callLater. They run in the order they were queued, not by due time.
    std::vector<DelayedCall> due;
    std::erase_if(delayed_, [&](const DelayedCall& c) {
        if (!c.target) return true;
        if (c.frame < time_.frameCount && time_.time + kTimeEpsilon >= c.due) {
            due.push_back(c);
            return true;
        }
        return false;
    });
    // An earlier call in this batch may have destroyed the target, so it is looked up again.
    for (auto& c : due)
        if (auto* b = c.target.get()) b->callByName(c.name);
}

// ---------------------------------------------------------------- scenes

void Runtime::loadScene() {
    ++buildDepth_;
    if (builder_) builder_(*this);
    --buildDepth_;
    // Counted before the creation calls, so created() already sees the new number.
    ++sceneLoads_;
    flushCreationCalls();
}

void Runtime::requestReload() { reloadRequested_ = true; }

void Runtime::doReload() {
    // Cleared first, so a reload requested during the load is kept for the next frame.
    reloadRequested_ = false;
    for (auto& o : objects_) {
        if (!o->alive() || o->parent()) continue;
        if (!o->surviveLoads_) destroy(o.get());
    }
    // The old scene's destroy calls and detaching finish before the new scene is built.
    freeDestroyed();
    loadScene();
}

void Runtime::freeDestroyed() {
    // Destroy calls may destroy more objects; go on until nothing new dies.
    while (anyDestroyed_) {
        anyDestroyed_ = false;
        for (auto& s : routines_)
            if (!s->owner || (s->launcherLife && !s->launcherLife->alive)) s->stopped = true;
        // Coroutine frames go first, while the objects their locals may point to are still in
        // memory.
        freeEndedRoutines();
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (!b->alive() && b->hadCreation_ && b->registered_) {
                b->registered_ = false;  // destroy call made once
                b->destroying();
            }
        }
        // If a destroy call killed something else, start over before releasing memory, so the
        // newly dead get their calls while this batch still exists.
        if (anyDestroyed_) continue;
        // These lists hold plain pointers into the parts, so they must be cleaned before the parts
        // are freed below.
        std::erase_if(behaviours_, [](Behaviour* b) { return !b->alive(); });
        std::erase_if(pendingCreation_, [](Behaviour* b) { return !b->alive(); });
        std::erase_if(dormant_, [](Behaviour* b) { return !b->alive(); });
        for (auto& o : objects_) {
            auto& parts = o->parts_;
            bool objDead = !o->alive();
            for (auto& p : parts)
                if (objDead || !p->alive()) p->detached();
            if (!objDead)
                std::erase_if(parts, [](const std::unique_ptr<Part>& p) { return !p->alive(); });
            // Only a living parent needs its child list mended; a dead one is freed in the same
            // pass.
            if (objDead && o->parent_ && o->parent_->alive()) {
                auto& c = o->parent_->children_;
                c.erase(std::remove(c.begin(), c.end(), o.get()), c.end());
            }
        }
        std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return !o->alive(); });
    }
}

void Runtime::requestQuit() { quit_ = true; }

void Runtime::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->alive() && b->hadCreation_) b->applicationQuit();
    }
    // Roots are enough, as destroyTree reaches the children. The survive flag does not count here.
    for (auto& o : objects_)
        if (!o->parent()) destroy(o.get());
    freeDestroyed();
    for (auto& s : routines_)
        if (s->handle) s->handle.destroy();
    routines_.clear();
}

// ---------------------------------------------------------------- the frame

void Runtime::runFirstFrameCalls() {
    // The count is fixed up front, so behaviours added by these calls wait for the next frame. One
    // that is not live now keeps its first-frame call for later.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b->hadCreation_ && !b->hadFirstFrame_ && b->live()) {
            b->hadFirstFrame_ = true;
            b->firstFrame();
        }
    }
}

// One frame, in this order:
//  1. game time: duration = min(dt, cap); scaled duration = duration x time scale
//  2. input latched for this frame; UI events (pointer reports, clicks) delivered
//  3. physics: fixed steps of scaled time (none while the time scale is 0); each step
//     runs the physics ticks, moves bodies, then reports contacts that began or ended
//  4. first-frame calls of behaviours that have not had one
//  5. frame ticks, in creation order
//  6. timed routines whose wait is over, then delayed calls that are due
//  7. animation controllers advance (their events call operations by name)
//  8. late frame ticks
//  9. visibility against every active camera; audio sources advance in real time
// 10. destroyed objects are freed; a requested scene reload happens here
void Runtime::frame(double dt) {
    if (shutDown_) return;
    if (!(dt >= 0.0)) dt = 0.0;  // also catches NaN
    // With a dt of 0.5, a cap of 0.1 and a time scale of 0.5, the frame lasts 0.1 unscaled and
    // 0.05 scaled. Unscaled time is capped too, so it falls behind the real clock after a long
    // stall.
    const double capped = std::min(dt, double(time_.maxFrameDuration));
    time_.frameCount += 1;
    time_.unscaledDeltaTime = float(capped);
    time_.deltaTime = float(capped * time_.timeScale);
    time_.time += capped * time_.timeScale;
    time_.unscaledTime += capped;
    time_.tickDuration = time_.deltaTime;

    input_.latch();
    ui_->dispatch();

    if (time_.timeScale > 0.0f) {
        physicsAccumulator_ += capped * time_.timeScale;
        const double step = time_.physicsStep;
        // Leftover time carries over: 0.05 of scaled time with a step of 0.02 gives two steps and
        // leaves 0.01. The epsilon keeps rounding from delaying a step that is due.
        while (physicsAccumulator_ + kTimeEpsilon >= step) {
            physicsAccumulator_ -= step;
            time_.tickDuration = float(step);
            const size_t n = behaviours_.size();
            for (size_t i = 0; i < n; ++i) {
                Behaviour* b = behaviours_[i];
                // First-frame calls come after physics, so a new behaviour gets no physics tick in
                // the frame of its first call.
                if (b->hadFirstFrame_ && b->live()) b->physicsTick();
            }
            physics_->step(float(step));
        }
        // Movement in the frame ticks must use the frame's duration again, not the last step's.
        time_.tickDuration = time_.deltaTime;
    }

    runFirstFrameCalls();

    {
        const size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b->hadFirstFrame_ && b->live()) b->frameTick();
        }
    }

    runRoutines();
    runDelayedCalls();

    animation_->advance(time_.deltaTime);

    {
        const size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b->hadFirstFrame_ && b->live()) b->lateFrameTick();
        }
    }

    visibility_->update();
    audio_->advance(float(capped));

    // Objects destroyed during the frame stay in memory until here, which keeps raw pointers and
    // the index loops above valid.
    freeDestroyed();
    if (reloadRequested_) doReload();
}

}  // namespace pw
