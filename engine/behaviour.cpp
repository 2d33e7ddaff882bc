/*
 * Connects a behaviour to the runtime, which takes its routines, waits and delayed calls. Named
 * operations stay in a map on the behaviour, where callByName looks them up. Attaching raises the
 * object's behaviour count and registers with the runtime; detaching lowers the count.
 */
#include "behaviour.h"

#include "runtime.h"

namespace pw {

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // The waiting routine is found through its promise, whose state must already be set and hold
    // its runtime.
    RoutineState& s = *h.promise().state;
    s.runtime->scheduleWait(s, seconds);
}

RoutineHandle Behaviour::launch(Routine r, const std::string& name) {
    return runtime().launch(std::move(r), &object(), this, name);
}

RoutineHandle Behaviour::launchOwnedBy(SceneObject& owner, Routine r, const std::string& name) {
    return runtime().launch(std::move(r), &owner, this, name);
}

void Behaviour::stopAllRoutines() { runtime().stopRoutinesOf(this); }

void Behaviour::expose(const std::string& name, std::function<void()> fn) { operations_[name] = std::move(fn); }

void Behaviour::exposeRoutine(const std::string& name, std::function<Routine()> fn) {
    // fn runs on each call, so every call launches a fresh Routine under the operation's name.
    operations_[name] = [this, name, fn = std::move(fn)] { launch(fn(), name); };
}

bool Behaviour::callByName(const std::string& name) {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    auto fn = it->second;  // the operation may replace itself
    fn();
    return true;
}

void Behaviour::callLater(const std::string& name, double seconds) { runtime().callLater(this, name, seconds); }

bool Behaviour::live() const { return alive() && enabled && object().alive() && object().activeInHierarchy(); }

void Behaviour::attached() {
    ++object().behaviourCount_;
    runtime().behaviourAttached(this);
}

void Behaviour::detached() { --object().behaviourCount_; }

}  // namespace pw
