/*
 * Queues a click on the scene's camera button if there is one; otherwise it finds the two cameras
 * by their parts and flips which is active. A button object without a UiButton part also falls
 * through to the swap.
 */
#include "app/camera_switch.h"

#include "content/scene_names.h"
#include "engine/ui.h"
#include "engine/visibility.h"
#include "player/cameras.h"

namespace pw {

void switchCamera(Runtime& rt) {
    if (SceneObject* btn = rt.findByName(names::kCameraButton))
        if (auto* b = btn->getPart<UiButton>()) {
            rt.ui().queueClick(b);
            return;
        }
    SceneObject* main = nullptr;
    SceneObject* second = nullptr;
    for (const auto& o : rt.objects()) {
        if (!o || !o->alive()) continue;
        if (!main && o->getPart<CameraController>()) main = o.get();
        if (!second && o->getPart<RotateCamFrog>()) second = o.get();
    }
    if (!main || !second || main == second) return;
    // One camera's flag decides both states, so exactly one is set active afterwards, even if both
    // or neither were before.
    const bool toSecond = main->activeSelf();
    main->setActive(!toSecond);
    second->setActive(toSecond);
}

}  // namespace pw
