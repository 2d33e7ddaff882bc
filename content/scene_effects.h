#pragma once
// Small behaviours of the pond scene's own: they give the interface its motion and let
// effect copies go away by themselves.
#include <string>

#include <glm/glm.hpp>

#include "engine/runtime.h"

namespace pw {

// Slides the object's UI rectangle between two places, following its animation state.
class ListSlide : public Behaviour {
public:
    std::string inState = "ScrollIn";
    glm::vec2 inPosition{0.0f};
    glm::vec2 outPosition{0.0f};
    float sharpness = 8.0f;  // per second; about half a second to settle

    void frameTick() override;
};

// Swells the score label while its animation is in the pulse state.
class PointsPulse : public Behaviour {
public:
    std::string pulseState = "points_anim";
    float pulseScale = 1.35f;
    float sharpness = 12.0f;

    void frameTick() override;
};

// Removes its object a while after its first frame.
class ShortLived : public Behaviour {
public:
    float lifetime = 1.0f;  // game seconds

    void firstFrame() override;

private:
    Routine fading();
};

// Keeps a new pickup's trigger off until the word's blanks are shown and the girl is clear
// of it. A letter laid out on top of her while she stands still would be taken without a
// verdict and lost; one taken in the second after a won word, before the blanks exist,
// would count as the whole word.
class ArmWhenClear : public Behaviour {
public:
    void created() override;
    void firstFrame() override { tryArming(); }
    void frameTick() override {
        if (waiting_) tryArming();
    }
    bool waiting() const { return waiting_; }

private:
    void tryArming();
    bool waiting_ = false;
};

}  // namespace pw
