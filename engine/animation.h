#pragma once
// Animation controllers: bool and trigger parameters, states played by name, transitions
// on parameters, clips with a length, looping and events at normalised times. An event
// calls a named operation on the behaviours of the same object.
#include <map>
#include <memory>
#include <string>
#include <vector>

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
};

struct AnimationCondition {
    enum class Kind { IsTrue, IsFalse, Trigger };
    std::string parameter;
    Kind kind = Kind::IsTrue;
};

struct AnimationTransition {
    std::string from;          // empty: from any state
    std::string to;
    std::vector<AnimationCondition> conditions;  // all must hold
    bool hasExitTime = false;  // also wait until the current state reaches exitTime
    float exitTime = 1.0f;     // normalised
};

struct AnimationGraph {
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
    std::string defaultState;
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
    // Play a state at once, from a normalised time (0 = the start).
    void play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);

    const std::string& currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;   // may pass 1 for looping clips
    float stateSeconds(int layer = 0) const;     // seconds since the state began
    bool hasState(const std::string& name) const;

    void advance(float dt);  // the system calls this once a frame

protected:
    void attached() override;
    void detached() override;

private:
    struct Layer {
        std::string state;
        float seconds = 0.0f;
        bool started = false;
    };
    Layer& layer(int i);
    void enter(Layer& l, const std::string& state, float normalizedTime);
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    std::vector<Layer> layers_;
};

class AnimationSystem {
public:
    explicit AnimationSystem(Runtime& rt) : rt_(rt) {}
    void advance(float dt);
    void add(AnimationController* c) { controllers_.push_back(c); }
    void remove(AnimationController* c);

private:
    Runtime& rt_;
    std::vector<AnimationController*> controllers_;
};

}  // namespace pw
