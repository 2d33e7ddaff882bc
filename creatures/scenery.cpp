#include "creatures/scenery.h"

#include "engine/maths.h"
#include "game/globals.h"

namespace pw {

void DonoutRotation::frameTick() { rotateOwn(object(), {0.0f, 0.0f, kDegreesPerTick}); }

void particlesScript::firstFrame() { _globals = Globals::instance; }

void particlesScript::frameTick() {
    if (!_globals || !_globals->mainCam) return;
    SceneObject& o = object();
    const glm::vec3 dir = _globals->mainCam->position() - o.position();
    // On the camera itself there is no direction to face: keep the rotation.
    if (glm::dot(dir, dir) > 1e-12f) o.setRotation(lookRotation(dir, kWorldUp));
}

}  // namespace pw
