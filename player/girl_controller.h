#pragma once
// The girl: joystick movement with facing, the running flag, footsteps, voice lines,
// and the hook that starts the next word.
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/ui.h"

namespace pw {

class Globals;
class Voices;

class GirlController : public Behaviour {
public:
    GirlController() = default;

    // ---- fields, in declared order ----
private:
    Ref<CharacterMover> characterController;
    Ref<AnimationController> anim;
    Ref<Globals> _globals;
    Ref<Voices> _voices;

public:
    Ref<SceneObject> voisesGO;
    Ref<UiJoystick> joystick;

private:
    Ref<RigidBody> rb;
    Ref<Shape> capsuleCollider;
    Ref<AudioSource> steps;

public:
    Ref<AudioSource> rndWord;
    float walkDirection = -1.0f;

    // ---- calls from the runtime ----
    void created() override;
    void firstFrame() override;
    void frameTick() override;
    void physicsTick() override;

    void moving();

private:
    Routine randomWords();
    void wordWinning();

    friend struct GirlControllerProbe;
};

struct GirlControllerProbe {
    static void wordWinning(GirlController& g) { g.wordWinning(); }
    static const Ref<AudioSource>& steps(const GirlController& g) { return g.steps; }
    static const Ref<Voices>& voices(const GirlController& g) { return g._voices; }
};

}  // namespace pw
