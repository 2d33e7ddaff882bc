#pragma once
// A kitty that rests and runs along x, turns round when anything touches it, and meows
// when the girl comes close.
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"

#include <glm/glm.hpp>

namespace pw {

class Globals;

class Kitty : public Behaviour {
public:
    Kitty();

    void firstFrame() override;
    void frameTick() override;
    void contactBegan(SceneObject& other) override;

    void meoing();

private:
    Ref<AnimationController> anim;
    bool isWalking = false;
    bool isHit = false;
    glm::vec3 targetAngles{0.0f};

public:
    float smooth = 1.0f;

private:
    float walkDirection = 0.01f;
    float rotationAngle = 0.0f;
    Ref<Globals> _globals;

public:
    ClipRef meo1;
    ClipRef meo2;
    ClipRef meoClose;
    ClipRef KityKity;

private:
    Ref<AudioSource> src;
    float spincount = 0.0f;
    float degree = 180.0f;
    float spinspeed = 6.0f;

    Routine kittying();
    Routine distancing();
    void playClip(const ClipRef& clip);

    friend struct KittyProbe;
};

// Read access to a kitty's state for the tests and the drivers.
struct KittyProbe {
    static bool isWalking(const Kitty& k) { return k.isWalking; }
    static bool isHit(const Kitty& k) { return k.isHit; }
    static float walkDirection(const Kitty& k) { return k.walkDirection; }
    static float spincount(const Kitty& k) { return k.spincount; }
    static float rotationAngle(const Kitty& k) { return k.rotationAngle; }
    static const Ref<Globals>& globals(const Kitty& k) { return k._globals; }
    static const Ref<AudioSource>& src(const Kitty& k) { return k.src; }
};

}  // namespace pw
