// (placeholder until the visibility model lands)
#include "visibility.h"

namespace pw {
glm::mat4 Camera::view() const { return glm::mat4(1.0f); }
glm::mat4 Camera::projection() const { return glm::mat4(1.0f); }
bool Camera::isActive() const { return enabled; }
void Camera::attached() {}
void Camera::detached() {}
void Renderer::attached() {}
void Renderer::detached() {}
void VisibilitySystem::update() {}
void VisibilitySystem::remove(Camera*) {}
void VisibilitySystem::remove(Renderer*) {}
bool VisibilitySystem::inView(const Camera&, const Renderer&) const { return false; }
}  // namespace pw
