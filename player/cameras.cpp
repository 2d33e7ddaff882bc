#include "player/cameras.h"

#include <cmath>

#include "engine/maths.h"

namespace pw {

void CameraController::firstFrame() {
    if (player) offset = object().position() - player->position();
}

void CameraController::lateFrameTick() {
    if (player) object().setPosition(player->position() + offset);
}

namespace {
// The target's turn about the vertical alone: a tilted target does not tip the camera over.
glm::quat facingOf(const SceneObject& o) {
    const glm::vec3 f = o.forward();
    if (f.x * f.x + f.z * f.z < 1e-12f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(std::atan2(f.x, f.z), kWorldUp);
}
}  // namespace

void RotateCamFrog::keepPlaceByTarget() {
    if (!targetObj) return;
    const glm::quat back = glm::inverse(facingOf(*targetObj));
    keptOffset_ = back * (object().position() - targetObj->position());
    keptTurn_ = glm::normalize(back * object().rotation());
    placeKept_ = true;
}

void RotateCamFrog::takeKeptPlace() {
    if (!placeKept_ || !targetObj) return;
    const glm::quat turn = facingOf(*targetObj);
    object().setPosition(targetObj->position() + turn * keptOffset_);
    object().setRotation(glm::normalize(turn * keptTurn_));
    targetPos = targetObj->position();
}

void RotateCamFrog::firstFrame() {
    // A camera that starts switched off has its first frame at its first switch-on.
    takeKeptPlace();
    if (targetObj) targetPos = targetObj->position();
    defaultPosition = object().position();
}

void RotateCamFrog::frameTick() {
    SceneObject& me = object();
    const float dt = runtime().time().deltaTime;
    const Input& in = runtime().input();

    // No tick last frame: it has just been switched on.
    const int64_t frame = runtime().time().frameCount;
    if (lastTick_ >= 0 && lastTick_ != frame - 1) takeKeptPlace();
    lastTick_ = frame;

    // A target that is gone leaves the camera about the place it was last seen.
    if (targetObj) {
        const glm::vec3 now = targetObj->position();
        me.setPosition(me.position() + (now - targetPos));
        targetPos = now;
    }

    const float mx = in.axis("Mouse X");
    const float my = in.axis("Mouse Y");

    if (in.button(0)) {
        rotateAround(me, targetPos, kWorldUp, mx * dt * moveSpeed);
        rotateAround(me, targetPos, me.right(), my * dt * moveSpeed);
    }
    if (in.button(1)) {
        me.setPosition(me.position() + me.up() * (dt * my));
        me.setPosition(me.position() + me.right() * (dt * mx));
    }
    if (in.keyDown("space")) {
        me.setPosition(defaultPosition);
        // Standing on the target there is no way to look: keep the orientation.
        const glm::vec3 look = targetPos - me.position();
        if (glm::dot(look, look) > 1e-12f) me.setRotation(lookRotation(look));
    }
    const float wheel = in.axis("Mouse ScrollWheel");
    if (wheel != 0.0f) me.setPosition(me.position() + me.forward() * wheel);
}

}  // namespace pw
