/*
 * Drives a kitty with two routines that relaunch themselves and a turn made in the frame tick.
 * kittying alternates rest and running, while distancing checks now and then how near the girl is
 * and picks a sound. A contact stops the run and sets isHit; frameTick then turns the kitty,
 * reverses its direction and launches kittying again.
 */
#include "creatures/kitty.h"

#include "engine/maths.h"
#include "engine/runtime.h"
#include "game/globals.h"

namespace pw {

Kitty::Kitty() { expose("meoing", [this] { meoing(); }); }

void Kitty::firstFrame() {
    src = object().getPart<AudioSource>();
    anim = object().getPart<AnimationController>();
    _globals = Globals::instance;
    launch(kittying(), "kittying");
    launch(distancing(), "distancing");
}

void Kitty::frameTick() {
    SceneObject& o = object();
    if (isWalking) {
        const glm::vec3 p = o.position();
        // A fixed step per tick, not scaled by the frame time.
        o.setPosition({p.x + walkDirection, p.y, p.z});
    }
    if (isHit) {
        // 180 / 6 gives 30 ticks of 6 degrees each; the tick after them ends the turn.
        if (spincount < degree / spinspeed) {
            rotateOwn(o, {0.0f, spinspeed, 0.0f});
            spincount += 1.0f;
        } else {
            isHit = false;
            // The direction flips only after the half turn, so that it agrees with the new facing.
            walkDirection = -walkDirection;
            launch(kittying(), "kittying");
            spincount = 0.0f;
            rotationAngle = 0.0f;
        }
    }
}

void Kitty::contactBegan(SceneObject& /*other*/) {
    // A contact may come before the first frame, when the controller is not taken yet.
    if (!anim) anim = object().getPart<AnimationController>();
    if (anim) anim->play("kitJump");
    isWalking = false;
    isHit = true;
}

Routine Kitty::kittying() {
    co_await wait(5.0);
    if (anim) anim->play("kitRun");
    isWalking = true;
    co_await wait(15.0);
    if (anim) anim->play("kitIdle");
    isWalking = false;
    launch(kittying(), "kittying");
}

Routine Kitty::distancing() {
    co_await wait(5.0);
    if (_globals && _globals->theGirl) {
        const float d = distance(_globals->theGirl->position(), object().position());
        if (!_globals->isGameOver) {
            // Widened to double on purpose: the limits are double constants.
            if (double(d) < 1.4 && double(d) > 0.7) {
                const int r = runtime().random().range(0, 3);
                playClip(r == 0 ? meo1 : meo2);
            } else if (double(d) < 0.7) {
                // A distance of 0.7f widens to slightly less than the double 0.7, so it lands
                // here.
                playClip(KityKity);
            }
        }
    }
    launch(distancing(), "distancing");
}

void Kitty::meoing() {
    const int r = runtime().random().range(0, 3);
    playClip(r == 0 ? meo1 : meo2);
}

void Kitty::playClip(const ClipRef& clip) {
    // meoing may be called before firstFrame has taken the source.
    if (!src) src = object().getPart<AudioSource>();
    if (!src) return;
    src->clip = clip;
    src->play();
}

}  // namespace pw
