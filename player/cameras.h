#pragma once
// The follow camera keeps its first offset from the player; the orbit camera travels
// with its target and is orbited, panned and zoomed with the pointer.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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

    // Switched off, the camera cannot follow its target. Once this is called, each switch-on
    // puts it back where it stood at the call, relative to the target and turned with the
    // target's facing, so that it finds the target wherever that has gone meanwhile.
    void keepPlaceByTarget();

private:
    void takeKeptPlace();
    bool placeKept_ = false;
    glm::vec3 keptOffset_{0.0f};  // in the target's facing
    glm::quat keptTurn_{1.0f, 0.0f, 0.0f, 0.0f};
    int64_t lastTick_ = -1;  // frame count of the last frame tick
};

}  // namespace pw
