#pragma once
// The play screen's camera switch, mute and pause buttons, and the fixed caption.
#include <string>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/visibility.h"

namespace pw {

class UIController : public Behaviour {
public:
    // ---- fields, in declared order ----
    // Private to the game's design; set by the scene.
    Ref<Camera> mainCamera;
    Ref<Camera> faceCamera;
    Ref<UiButton> camBtn;
    Ref<UiButton> soundBtn;
    Ref<UiButton> pauseBtn;

    void created() override;
    void firstFrame() override;

    void camSwitching();
    void soundMuting();
    void gamePausing();
};

class TextCtrl : public Behaviour {
public:
    Ref<UiLabel> mytxt;

    // "the Arabic language", kept on the label whatever else is written to it.
    static constexpr const char* caption = "اللغه العربيه ";

    void frameTick() override;
};

}  // namespace pw
