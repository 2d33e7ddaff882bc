#pragma once
// A ground bird: idles, pecks, ruffles and sings at its place, then flies in a low arc to
// another bird place; the girl coming within one unit startles it into flight at once.
#include "engine/animation.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace pw {

class Globals;

class Bird : public Behaviour {
public:
    Bird();

    void firstFrame() override;
    void frameTick() override;

    void placesChosing();
    void flying();
    void undergroundPrevenbting();
    // The end of a landing, reported by an event of the landing animation.
    void hasLanded();

    static constexpr float kStartleDistance = 1.0f;
    static constexpr double kFloor = -4.46;
    static constexpr float kClimbRate = 0.5f;
    static constexpr float kStageSeconds = 5.0f;

    float animTime = 5.0f;

private:
    Ref<AnimationController> anim;
    bool isFlying = false;
    Ref<Globals> _globals;

public:
    Ref<SceneObject> place1;
    Ref<SceneObject> place2;
    float speed = 1.0f;

private:
    Ref<Part> nav;  // the runtime has no navigation agents; kept empty
    int flyingBoolHash = 0;
    int flyAnimationHash = 0;
    int landingBoolHash = 0;
    int flyingDirectionHash = 0;

    Routine flyingStages();
    void play(const char* state);
    void setFlyingParameter(bool on);

    friend struct BirdProbe;
};

struct BirdProbe {
    static bool isFlying(const Bird& b) { return b.isFlying; }
    static const Ref<Globals>& globals(const Bird& b) { return b._globals; }
};

}  // namespace pw
