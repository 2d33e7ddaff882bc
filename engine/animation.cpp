// (placeholder until the animation model lands)
#include "animation.h"

namespace pw {
const AnimationState* AnimationGraph::find(const std::string&) const { return nullptr; }
void AnimationController::setBool(const std::string& n, bool v) { bools_[n] = v; }
bool AnimationController::getBool(const std::string& n) const {
    auto it = bools_.find(n);
    return it != bools_.end() && it->second;
}
void AnimationController::setTrigger(const std::string& n) { triggers_[n] = true; }
void AnimationController::resetTrigger(const std::string& n) { triggers_[n] = false; }
bool AnimationController::triggerSet(const std::string& n) const {
    auto it = triggers_.find(n);
    return it != triggers_.end() && it->second;
}
void AnimationController::play(const std::string&, int, float) {}
const std::string& AnimationController::currentState(int) const {
    static const std::string none;
    return none;
}
float AnimationController::normalizedTime(int) const { return 0.0f; }
float AnimationController::stateSeconds(int) const { return 0.0f; }
bool AnimationController::hasState(const std::string&) const { return false; }
void AnimationController::advance(float) {}
void AnimationController::attached() {}
void AnimationController::detached() {}
void AnimationSystem::advance(float) {}
void AnimationSystem::remove(AnimationController*) {}
}  // namespace pw
