/*
 * Turns SDL events into the game's axes, buttons, keys and interface presses. handle() takes
 * events as they come and gathers motion and held keys; beforeFrame() hands the gathered motion to
 * Input once a frame and resets it. A press on an interface element captures the pointer until
 * release, which keeps it from steering the camera. The first finger doubles as the pointer, while
 * TouchGestures turns the fingers into drags and pinches. Interface positions are in drawable
 * pixels, but camera motion stays in window units, so its speed does not depend on pixel density.
 */
#include "platform/window/input_map.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace pw {

// A key not listed gives an empty name, which key() ignores.
std::string keyName(int k) {
    // The digit row and the keypad's digits both give "0".."9".
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, char('0' + (k - SDLK_0)));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return std::string(1, char('1' + (k - SDLK_KP_1)));
    // SDL numbers the keypad 1 to 9 and then 0, so zero falls outside the range above.
    if (k == SDLK_KP_0) return "0";
    switch (k) {
        case SDLK_ESCAPE: return "escape";
        case SDLK_SPACE: return "space";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "return";
        case SDLK_F11: return "f11";
        case SDLK_w: return "w";
        case SDLK_a: return "a";
        case SDLK_s: return "s";
        case SDLK_d: return "d";
        case SDLK_c: return "c";
        default: return {};
    }
}

// With centre (100, 100) and radius 50, the point (100, 50) gives (0, 1), full up. (200, 100)
// gives (2, 0), which is cut to length 1 with its direction kept.
glm::vec2 joystickFromPoint(glm::vec2 centre, float radius, glm::vec2 point) {
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0.0f)) return glm::vec2(0.0f);
    glm::vec2 v((point.x - centre.x) / radius, (centre.y - point.y) / radius);
    const float len = glm::length(v);
    if (len > 1.0f) v /= len;
    return v;
}

// Opposite keys cancel out. Two keys at right angles give (0.71, 0.71) instead of (1, 1), so
// diagonals are no stronger than straight pushes.
glm::vec2 keyboardStick(bool up, bool down, bool left, bool right) {
    glm::vec2 v(float(right) - float(left), float(up) - float(down));
    const float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

// ---- touch ----

glm::vec2 TouchGestures::centroid() const {
    glm::vec2 c(0.0f);
    for (const auto& [id, p] : fingers_) c += p;
    return fingers_.empty() ? c : c / float(fingers_.size());
}

float TouchGestures::spread() const {
    // Measures the first two entries of the finger list; a third finger counts in centroid() but
    // not here.
    if (fingers_.size() < 2) return 0.0f;
    auto a = fingers_.begin(), b = std::next(a);
    return glm::length(a->second - b->second);
}

void TouchGestures::down(int64_t id, glm::vec2 p) {
    if (fingers_.empty()) primary_ = id;
    fingers_[id] = p;
}

void TouchGestures::move(int64_t id, glm::vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    if (fingers_.size() == 1) {
        // One finger: its own movement since the last event, with y turned to point up.
        pending_.axes += glm::vec2(p.x - it->second.x, it->second.y - p.y) / kPixelsPerAxisUnit;
        it->second = p;
        return;
    }
    // Two fingers or more: the first two drag and pinch.
    const glm::vec2 c0 = centroid();
    const float s0 = spread();
    // The new position is stored between the two measurements, so their difference is due to this
    // finger alone. With two fingers down, moving one by 10 moves the centre by 5; when both move,
    // the two events add up to 10.
    it->second = p;
    const glm::vec2 c1 = centroid();
    pending_.axes += glm::vec2(c1.x - c0.x, c0.y - c1.y) / kPixelsPerAxisUnit;
    // Fingers spreading by kPixelsPerAxisUnit count as one wheel notch; pinching together gives a
    // negative value.
    pending_.wheel += (spread() - s0) / kPixelsPerAxisUnit * kWheelPerNotch;
}

void TouchGestures::up(int64_t id) {
    fingers_.erase(id);
    // The role passes to a finger still down, or to -1 when none is left.
    if (id == primary_) primary_ = fingers_.empty() ? -1 : fingers_.begin()->first;
}

// Motion is handed over once and cleared, while the buttons reflect the fingers down right now:
// one acts as the left button, two or more as the right.
TouchGestures::Effect TouchGestures::take() {
    Effect e = pending_;
    pending_ = {};
    e.button0 = fingers_.size() == 1;
    e.button1 = fingers_.size() >= 2;
    return e;
}

// ---- pointer and interface ----

void InputMapper::pointerDown(Runtime& rt, glm::vec2 p, glm::vec2 drawable) {
    lastPointer_ = p;
    scrollTravel_ = 0.0f;
    scrollDrag_ = false;
    const UiHit hit = rt.ui().pointerAt(p, drawable);
    if (!hit) {
        uiCaptured_ = false;
        return;
    }
    uiCaptured_ = true;
    pressed_ = hit.target;
    // Kept for the whole press, so that dragging goes on in the canvas the press began in.
    pressMapping_ = hit.mapping;
    rt.ui().queuePointerDown(hit.target);
    pressedButton_ = hit.target->getPart<UiButton>();
    joystick_ = hit.target->getPart<UiJoystick>();
    // A joystick takes the drag for itself, even inside a scroll view.
    scroll_ = joystick_ ? nullptr : rt.ui().scrollViewOf(hit.element);
    // Applied at once, so the stick tilts to the touched point without waiting for a movement.
    pointerMove(rt, p, drawable);
}

void InputMapper::pointerMove(Runtime& rt, glm::vec2 p, glm::vec2 drawable) {
    const glm::vec2 delta = p - lastPointer_;
    lastPointer_ = p;
    if (UiJoystick* joy = joystick_.get()) {
        if (auto* r = joy->object().getPart<UiRect>()) {
            const UiRectArea a = r->worldArea();
            const glm::vec2 centre = pressMapping_.toScreen(a.center());
            const float range = joy->handleRange > 0.0f ? joy->handleRange : 1.0f;
            // The distance for full tilt: a base 200 units across with range 0.5 at scale 2 gives
            // 200 * 0.5 * 0.5 * 2 = 100 pixels.
            const float radius = std::min(a.width, a.height) * 0.5f * range * pressMapping_.scale;
            const glm::vec2 v = joystickFromPoint(centre, radius, p);
            joy->set(v.x, v.y);
        }
        return;
    }
    if (UiScrollView* sv = scroll_.get()) {
        const float canvasDy = -delta.y / (pressMapping_.scale > 0 ? pressMapping_.scale : 1.0f);
        // Adds up the path, not the distance from the start, so moving to and fro counts as well.
        // Beyond 12 canvas units the press becomes a scroll, and pointerUp() then makes no click;
        // below that a slightly shaky tap still works.
        scrollTravel_ += std::abs(canvasDy);
        if (scrollTravel_ > 12.0f) scrollDrag_ = true;
        if (scrollDrag_) sv->scrollBy(canvasDy);
        return;
    }
    const UiHit hit = rt.ui().pointerAt(p, drawable);
    // Reached when neither a stick nor a list has the drag, so hovering does not change during
    // those.
    hovered_ = hit && hit.target->getPart<UiButton>() ? hit.target : nullptr;
}

void InputMapper::pointerUp(Runtime& rt, glm::vec2 p, glm::vec2 drawable) {
    if (SceneObject* o = pressed_.get()) {
        rt.ui().queuePointerUp(o);
        // A click needs the release over the object that was pressed and no scrolling in between.
        // The pointer-up above is queued wherever the release happens, so a press does not stay
        // open.
        if (UiButton* b = pressedButton_.get(); b && !scrollDrag_ && rt.ui().pointerAt(p, drawable).target == o)
            rt.ui().queueClick(b);
    }
    // The stick springs back to the centre when let go.
    if (UiJoystick* joy = joystick_.get()) joy->set(0.0f, 0.0f);
    pressed_ = nullptr;
    pressedButton_ = nullptr;
    joystick_ = nullptr;
    scroll_ = nullptr;
    scrollDrag_ = false;
    uiCaptured_ = false;
}

void InputMapper::wheel(Runtime& rt, float notches, glm::vec2 p, glm::vec2 drawable) {
    // A scroll view under the pointer takes the wheel; elsewhere it goes to the axis.
    if (const UiHit hit = rt.ui().pointerAt(p, drawable))
        if (UiScrollView* sv = rt.ui().scrollViewOf(hit.element)) {
            // Wheel up shows what is above: the content moves down.
            sv->scrollBy(-notches * sv->scrollSensitivity);
            return;
        }
    rt.input().addAxis("Mouse ScrollWheel", notches * kWheelPerNotch);
}

void InputMapper::key(Runtime& rt, const std::string& name, bool down) {
    if (name.empty()) return;
    if (down) {
        rt.input().pressKey(name);
        // Remembered for releaseAll() and for steering the stick in beforeFrame().
        held_.insert(name);
    } else {
        rt.input().releaseKey(name);
        held_.erase(name);
    }
}

void InputMapper::releaseAll(Runtime& rt) {
    for (const auto& k : held_) rt.input().releaseKey(k);
    held_.clear();
    // A point this far off is meant to lie over no element, so the press ends without a click.
    if (pressed_ || joystick_) pointerUp(rt, glm::vec2(-1e6f), glm::vec2(1.0f));
    mouseButtons_[0] = mouseButtons_[1] = false;
    // Drops unspent motion too. Fingers still on the glass are unknown from here on, so their
    // moves add nothing until they land again.
    touch_ = TouchGestures();
    for (auto& [id, o] : fingerPresses_)
        if (o) rt.ui().queuePointerUp(o.get());
    fingerPresses_.clear();
}

void InputMapper::beforeFrame(Runtime& rt) {
    Input& in = rt.input();
    // Taken even while the pointer is captured, so motion made on the interface is thrown away and
    // does not jolt the camera afterwards.
    const TouchGestures::Effect t = touch_.take();
    glm::vec2 axes = mouseMotion_ / kPixelsPerAxisUnit + t.axes;
    mouseMotion_ = glm::vec2(0.0f);
    // A pointer held on an interface element does not also steer the camera.
    const bool captured = uiCaptured_ && touch_.fingers() < 2;
    // A second gesture finger lifts the capture, so two fingers can turn and zoom although the
    // first one rests on an element.
    if (captured) axes = glm::vec2(0.0f);
    if (axes.x != 0.0f) in.addAxis("Mouse X", axes.x);
    if (axes.y != 0.0f) in.addAxis("Mouse Y", axes.y);
    if (t.wheel != 0.0f) in.addAxis("Mouse ScrollWheel", t.wheel);
    in.setButton(0, !captured && (mouseButtons_[0] || t.button0));
    in.setButton(1, (!captured && mouseButtons_[1]) || t.button1);

    // A stick held by the pointer goes before the keys, which would otherwise overwrite it each
    // frame.
    if (joystick_) return;
    auto held = [&](const char* a, const char* b) { return held_.count(a) > 0 || held_.count(b) > 0; };
    const glm::vec2 v = keyboardStick(held("up", "w"), held("down", "s"), held("left", "a"), held("right", "d"));
    const bool any = v != glm::vec2(0.0f);
    // The extra pass after the last key is released writes one (0, 0) to centre the stick; after
    // that the keyboard leaves it alone.
    if (any || keyboardStickActive_) {
        if (UiJoystick* joy = rt.findFirst<UiJoystick>()) joy->set(v.x, v.y);
    }
    keyboardStickActive_ = any;
}

InputMapper::Command InputMapper::handle(const SDL_Event& e, Runtime& rt, glm::vec2 windowSize, glm::vec2 drawable) {
    // From window units to drawable pixels: a window 800 wide with a drawable of 1600 gives 2.
    const glm::vec2 ratio(windowSize.x > 0 ? drawable.x / windowSize.x : 1.0f,
                          windowSize.y > 0 ? drawable.y / windowSize.y : 1.0f);
    switch (e.type) {
        case SDL_KEYDOWN: {
            // Auto-repeat would press a held key again and again.
            if (e.key.repeat) break;
            const SDL_Keycode k = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            key(rt, keyName(k), true);
            // The key has been recorded as pressed by now, so its release is matched as usual.
            if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) return Command::ToggleFullscreen;
            break;
        }
        case SDL_KEYUP: key(rt, keyName(e.key.keysym.sym), false); break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events; the finger events below handle those, and
            // counting both would double them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseMotion_ += glm::vec2(float(e.motion.xrel), float(-e.motion.yrel));
            pointerMove(rt, glm::vec2(float(e.motion.x), float(e.motion.y)) * ratio, drawable);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const glm::vec2 p = glm::vec2(float(e.button.x), float(e.button.y)) * ratio;
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseButtons_[0] = down;
                if (down) pointerDown(rt, p, drawable);
                else pointerUp(rt, p, drawable);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                mouseButtons_[1] = down;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float y = float(e.wheel.y);
            // Undoes the reversed direction some systems report, so that up stays positive.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            wheel(rt, y, glm::vec2(float(mx), float(my)) * ratio, drawable);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as 0..1 of the window.
            const glm::vec2 win(e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y);
            const glm::vec2 p = win * ratio;
            const auto id = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // Worked out before the finger is added. It means that no other finger is down,
                // neither in a gesture nor on a button.
                const bool first = touch_.fingers() == 0 && fingerPresses_.empty();
                // A finger that lands on a button while another one holds the stick (or
                // anything else) presses that button on its own, and is no camera gesture.
                if (const UiHit hit = rt.ui().pointerAt(p, drawable); !first && hit && hit.target->getPart<UiButton>()) {
                    fingerPresses_[id] = hit.target;
                    rt.ui().queuePointerDown(hit.target);
                    break;
                }
                touch_.down(id, win);
                if (first) pointerDown(rt, p, drawable);
            } else if (e.type == SDL_FINGERMOTION) {
                // A finger with a button of its own does nothing by sliding; its release decides
                // about the click.
                if (fingerPresses_.count(id)) break;
                const bool primary = id == touch_.primary();
                touch_.move(id, win);
                if (primary) pointerMove(rt, p, drawable);
            } else {
                if (auto it = fingerPresses_.find(id); it != fingerPresses_.end()) {
                    if (SceneObject* o = it->second.get()) {
                        rt.ui().queuePointerUp(o);
                        // As with the pointer, the release must be over the same button to click.
                        if (UiButton* b = o->getPart<UiButton>(); b && rt.ui().pointerAt(p, drawable).target == o)
                            rt.ui().queueClick(b);
                    }
                    fingerPresses_.erase(it);
                    break;
                }
                // Asked before up(), which would already have passed the role to another finger.
                const bool primary = id == touch_.primary();
                touch_.up(id);
                if (primary) {
                    pointerUp(rt, p, drawable);
                    // A finger gone from the glass hovers over nothing.
                    hovered_ = nullptr;
                }
            }
            break;
        }
        default: break;
    }
    return Command::None;
}

}  // namespace pw
