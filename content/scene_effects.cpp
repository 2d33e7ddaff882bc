#include "content/scene_effects.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game/globals.h"

namespace pw {

namespace {
// Frame-rate independent approach; real time, so that a paused game still animates its menus.
float approach(float sharpness, float dt) { return std::clamp(sharpness * dt, 0.0f, 1.0f); }
}  // namespace

void ListSlide::frameTick() {
    auto* anim = object().getPart<AnimationController>();
    auto* rect = object().getPart<UiRect>();
    if (!anim || !rect) return;
    const glm::vec2 target = anim->currentState() == inState ? inPosition : outPosition;
    const float k = approach(sharpness, runtime().time().unscaledDeltaTime);
    rect->anchoredPosition += (target - rect->anchoredPosition) * k;
    if (glm::length(target - rect->anchoredPosition) < 0.5f) rect->anchoredPosition = target;
}

void PointsPulse::frameTick() {
    auto* anim = object().getPart<AnimationController>();
    if (!anim) return;
    const float target = anim->currentState() == pulseState ? pulseScale : 1.0f;
    const float k = approach(sharpness, runtime().time().unscaledDeltaTime);
    const float s = object().localScale.x + (target - object().localScale.x) * k;
    object().localScale = glm::vec3(s, s, 1.0f);
}

void ShortLived::firstFrame() { launch(fading(), "fading"); }

Routine ShortLived::fading() {
    co_await wait(lifetime);
    runtime().destroy(&object());
}

namespace {
Shape* trigger(SceneObject& o) {
    for (Shape* s : o.getParts<Shape>())
        if (s->isTrigger) return s;
    return nullptr;
}
}  // namespace

// Off from the copy on: its place is set only after the copy is made, so the first physics
// step after it must not see it yet.
void ArmWhenClear::created() {
    if (Shape* box = trigger(object())) {
        box->enabled = false;
        waiting_ = true;
    }
}

void ArmWhenClear::tryArming() {
    Shape* box = trigger(object());
    if (!box) {
        waiting_ = false;
        return;
    }
    Globals* g = Globals::instance.get();
    if (g && GlobalsProbe::linesHolder(*g).empty()) return;
    Shape* girl = (g && g->theGirl) ? g->theGirl->getPart<Shape>() : nullptr;
    // The test the contacts use: she is clear the moment her contact with it would end, and
    // running back in begins a fresh one.
    box->enabled = true;  // overlaps() tests enabled shapes only; no step runs in between
    const bool onHer = girl && runtime().physics().overlaps(*box, *girl);
    box->enabled = !onHer;
    waiting_ = onHer;
}

}  // namespace pw
