#pragma once
// Two small pieces of living scenery: a spinner and an object that keeps facing the main camera.
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace pw {

class Globals;

// Spins about its own forward axis, a fixed step per frame tick.
class DonoutRotation : public Behaviour {
public:
    void firstFrame() override {}
    void frameTick() override;

    static constexpr float kDegreesPerTick = 2.0f;
};

// Keeps its forward axis on the main camera.
class particlesScript : public Behaviour {
public:
    void firstFrame() override;
    void frameTick() override;

private:
    Ref<Globals> _globals;

    friend struct ParticlesScriptProbe;
};

struct ParticlesScriptProbe {
    static const Ref<Globals>& globals(const particlesScript& p) { return p._globals; }
};

}  // namespace pw
