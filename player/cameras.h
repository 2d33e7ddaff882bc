#pragma once
// The follow camera keeps its first offset from the player; the orbit camera travels
// with its target and is orbited, panned and zoomed with the pointer.
#include <glm/glm.hpp>

#include "engine/runtime.h"

namespace pw {

class CameraController : public Behaviour {
public:
    Ref<SceneObject> player;

private:
    glm::vec3 offset{0.0f};

public:
    void firstFrame() override;
    void lateFrameTick() override;
};

class RotateCamFrog : public Behaviour {
public:
    RotateCamFrog() = default;

    Ref<SceneObject> targetObj;

private:
    glm::vec3 targetPos{0.0f};
    float rX = 0.0f;
    float rY = 0.0f;
    float moveSpeed = 700.0f;
    glm::vec3 defaultPosition{0.0f};

public:
    void firstFrame() override;
    void frameTick() override;
};

}  // namespace pw
