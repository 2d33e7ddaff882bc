#pragma once
// Vector and rotation helpers on glm, in the game's conventions: +z is forward, +y up,
// +x right. Euler angles are degrees: yaw about y (0 faces +z, 90 faces +x), pitch about
// x (positive tilts the forward axis down), roll about z; applied z, then x, then y.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene_object.h"

namespace pw {

inline constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

inline float distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(b - a); }

// Steps from `from` towards `to` by at most maxDistance; lands exactly on the target
// rather than passing it.
inline glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxDistance || len == 0.0f) return to;
    return from + d * (maxDistance / len);
}

inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

inline glm::vec3 lerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
inline float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

// Unsigned angle in degrees, 0..180; 0 when either vector is zero.
inline float angle(const glm::vec3& a, const glm::vec3& b) {
    const float den = glm::length(a) * glm::length(b);
    if (den < 1e-15f) return 0.0f;
    const float c = glm::clamp(glm::dot(a, b) / den, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

// Angle in degrees from `from` to `to`, counter-clockwise positive, -180..180. A zero
// cross product counts as positive, so exactly opposite vectors give +180.
inline float signedAngle2D(const glm::vec2& from, const glm::vec2& to) {
    const float den = glm::length(from) * glm::length(to);
    if (den < 1e-15f) return 0.0f;
    const float c = glm::clamp(glm::dot(from, to) / den, -1.0f, 1.0f);
    const float a = glm::degrees(std::acos(c));
    const float cross = from.x * to.y - from.y * to.x;
    return cross < 0.0f ? -a : a;
}

inline glm::quat fromEulerDegrees(const glm::vec3& e) {
    const glm::quat qx = glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// The inverse of fromEulerDegrees, each angle in [0, 360). Straight up or down the roll
// cannot be told from the yaw; it is given as 0.
inline glm::vec3 toEulerDegrees(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Columns: m[0] right, m[1] up, m[2] forward.
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = std::fmod(glm::degrees(rad), 360.0f);
        if (d < 0.0f) d += 360.0f;
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

// A rotation whose +z is `forward` and whose +y leans towards `up`. A zero forward gives
// the identity; a forward along `up` turns the shortest way from +z.
inline glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = kWorldUp) {
    const float len = glm::length(forward);
    if (!(len > 1e-12f)) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    const float rl = glm::length(r);
    if (!(rl > 1e-6f)) {
        // Shortest arc from +z.
        const glm::vec3 axis = glm::cross(glm::vec3(0, 0, 1), f);
        const float al = glm::length(axis);
        if (al < 1e-6f) return f.z > 0.0f ? glm::quat(1, 0, 0, 0) : glm::angleAxis(glm::pi<float>(), kWorldUp);
        return glm::angleAxis(std::acos(glm::clamp(f.z, -1.0f, 1.0f)), axis / al);
    }
    r /= rl;
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

// Turns the object about an axis through a world point: position and rotation together.
inline void rotateAround(SceneObject& obj, const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const float len = glm::length(axis);
    if (!(len > 1e-12f)) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    obj.setPosition(point + q * (obj.position() - point));
    obj.setRotation(glm::normalize(q * obj.rotation()));
}

// Turns the object by Euler angles about its own axes.
inline void rotateOwn(SceneObject& obj, const glm::vec3& eulerDegrees) {
    obj.setRotation(glm::normalize(obj.rotation() * fromEulerDegrees(eulerDegrees)));
}

}  // namespace pw
