#pragma once
// Small extras the play scene may carry: word-step buttons, and a joystick-driven
// physics object that rises while a press button is held.
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/ui.h"

namespace pw {

class Globals;

class Initializer : public Behaviour {
public:
    Ref<UiButton> upBtn;
    Ref<UiButton> dnBtn;

private:
    Ref<Globals> _globals;

public:
    void created() override;
    void firstFrame() override;

    void upping();
    void dnning();
};

// Whether a pointer is held down on this element.
class JoyButton : public Behaviour {
public:
    bool pressed = false;

    void pointerDown() override { pressed = true; }
    void pointerUp() override { pressed = false; }
};

class MyObject : public Behaviour {
protected:
    Ref<JoyButton> joyButton;
    Ref<UiJoystick> joystick;

private:
    Ref<RigidBody> rigidbody;

public:
    void firstFrame() override;
    void frameTick() override;
};

}  // namespace pw
