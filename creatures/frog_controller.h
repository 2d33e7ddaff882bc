#pragma once
// Lets the scene make a frog play any of its animations and wear any of its skins, and
// the keyboard drive one.
#include "engine/animation.h"
#include "engine/material.h"
#include "engine/runtime.h"
#include "engine/visibility.h"

namespace pw {

class FrogController : public Behaviour {
public:
    // ---- fields, in declared order ----
    Ref<SceneObject> frog;
    Ref<SceneObject> frogsBody;

private:
    Ref<Renderer> skinnedMeshRenderer;
    Ref<AnimationController> anim;

public:
    MaterialRef blue;
    MaterialRef balckOnRedSpot;
    MaterialRef orangeBlackBlue;
    MaterialRef redGreenBlack;
    MaterialRef yellow;
    MaterialRef yellowOnBlack;
    TemplateRef guts;  // its copies carry the tag "Guts"

private:
    Ref<SceneObject> gutsEx;
    bool smashed = false;

public:
    void created() override;

    // Animations.
    void Idle();
    void Jump();
    void Crawl();
    void Tongue();
    void Swim();
    void Smashed();
    void TurnLeft();
    void TurnRight();
    void Guts();

    // Skins.
    void Blue();
    void BalckOnRedSpot();
    void OrangeBlackBlue();
    void RedGreenBlack();
    void Yellow();
    void YellowOnBlack();

private:
    void SpreadGuts();
    void DestroyGuts();
    void RootMotion();
    void animate(const char* trigger, bool turning);
    void wear(const MaterialRef& m);

    friend struct FrogControllerProbe;
};

struct FrogControllerProbe {
    static bool smashed(const FrogController& f) { return f.smashed; }
    static const Ref<SceneObject>& gutsEx(const FrogController& f) { return f.gutsEx; }
    static const Ref<Renderer>& renderer(const FrogController& f) { return f.skinnedMeshRenderer; }
};

// The keys that drive a frog: "1".."8" its animations, "9" and "0" the next and the
// previous skin.
class FrogKeys : public Behaviour {
public:
    Ref<FrogController> controller;
    void frameTick() override;

private:
    int skin_ = -1;  // none worn yet: "9" starts at the first skin, "0" at the one before last
};

}  // namespace pw
