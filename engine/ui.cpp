// (placeholder until the UI model lands)
#include "ui.h"

namespace pw {
UiRectArea UiRect::rect() const { return {}; }
std::array<glm::vec2, 4> UiRect::worldCorners() const { return {}; }
glm::vec2 UiRect::worldPosition() const { return {}; }
void UiRect::setWorldPosition(glm::vec2) {}
glm::vec2 UiRect::worldToLocal(glm::vec2 p) const { return p; }
UiRectArea UiRect::worldArea() const { return {}; }
UiRect* UiRect::parentRect() const { return nullptr; }
void UiRect::setParentKeepWorld(SceneObject*) {}
bool UiButton::click() {
    for (auto& h : handlers_) h();
    return true;
}
bool UiButton::usable() const { return true; }
void UiScrollView::applyPosition() {}
void UiScrollView::scrollBy(float) {}
void UiJoystick::set(float h, float v) { horizontal = h; vertical = v; }
void UiSystem::queueClick(UiButton*) {}
void UiSystem::queuePointerDown(SceneObject*) {}
void UiSystem::queuePointerUp(SceneObject*) {}
void UiSystem::dispatch() {}
}  // namespace pw
