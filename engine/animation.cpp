/*
 * Plays animation graphs in layers, each with its own current state and clip time, steered by
 * bools and triggers that all layers share. AnimationSystem::advance walks the registered
 * controllers, and each one moves its layers on in order, applies root motion, fires the events
 * passed and then looks for a transition. Event receivers may play states, swap the graph or
 * destroy the controller, so the pass checks for these after every event. Layers are laid out on
 * first use and again when the graph pointer changes.
 */
#include "animation.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "behaviour.h"
#include "runtime.h"

namespace pw {

namespace {
// A very short looping clip under a long frame would otherwise fire its events
// millions of times in one frame.
constexpr float kMaxPassesPerFrame = 1000.0f;

// currentState returns a reference, so a bad layer index needs a string that outlives the call.
const std::string& noState() {
    static const std::string none;
    return none;
}

// The pointer leads into the graph's state, so it is used only before any receiver runs.
struct DueEvent {
    float time;
    const AnimationEvent* event;
};
}  // namespace

// With duplicate names the first state wins. The pointer leads into the graph's own list and lasts
// no longer than that.
const AnimationState* AnimationGraph::find(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// ---------------------------------------------------------------- parameters

void AnimationController::setBool(const std::string& n, bool v) { bools_[n] = v; }

bool AnimationController::getBool(const std::string& n) const {
    auto it = bools_.find(n);
    return it != bools_.end() && it->second;
}

// Stays set until a transition that waits for it is taken or resetTrigger is called; setting it
// twice counts once.
void AnimationController::setTrigger(const std::string& n) { triggers_[n] = true; }

void AnimationController::resetTrigger(const std::string& n) { triggers_[n] = false; }

bool AnimationController::triggerSet(const std::string& n) const {
    auto it = triggers_.find(n);
    return it != triggers_.end() && it->second;
}

// ---------------------------------------------------------------- states

void AnimationController::syncLayers() const {
    const AnimationGraph* g = graph.get();
    // Only the pointer is compared, so changes inside the same graph do not reset the layers. A
    // new graph resets them all but keeps bools and triggers. Only layer 0 gets the default state;
    // the others stay empty until play or a from-any transition fills them.
    if (laidOutFor_ == g && !layers_.empty()) return;
    laidOutFor_ = g;
    layers_.assign(size_t(std::max(1, g ? g->layers : 1)), Layer{});
    if (g && g->find(g->defaultState)) layers_[0].state = g->defaultState;
}

AnimationController::Layer& AnimationController::layer(int i) {
    syncLayers();
    // No range check here: play tests the index before it calls.
    return layers_[size_t(i)];
}

void AnimationController::enter(Layer& l, const std::string& state, float normalizedTime) {
    const AnimationState* st = graph ? graph->find(state) : nullptr;
    // A negative or non-finite start counts as 0. A start of 2.3 is kept for a loop, as its third
    // pass, but held to 1 for a single clip.
    float t = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    if (st && !st->loop) t = std::min(t, 1.0f);
    l.state = state;
    l.seconds = 0.0f;
    l.started = false;
    l.normalized = t;
    // Rises even when the same state is entered again, which is how advanceLayer notices a replay
    // made by an event.
    ++l.entry;
}

void AnimationController::play(const std::string& state, int layerIndex, float normalizedTime) {
    syncLayers();
    // An unknown name changes nothing: the current state plays on.
    if (!graph || !graph->find(state)) return;
    if (layerIndex < 0 || size_t(layerIndex) >= layers_.size()) return;
    enter(layer(layerIndex), state, normalizedTime);
}

const std::string& AnimationController::currentState(int i) const {
    syncLayers();
    if (i < 0 || size_t(i) >= layers_.size()) return noState();
    return layers_[size_t(i)].state;
}

float AnimationController::normalizedTime(int i) const {
    syncLayers();
    if (i < 0 || size_t(i) >= layers_.size()) return 0.0f;
    return layers_[size_t(i)].normalized;
}

float AnimationController::stateSeconds(int i) const {
    syncLayers();
    if (i < 0 || size_t(i) >= layers_.size()) return 0.0f;
    return layers_[size_t(i)].seconds;
}

bool AnimationController::hasState(const std::string& name) const { return graph && graph->find(name); }

int AnimationController::layerCount() const {
    syncLayers();
    return int(layers_.size());
}

// ---------------------------------------------------------------- the frame

void AnimationController::advance(float dt) {
    if (!(dt > 0.0f)) return;  // a frozen game holds every pose
    syncLayers();
    if (!graph) return;
    const AnimationGraphRef g = graph;  // an event may swap the graph under us
    for (size_t i = 0; i < layers_.size(); ++i)
        if (!advanceLayer(i, g, dt)) return;
}

bool AnimationController::advanceLayer(size_t index, const AnimationGraphRef& g, float dt) {
    Layer& l = layers_[index];
    const AnimationState* st = l.state.empty() ? nullptr : g->find(l.state);
    // A layer with no state has no clip to move, but a from-any transition may still start one.
    if (!st) {
        takeTransition(index, *g);
        return true;
    }

    const bool loop = st->loop && st->length > 0.0f;
    const float prev = l.normalized;
    const bool fromStart = !l.started;
    // Judged before the step, so the frame in which a single clip ends still moves the object, and
    // later frames do not.
    const bool moving = loop || prev < 1.0f;
    // A clip of 2 seconds at speed 1 gains 0.25 in a frame of 0.5 seconds. A clip without length
    // is over at once.
    float next = st->length > 0.0f ? prev + dt * st->speed / st->length : 1.0f;
    if (loop) next = std::min(next, prev + kMaxPassesPerFrame);
    else next = std::clamp(next, 0.0f, 1.0f);
    l.seconds += dt;
    l.started = true;
    l.normalized = next;

    if (rootMotion && index == 0 && moving) {
        SceneObject& o = object();
        const float s = dt * st->speed;
        o.setPosition(o.position() + o.rotation() * (st->rootVelocity * s));
        if (st->rootTurn != 0.0f)
            o.localRotation = o.localRotation * glm::angleAxis(glm::radians(st->rootTurn * s), glm::vec3(0, 1, 0));
    }

    // Events whose time lies in this frame's stretch of the clip, in clip order.
    std::vector<DueEvent> due;
    if (next > prev || fromStart) {
        // A loop's time counts whole passes, so a long frame may cross several. From 0.9 to 2.1,
        // an event at 0.5 is tried at 0.5, 1.5 and 2.5 and fires once, at 1.5.
        const float firstPass = loop ? std::floor(prev) : 0.0f;
        const float lastPass = loop ? std::floor(next) : 0.0f;
        for (float pass = firstPass; pass <= lastPass; pass += 1.0f) {
            for (const auto& e : st->events) {
                const float t = pass + std::clamp(e.at, 0.0f, 1.0f);
                // An event exactly at prev was fired in the previous frame, so it is left out now.
                // Just after entry there was no such frame, and the start itself counts, so an
                // event at 0 fires.
                const bool after = fromStart ? t >= prev : t > prev;
                if (after && t <= next) due.push_back({t, &e});
            }
        }
        // A stable sort keeps events of equal time in the order the clip lists them.
        std::stable_sort(due.begin(), due.end(), [](const DueEvent& a, const DueEvent& b) { return a.time < b.time; });
    }
    // The operations are copied: a receiver may replace the graph and free the state.
    std::vector<std::string> operations;
    operations.reserve(due.size());
    for (const auto& d : due) operations.push_back(d.event->operation);

    const uint64_t entry = l.entry;
    for (const auto& op : operations) {
        // This test must come first, because the ones below read members of a controller that may
        // be gone.
        if (!fireEvent(op)) return false;
        // The layers still belong to the old graph; the new one is laid out and played from the
        // next frame.
        if (graph.get() != g.get()) return false;
        if (index >= layers_.size() || layers_[index].entry != entry) return true;  // a state was played
    }
    // Comes after the events, so a trigger set by one of them can take effect in the same frame.
    takeTransition(index, *g);
    return true;
}

bool AnimationController::fireEvent(const std::string& operation) {
    // This shared handle outlives the controller, so alive can still be read after a receiver has
    // destroyed it.
    const std::shared_ptr<Life> self = life();
    SceneObject& obj = object();
    // Collected before any call, since an operation may add or remove parts while the loop runs.
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& p : obj.parts())
        if (auto* b = dynamic_cast<Behaviour*>(p.get())) receivers.emplace_back(b);
    for (auto& r : receivers) {
        Behaviour* b = r.get();
        if (b && b->hadCreation() && b->live()) b->callByName(operation);
        if (!self->alive) return false;  // never touch this controller once it is gone
    }
    // False also when a receiver switched off the controller or its object, which ends the frame
    // for the remaining layers.
    return enabled && obj.alive() && obj.activeInHierarchy();
}

bool AnimationController::takeTransition(size_t index, const AnimationGraph& g) {
    Layer& l = layers_[index];
    // The first match in list order wins, so order is priority; a transition without conditions
    // holds at once.
    for (const auto& t : g.transitions) {
        if (t.layer != int(index)) continue;
        const bool fromAny = t.from.empty();
        if (!fromAny && t.from != l.state) continue;
        if (!g.find(t.to)) continue;
        bool holds = true, waitsForTrigger = false;
        for (const auto& c : t.conditions) {
            switch (c.kind) {
                case AnimationCondition::Kind::IsTrue: holds = holds && getBool(c.parameter); break;
                case AnimationCondition::Kind::IsFalse: holds = holds && !getBool(c.parameter); break;
                case AnimationCondition::Kind::Trigger:
                    waitsForTrigger = true;
                    holds = holds && triggerSet(c.parameter);
                    break;
            }
        }
        if (!holds) continue;
        // Without a trigger this would enter the same state again on every frame and keep the clip
        // at its start. A trigger is used up, so it may restart the state.
        if (fromAny && t.to == l.state && !waitsForTrigger) continue;
        // A loop's time keeps growing, so with an exit time of 0.8 a loop at 2.1 has already
        // passed it.
        if (t.hasExitTime && (l.state.empty() || l.normalized < t.exitTime)) continue;
        // Only the transition taken uses up its triggers. They are shared, so a later layer no
        // longer sees them in this frame.
        for (const auto& c : t.conditions)
            if (c.kind == AnimationCondition::Kind::Trigger) resetTrigger(c.parameter);
        enter(l, t.to, 0.0f);
        return true;
    }
    return false;
}

// The system holds plain pointers, so detached must take out each one that attached put in.
void AnimationController::attached() { runtime().animation().add(this); }

void AnimationController::detached() { runtime().animation().remove(this); }

// ---------------------------------------------------------------- the system

void AnimationSystem::advance(float dt) {
    if (!(dt > 0.0f)) return;
    // Counts nested passes. While it is above zero, remove only blanks entries, so the indices
    // stay valid; the outermost pass then drops the blanks.
    ++advancing_;
    // Controllers added during the pass start next frame.
    const size_t n = controllers_.size();
    for (size_t i = 0; i < n; ++i) {
        AnimationController* c = controllers_[i];
        if (!c || !c->alive() || !c->enabled) continue;
        const SceneObject& o = c->object();
        if (!o.alive() || !o.activeInHierarchy()) continue;
        c->advance(dt);
    }
    if (--advancing_ == 0) std::erase(controllers_, nullptr);
}

void AnimationSystem::remove(AnimationController* c) {
    if (advancing_ > 0) {
        std::replace(controllers_.begin(), controllers_.end(), c, static_cast<AnimationController*>(nullptr));
        return;
    }
    std::erase(controllers_, c);
}

size_t AnimationSystem::size() const {
    // Skips entries that remove has blanked during a running pass.
    return size_t(std::count_if(controllers_.begin(), controllers_.end(), [](auto* c) { return c != nullptr; }));
}

}  // namespace pw
