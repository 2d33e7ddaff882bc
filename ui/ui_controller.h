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

// The icons of the three buttons above show the state a press would flip, read afresh each
// frame, so that a change made any other way (a key, a level start, the command line) shows
// too: "play" while paused, a crossed-out speaker while muted, the camera that is on.
class ControlIcons : public Behaviour {
public:
    Ref<UiImage> pauseIcon;
    Ref<UiImage> soundIcon;
    Ref<UiImage> cameraIcon;
    Ref<Camera> faceCamera;  // on: the face icon; off: the follow camera's

    static constexpr const char* paused = "icon-play";
    static constexpr const char* running = "icon-pause";
    static constexpr const char* muted = "icon-mute";
    static constexpr const char* sounding = "icon-sound";
    static constexpr const char* faceOn = "icon-camera-face";
    static constexpr const char* followOn = "icon-camera";

    void frameTick() override { show(); }
    // Again after everything else in the frame: a late change still shows in this picture.
    void lateFrameTick() override { show(); }

private:
    void show();
};

class TextCtrl : public Behaviour {
public:
    Ref<UiLabel> mytxt;

    // "the Arabic language", kept on the label whatever else is written to it.
    static constexpr const char* caption = "اللغه العربيه ";

    void frameTick() override;
};

}  // namespace pw
