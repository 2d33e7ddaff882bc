/*
 * Turns named operations into animation triggers and material swaps on one frog. The operations
 * are registered by name in created, and FrogKeys reaches them through callByName. Animations go
 * through animate, which settles root motion, clears guts and then sets the trigger, while skins
 * go through wear. A smash also schedules SpreadGuts, whose copy stays until a later animation
 * removes it by tag.
 */
#include "creatures/frog_controller.h"

#include <array>
#include <string>

namespace pw {

void FrogController::created() {
    // Either object may be left unset; its reference then stays null, and animate or wear does
    // without it.
    if (frog) anim = frog->getPart<AnimationController>();
    if (frogsBody) skinnedMeshRenderer = frogsBody->getPart<Renderer>();

    // Entry points for the scene's controls and animation events.
    expose("Idle", [this] { Idle(); });
    expose("Jump", [this] { Jump(); });
    expose("Crawl", [this] { Crawl(); });
    expose("Tongue", [this] { Tongue(); });
    expose("Swim", [this] { Swim(); });
    expose("Smashed", [this] { Smashed(); });
    expose("TurnLeft", [this] { TurnLeft(); });
    expose("TurnRight", [this] { TurnRight(); });
    expose("Guts", [this] { Guts(); });
    expose("Blue", [this] { Blue(); });
    expose("BalckOnRedSpot", [this] { BalckOnRedSpot(); });
    expose("OrangeBlackBlue", [this] { OrangeBlackBlue(); });
    expose("RedGreenBlack", [this] { RedGreenBlack(); });
    expose("Yellow", [this] { Yellow(); });
    expose("YellowOnBlack", [this] { YellowOnBlack(); });
    // Reached by the delayed call only.
    expose("SpreadGuts", [this] { SpreadGuts(); });
}

void FrogController::animate(const char* trigger, bool turning) {
    // Only the two turns let the clip move and turn the object itself. The other triggers switch
    // that off, because an earlier turn may have left it on.
    if (turning) {
        if (anim) anim->rootMotion = true;
    } else {
        RootMotion();
    }
    DestroyGuts();
    if (anim) anim->setTrigger(trigger);
}

void FrogController::Idle() { animate("Idle", false); }
void FrogController::Jump() { animate("Jump", false); }
void FrogController::Crawl() { animate("Crawl", false); }
void FrogController::Tongue() { animate("Tongue", false); }
void FrogController::Swim() { animate("Swim", false); }
void FrogController::TurnLeft() { animate("TurnLeft", true); }
void FrogController::TurnRight() { animate("TurnRight", true); }

void FrogController::Smashed() {
    // This has to come before Guts: animate clears the old guts, and the new ones are booked
    // afterwards.
    animate("Smashed", false);
    Guts();
}

// Not cancelled by later operations: a quick Idle after a smash still leaves guts.
void FrogController::Guts() { callLater("SpreadGuts", 0.1); }

void FrogController::SpreadGuts() {
    smashed = false;
    // The guts appear where the frog model stands, or at this object when no frog is set.
    SceneObject& at = frog ? *frog : object();
    Ref<SceneObject> copy = runtime().copy(guts, at.position());
    if (copy) copy->setRotation(at.rotation());
    smashed = true;
}

void FrogController::DestroyGuts() {
    // SpreadGuts keeps no reference to its copy, so it is looked up by tag, one object per call.
    gutsEx = runtime().findWithTag("Guts");
    if (gutsEx) {
        runtime().destroy(gutsEx.get());
        smashed = false;
    }
}

void FrogController::RootMotion() {
    if (anim && anim->rootMotion) anim->rootMotion = false;
}

void FrogController::wear(const MaterialRef& m) {
    if (!skinnedMeshRenderer) return;
    skinnedMeshRenderer->sharedMaterial = m;
    // A null material empties the name too, so that both fields tell the same story.
    skinnedMeshRenderer->material = m ? m->name : std::string();
}

void FrogController::Blue() { wear(blue); }
void FrogController::BalckOnRedSpot() { wear(balckOnRedSpot); }
void FrogController::OrangeBlackBlue() { wear(orangeBlackBlue); }
void FrogController::RedGreenBlack() { wear(redGreenBlack); }
void FrogController::Yellow() { wear(yellow); }
void FrogController::YellowOnBlack() { wear(yellowOnBlack); }

void FrogKeys::frameTick() {
    if (!controller) return;
    // The position in the list sets the key: index 0 answers to "1" and index 7 to "8". Each name
    // must match one exposed in FrogController::created.
    static const std::array<const char*, 8> animations = {"Idle",  "Jump",    "Crawl",    "Tongue",
                                                          "Swim",  "Smashed", "TurnLeft", "TurnRight"};
    static const std::array<const char*, 6> skins = {"Blue",          "BalckOnRedSpot", "OrangeBlackBlue",
                                                     "RedGreenBlack", "Yellow",         "YellowOnBlack"};
    Input& in = runtime().input();
    for (size_t i = 0; i < animations.size(); ++i)
        if (in.keyDown(std::to_string(i + 1))) controller->callByName(animations[i]);
    const int n = int(skins.size());
    if (in.keyDown("9")) {
        // From the initial -1 this gives 0, and from the last skin, 5, it wraps to 0.
        skin_ = (skin_ + 1) % n;
        controller->callByName(skins[size_t(skin_)]);
    }
    if (in.keyDown("0")) {
        // Adding n keeps the remainder from going negative: from 0 it gives 5, and from -1 it
        // gives 4.
        skin_ = (skin_ + n - 1) % n;
        controller->callByName(skins[size_t(skin_)]);
    }
}

}  // namespace pw
