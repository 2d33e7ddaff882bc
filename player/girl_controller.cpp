#include "player/girl_controller.h"

#include "engine/maths.h"
#include "game/globals.h"
#include "player/voices.h"

namespace pw {

void GirlController::created() {
    expose("wordWinning", [this] { wordWinning(); });
}

void GirlController::firstFrame() {
    SceneObject& me = object();
    for (auto* shape : me.getParts<Shape>()) {
        if (shape->kind == ShapeKind::Capsule) {
            capsuleCollider = shape;
            break;
        }
    }
    // Her first audio source plays the footsteps; the scene puts it before the voice one.
    steps = me.getPart<AudioSource>();
    characterController = me.getPart<CharacterMover>();
    anim = me.getPart<AnimationController>();
    rb = me.getPart<RigidBody>();
    _globals = Globals::instance;
    _voices = voisesGO ? voisesGO->getPart<Voices>() : nullptr;
    launch(randomWords(), "randomWords");
}

void GirlController::frameTick() {
    // Gravity keeps acting on every rendered frame, also while she may not walk.
    if (characterController) characterController->simpleMove(glm::vec3(0.0f));
}

void GirlController::physicsTick() {
    if (_globals && !_globals->isGameOver) moving();
}

void GirlController::moving() {
    const float w = walkDirection;
    const float h = joystick ? joystick->horizontal : 0.0f;
    const float v = joystick ? joystick->vertical : 0.0f;
    const glm::vec3 m(w * h, 0.0f, w * v);
    if (characterController) characterController->simpleMove(m);

    // One notion of zero for the facing and the running state: a push too small to
    // start her running does not turn her either.
    const bool still = glm::dot(m, m) < 1e-10f;
    const bool over = _globals && _globals->isGameOver;
    if (!over && !still) {
        // Negative exactly when w*V < 0, so the yaw is the heading of m.
        const float a = signedAngle2D(glm::vec2(1.0f, 0.0f), glm::vec2(-w * h, w * v));
        object().setRotation(fromEulerDegrees(glm::vec3(0.0f, a - 90.0f, 0.0f)));
    }

    const bool playing = steps && steps->isPlaying();
    if (still && playing) {
        if (anim) anim->setBool("isRunning", false);
        steps->stop();
    } else if (!still && !playing) {
        if (anim) anim->setBool("isRunning", true);
        if (steps) steps->play();
    }
}

Routine GirlController::randomWords() {
    co_await wait(10.0);
    if (anim && anim->getBool("isRunning")) {
        const int r = runtime().random().range(0, 8);
        ClipRef clip;
        if (r <= 2) {
            if (_globals) clip = r == 0 ? _globals->loveYouClip : r == 1 ? _globals->coolClip : _globals->bestBodyClip;
        } else if (_voices) {
            clip = r == 3 ? _voices->laugh : r == 4 ? _voices->keepCool : r == 5 ? _voices->singHamp : _voices->singPinko;
        }
        if (rndWord && clip) {
            rndWord->clip = clip;
            rndWord->play();
        }
    }
    launch(randomWords(), "randomWords");
}

void GirlController::wordWinning() {
    // The controller's own hook launches the next word on the controller's object.
    if (_globals) _globals->wordWinning();
}

}  // namespace pw
