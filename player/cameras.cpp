#include "player/cameras.h"

#include "engine/maths.h"

namespace pw {

void CameraController::firstFrame() {
    if (player) offset = object().position() - player->position();
}

void CameraController::lateFrameTick() {
    if (player) object().setPosition(player->position() + offset);
}

void RotateCamFrog::firstFrame() {
    if (targetObj) targetPos = targetObj->position();
    defaultPosition = object().position();
}

void RotateCamFrog::frameTick() {
    SceneObject& me = object();
    const float dt = runtime().time().deltaTime;
    const Input& in = runtime().input();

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
