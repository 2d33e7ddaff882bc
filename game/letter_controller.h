#pragma once
// A floating letter pickup: bobs about its starting height, faces the girl, and hands its
// letter to the controller when she runs into it.
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace pw {

class Globals;

class LetterController : public Behaviour {
public:
    void firstFrame() override;
    void frameTick() override {}
    void contactBegan(SceneObject& other) override;
    void contactEnded(SceneObject& /*other*/) override {}

private:
    float originalY = 0.0f;
    float wiggleDistance = 0.1f;
    bool isGoingDown = false;
    Ref<Globals> _globals;

public:
    ClipRef letterSound;

private:
    Routine letterRtating();

    friend struct LetterControllerProbe;
};

// Read access to a pickup's bobbing state for the tests.
struct LetterControllerProbe {
    static float originalY(const LetterController& l) { return l.originalY; }
    static float wiggleDistance(const LetterController& l) { return l.wiggleDistance; }
    static bool isGoingDown(const LetterController& l) { return l.isGoingDown; }
    static const Ref<Globals>& globals(const LetterController& l) { return l._globals; }
};

}  // namespace pw
