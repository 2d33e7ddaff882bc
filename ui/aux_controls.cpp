/*
 * Word-step buttons drive the shared controller's win sequence, while a separate object turns
 * joystick and press input into rigid-body velocity every frame. References are looked up on the
 * first frame, and a missing one makes its handler or input do nothing.
 */
#include "ui/aux_controls.h"

#include "game/globals.h"

namespace pw {

void Initializer::created() {
    expose("upping", [this] { upping(); });
    expose("dnning", [this] { dnning(); });
}

void Initializer::firstFrame() {
    _globals = Globals::instance;
    if (upBtn) upBtn->addClickHandler([this] { upping(); });
    if (dnBtn) dnBtn->addClickHandler([this] { dnning(); });
}

void Initializer::upping() {
    if (!_globals) return;
    // Owned here, so hiding these buttons' object cuts the sequence short.
    launchOwnedBy(object(), _globals->playWinWord(), "playWinWord");
}

void Initializer::dnning() {
    if (!_globals) return;
    // Lowered before the launch, so the sequence starts with the reduced order.
    _globals->curWordOrder -= 2;
    launchOwnedBy(object(), _globals->playWinWord(), "playWinWord");
}

void MyObject::firstFrame() {
    joyButton = runtime().findFirst<JoyButton>();
    joystick = runtime().findFirst<UiJoystick>();
    rigidbody = object().getPart<RigidBody>();
}

void MyObject::frameTick() {
    if (!rigidbody) return;
    const float h = joystick ? joystick->horizontal : 0.0f;
    const float v = joystick ? joystick->vertical : 0.0f;
    // Vertical speed is kept, so falling continues while steering; a stick at 0.5 gives 5
    // sideways.
    rigidbody->velocity = glm::vec3(10.0f * h, rigidbody->velocity.y, 10.0f * v);
    if (joyButton && joyButton->pressed) rigidbody->velocity = glm::vec3(0.0f, 10.0f, 0.0f);
}

}  // namespace pw
