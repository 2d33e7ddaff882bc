#pragma once
// Window events into the engine's input and into user-interface reports.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <glm/glm.hpp>

#include "engine/runtime.h"
#include "engine/ui.h"

union SDL_Event;

namespace pw {

constexpr float kPixelsPerAxisUnit = 10.0f;  // pointer motion: about 10 px make one unit
constexpr float kWheelPerNotch = 0.1f;

// Lower-case key name of an SDL key code, empty for keys the game does not read.
std::string keyName(int sdlKeycode);
// Joystick values from a point dragged about the stick's centre (screen pixels, y down):
// the offset over the radius, inside the unit circle, vertical up.
glm::vec2 joystickFromPoint(glm::vec2 centre, float radius, glm::vec2 point);
// Arrow keys and WASD as joystick values.
glm::vec2 keyboardStick(bool up, bool down, bool left, bool right);

// Touch gestures: one finger drags like the primary pointer, two fingers drag like the
// secondary pointer and pinch like the wheel. Positions in screen pixels.
class TouchGestures {
public:
    struct Effect {
        glm::vec2 axes{0.0f};  // "Mouse X", "Mouse Y"
        float wheel = 0.0f;
        bool button0 = false, button1 = false;
    };
    void down(int64_t id, glm::vec2 p);
    void move(int64_t id, glm::vec2 p);
    void up(int64_t id);
    // What gathered since the last call; the buttons tell what is held now.
    Effect take();
    int fingers() const { return int(fingers_.size()); }
    int64_t primary() const { return primary_; }

private:
    glm::vec2 centroid() const;
    float spread() const;
    std::map<int64_t, glm::vec2> fingers_;
    int64_t primary_ = -1;
    Effect pending_;
};

class InputMapper {
public:
    // What the driver does for a key beyond feeding it to the game.
    enum class Command { None, ToggleFullscreen };
    // windowSize: event coordinates; drawable: pixels the interface is laid out in.
    Command handle(const SDL_Event& e, Runtime& rt, glm::vec2 windowSize, glm::vec2 drawable);
    // Once a frame before the engine's frame: keyboard joystick, touch gestures.
    void beforeFrame(Runtime& rt);
    // Focus lost: nothing stays held.
    void releaseAll(Runtime& rt);

    // Pointer in drawable pixels (the mouse and the first finger use these).
    void pointerDown(Runtime& rt, glm::vec2 p, glm::vec2 drawable);
    void pointerMove(Runtime& rt, glm::vec2 p, glm::vec2 drawable);
    void pointerUp(Runtime& rt, glm::vec2 p, glm::vec2 drawable);
    void wheel(Runtime& rt, float notches, glm::vec2 p, glm::vec2 drawable);
    void key(Runtime& rt, const std::string& name, bool down);

    const SceneObject* hovered() const { return hovered_.get(); }
    const SceneObject* pressed() const { return pressed_.get(); }
    bool dragging() const { return joystick_ || scrollDrag_; }

private:
    Ref<SceneObject> hovered_, pressed_;
    Ref<UiButton> pressedButton_;
    Ref<UiJoystick> joystick_;
    Ref<UiScrollView> scroll_;
    CanvasMapping pressMapping_;
    glm::vec2 lastPointer_{0.0f};
    float scrollTravel_ = 0.0f;
    bool scrollDrag_ = false;
    bool uiCaptured_ = false;
    std::set<std::string> held_;
    bool keyboardStickActive_ = false;
    TouchGestures touch_;
    std::map<int64_t, Ref<SceneObject>> fingerPresses_;  // fingers besides the pointer, each on a button
    glm::vec2 mouseMotion_{0.0f};
    bool mouseButtons_[2] = {false, false};
};

}  // namespace pw
