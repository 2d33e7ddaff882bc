#include "visibility.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "behaviour.h"
#include "runtime.h"

namespace pw {

namespace {

struct Frustum {
    glm::vec4 planes[6];  // inside where dot(n, p) + d >= 0, n of unit length
};

Frustum frustumOf(const Camera& c) {
    const glm::mat4 m = c.projection() * c.view();
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
    for (auto& p : f.planes) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool sphereInside(const Frustum& f, const glm::vec3& c, float r) {
    for (const auto& p : f.planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

bool partLive(const Part& p) { return p.alive() && p.enabled && p.object().alive() && p.object().activeInHierarchy(); }

void boundsOf(const Renderer& r, glm::vec3& centre, float& radius) {
    const SceneObject& o = r.object();
    centre = glm::vec3(o.worldMatrix() * glm::vec4(r.boundsCenter, 1.0f));
    const glm::vec3 s = glm::abs(o.lossyScale());
    radius = std::abs(r.boundsRadius) * std::max({s.x, s.y, s.z});
}

}  // namespace

glm::mat4 Camera::view() const {
    const SceneObject& o = object();
    const glm::vec3 eye = o.position();
    const glm::quat q = glm::normalize(o.rotation());
    // The world is left-handed (looking along +z with +y up, +x is to the right): lookAt is
    // right-handed, so its x is turned round. This mirrors the picture, so front faces wind
    // clockwise on screen.
    return glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
           glm::lookAt(eye, eye + q * glm::vec3(0, 0, 1), q * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::projection() const {
    // Odd scene values fall back to something drawable instead of a degenerate matrix.
    const float fov = (fieldOfView > 0.0f && fieldOfView < 180.0f) ? fieldOfView : 60.0f;
    const float asp = aspect > 0.0f ? aspect : 1.0f;
    const float n = nearPlane > 0.0f ? nearPlane : 0.01f;
    const float f = farPlane > n ? farPlane : n + 1.0f;
    return glm::perspective(glm::radians(fov), asp, n, f);
}

bool Camera::isActive() const { return partLive(*this); }

void Camera::attached() { runtime().visibility().add(this); }
void Camera::detached() { runtime().visibility().remove(this); }
void Renderer::attached() { runtime().visibility().add(this); }
void Renderer::detached() { runtime().visibility().remove(this); }

void VisibilitySystem::remove(Camera* c) { std::erase(cameras_, c); }

Camera* VisibilitySystem::topCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (c && c->isActive() && (!best || c->depth >= best->depth)) best = c;
    return best;
}
void VisibilitySystem::remove(Renderer* r) { std::erase(renderers_, r); }
void VisibilitySystem::remove(ParticleEffect* e) { std::erase(effects_, e); }

bool VisibilitySystem::inView(const Camera& c, const Renderer& r) const {
    if (!c.isActive() || !partLive(r)) return false;
    glm::vec3 centre;
    float radius;
    boundsOf(r, centre, radius);
    return sphereInside(frustumOf(c), centre, radius);
}

void VisibilitySystem::update() {
    std::vector<Frustum> frusta;
    frusta.reserve(cameras_.size());
    for (Camera* c : cameras_)
        if (c->isActive()) frusta.push_back(frustumOf(*c));

    // Index loop: a report may add renderers; they are seen at the next update.
    const size_t n = renderers_.size();
    for (size_t i = 0; i < n; ++i) {
        Renderer* r = renderers_[i];
        // Only behaviours hear of visibility: a renderer on an object without one has
        // nobody to tell, and testing it every frame costs a world transform each.
        if (r->object().behaviourCount() == 0 && !r->visible_) continue;
        bool seen = false;
        if (!frusta.empty() && partLive(*r)) {
            glm::vec3 centre;
            float radius;
            boundsOf(*r, centre, radius);
            for (const auto& f : frusta)
                if (sphereInside(f, centre, radius)) {
                    seen = true;
                    break;
                }
        }
        if (seen == r->visible_) continue;
        r->visible_ = seen;
        SceneObject& o = r->object();
        if (!o.alive()) continue;
        if (seen)
            Runtime::eachBehaviour(o, [](Behaviour& b) { b.becameVisible(); });
        else
            Runtime::eachBehaviour(o, [](Behaviour& b) { b.becameInvisible(); });
    }
}

}  // namespace pw
