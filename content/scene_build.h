#pragma once
// The pieces of the play scene builder and what they hand one another.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/visibility.h"

namespace pw {

class Globals;

namespace scene {

struct Build {
    Runtime& rt;
    Globals& game;
    SceneObject* girl = nullptr;
    SceneObject* canvas = nullptr;
    Camera* mainCamera = nullptr;
    Camera* faceCamera = nullptr;
    UiJoystick* joystick = nullptr;
};

// A scene object with a renderer; `look` scales the drawn mesh only.
SceneObject& prop(Runtime& rt, const std::string& name, const std::string& mesh, glm::vec3 position,
                  glm::vec3 look = glm::vec3(1.0f), glm::vec4 colour = glm::vec4(1.0f), SceneObject* parent = nullptr);
glm::quat yawDegrees(float degrees);

void buildWorld(Build& b);      // ground, pond, meadow, fence, sky, sun, places
void buildGirl(Build& b);       // the girl and her voice set
void buildCameras(Build& b);    // follow camera and face camera
void buildUi(Build& b);         // canvas, labels, buttons, joystick, level list, menu
void buildTemplates(Build& b);  // letters and the sparkle

}  // namespace scene
}  // namespace pw
