#include "ui/ui_controller.h"

#include "engine/audio.h"

namespace pw {

void UIController::created() {
    // Scene controls may reach the handlers by name as well as by the three buttons.
    expose("camSwitching", [this] { camSwitching(); });
    expose("soundMuting", [this] { soundMuting(); });
    expose("gamePausing", [this] { gamePausing(); });
}

void UIController::firstFrame() {
    if (camBtn) camBtn->addClickHandler([this] { camSwitching(); });
    if (soundBtn) soundBtn->addClickHandler([this] { soundMuting(); });
    if (pauseBtn) pauseBtn->addClickHandler([this] { gamePausing(); });
}

void UIController::camSwitching() {
    // Only the main camera's own flag decides which way the switch goes.
    const bool mainOn = mainCamera && mainCamera->object().activeSelf();
    if (mainCamera) mainCamera->object().setActive(!mainOn);
    if (faceCamera) faceCamera->object().setActive(mainOn);
}

void UIController::soundMuting() {
    float& master = runtime().audio().masterVolume;
    master = master == 1.0f ? 0.0f : 1.0f;
}

void UIController::gamePausing() {
    runtime().setTimeScale(runtime().time().timeScale == 0.0f ? 1.0f : 0.0f);
}

void ControlIcons::show() {
    if (pauseIcon) pauseIcon->sprite = runtime().time().timeScale == 0.0f ? paused : running;
    if (soundIcon) soundIcon->sprite = runtime().audio().masterVolume <= 0.0f ? muted : sounding;
    // The face camera draws over the main one whenever it is on.
    if (cameraIcon) cameraIcon->sprite = faceCamera && faceCamera->isActive() ? faceOn : followOn;
}

void TextCtrl::frameTick() {
    if (mytxt) mytxt->text = caption;
}

}  // namespace pw
