#pragma once
// Animation controllers: bool and trigger parameters, states played by name, transitions
// on parameters, clips with a length, looping and events at normalised times. An event
// calls a named operation on the behaviours of the same object.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene_object.h"

namespace pw {

class Runtime;

struct AnimationEvent {
    float at = 1.0f;           // normalised time in the clip, 0..1
    std::string operation;     // called by name on the object's behaviours
};

struct AnimationState {
    std::string name;
    float length = 1.0f;       // seconds at speed 1
    bool loop = true;
    float speed = 1.0f;
    std::vector<AnimationEvent> events;
    // Movement stored in the clip, used while the controller's root motion is on:
    // units per second along the object's own axes, and degrees per second about its up axis.
    glm::vec3 rootVelocity{0.0f};
    float rootTurn = 0.0f;
};

struct AnimationCondition {
    enum class Kind { IsTrue, IsFalse, Trigger };
    std::string parameter;
    Kind kind = Kind::IsTrue;
};

// Transitions are tried in list order, one per layer and frame. A transition from any
// state into the state already playing is taken only when it waits for a trigger, so a
// bool that holds does not restart the state every frame.
struct AnimationTransition {
    std::string from;          // empty: from any state
    std::string to;
    std::vector<AnimationCondition> conditions;  // all must hold
    bool hasExitTime = false;  // also wait until the current state reaches exitTime
    float exitTime = 1.0f;     // normalised
    int layer = 0;
};

struct AnimationGraph {
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
    std::string defaultState;  // layer 0 starts here; other layers start empty
    std::vector<std::string> bools;
    std::vector<std::string> triggers;
    int layers = 1;
    const AnimationState* find(const std::string& name) const;
};
using AnimationGraphRef = std::shared_ptr<const AnimationGraph>;

class AnimationController : public Part {
public:
    AnimationGraphRef graph;
    bool rootMotion = false;

    void setBool(const std::string& name, bool v);
    bool getBool(const std::string& name) const;  // false when unknown
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool triggerSet(const std::string& name) const;
    // Play a state at once, from a normalised time (0 = the start). An unknown state or
    // layer is ignored.
    void play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);

    const std::string& currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;   // may pass 1 for looping clips
    float stateSeconds(int layer = 0) const;     // seconds since the state began
    bool hasState(const std::string& name) const;
    int layerCount() const;

    void advance(float dt);  // the system calls this once a frame

protected:
    void attached() override;
    void detached() override;

private:
    struct Layer {
        std::string state;
        float seconds = 0.0f;
        bool started = false;      // the first advance of a state includes its start time
        float normalized = 0.0f;
        uint64_t entry = 0;        // changes whenever a state is entered
    };
    Layer& layer(int i);
    void enter(Layer& l, const std::string& state, float normalizedTime);
    void syncLayers() const;  // lays the layers out for the current graph
    // False when the controller must stop this frame (it, or its object, went away).
    bool advanceLayer(size_t index, const AnimationGraphRef& g, float dt);
    bool fireEvent(const std::string& operation);
    bool takeTransition(size_t index, const AnimationGraph& g);
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    mutable std::vector<Layer> layers_;
    mutable const AnimationGraph* laidOutFor_ = nullptr;
    uint64_t entries_ = 0;
};

class AnimationSystem {
public:
    explicit AnimationSystem(Runtime& rt) : rt_(rt) {}
    // Controllers on inactive objects, or disabled, stay where they are.
    void advance(float dt);
    void add(AnimationController* c) { controllers_.push_back(c); }
    void remove(AnimationController* c);
    size_t size() const;

private:
    Runtime& rt_;
    std::vector<AnimationController*> controllers_;
    int advancing_ = 0;  // removals during a pass leave a hole, closed after it
};

}  // namespace pw
