#include "game/letter_controller.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics.h"
#include "engine/runtime.h"
#include "game/globals.h"

namespace pw {

namespace {
// Forward is +z: the rotation that turns +z along dir with the world's up as up.
glm::quat lookAlong(const glm::vec3& dir) {
    glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(glm::vec3(0, 1, 0), f);
    if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);  // looking straight up or down
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}
}  // namespace

void LetterController::firstFrame() {
    _globals = Globals::instance;
    SceneObject& o = object();
    glm::vec3 p = o.position();
    originalY = p.y;
    o.setPosition(glm::mix(p, glm::vec3(p.x, originalY + wiggleDistance, p.z), 0.01f));
    int degrees = runtime().random().range(100, 1000);
    o.setRotation(o.rotation() * glm::angleAxis(glm::radians(float(degrees)), glm::vec3(0, 1, 0)));
    launch(letterRtating(), "letterRtating");
}

Routine LetterController::letterRtating() {
    SceneObject& o = object();
    glm::vec3 p = o.position();
    // Absolute heights: a pickup placed outside this band comes to rest instead of bobbing.
    if (p.y > 0.95f)
        isGoingDown = true;
    else if (p.y < 0.85f)
        isGoingDown = false;
    float target = isGoingDown ? originalY - wiggleDistance : originalY + wiggleDistance;
    p = glm::mix(p, glm::vec3(p.x, target, p.z), 0.05f);
    o.setPosition(p);

    if (_globals && _globals->theGirl) {
        glm::vec3 g = _globals->theGirl->position();
        glm::vec3 dir = glm::vec3(g.x, p.y, g.z) - p;
        // A girl standing exactly at the pickup gives no direction: keep the rotation.
        if (glm::dot(dir, dir) > 1e-12f) o.setRotation(lookAlong(dir));
    }

    co_await wait(0.1);
    launch(letterRtating(), "letterRtating");
}

void LetterController::contactBegan(SceneObject& other) {
    if (other.name.find("Girl") == std::string::npos) return;
    for (Shape* s : object().getParts<Shape>()) {
        if (s->kind == ShapeKind::Box) {
            s->enabled = false;
            break;
        }
    }
    object().hide();
    const std::string& name = object().name;
    if (name.empty()) return;
    // A pickup copied this frame may touch the girl before its first-frame call.
    Ref<Globals> g = _globals ? _globals : Globals::instance;
    if (!g) return;
    g->chosenLetter(name.substr(0, 1), object());
}

}  // namespace pw
