/*
 * Drives the on-screen controls through frames of a Runtime and checks what they change: cameras,
 * volume, time scale, icons, the current word and a ball's velocity. The fixtures Controls and
 * WordSteps build small scenes by hand, wire the parts together and run one frame before a test
 * touches them. A press is queued and takes effect in the next frame, while the camera, sound and
 * pause handlers called by name act at once. Word steps go on over many frames, so their tests let
 * 2.5 s of game time pass before checking the end values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "game/globals.h"
#include "game/singltons.h"
#include "ui/aux_controls.h"
#include "ui/ui_controller.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 60.0;

// Rounds to the nearest whole frame, since plain truncation could drop one when the division lands
// just under an integer; 2.5 s gives 150 frames.
void run(Runtime& rt, double seconds) {
    for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) rt.frame(kDt);
}

struct Controls {
    Runtime rt;
    UIController* ctl = nullptr;
    SceneObject* mainCam = nullptr;
    SceneObject* faceCam = nullptr;
    UiButton* cam = nullptr;
    UiButton* sound = nullptr;
    UiButton* pause = nullptr;
    UiLabel* caption = nullptr;
    UiImage* camIcon = nullptr;
    UiImage* soundIcon = nullptr;
    UiImage* pauseIcon = nullptr;

    // All references are set before the single frame at the end, so the parts meet a complete
    // scene when they first run. Each icon is a child of its button, but ControlIcons gets it by
    // pointer.
    Controls() {
        mainCam = &rt.create("mainCamera");
        auto& mc = mainCam->addPart<Camera>();
        faceCam = &rt.create("faceCamera");
        auto& fc = faceCam->addPart<Camera>();
        auto button = [&](const char* name) { return &rt.create(name).addPart<UiButton>(); };
        cam = button("cameraBtn");
        sound = button("soundBtn");
        pause = button("pauseBtn");
        auto& ui = rt.create("controls");
        ctl = &ui.addPart<UIController>();
        ctl->mainCamera = &mc;
        ctl->faceCamera = &fc;
        ctl->camBtn = cam;
        ctl->soundBtn = sound;
        ctl->pauseBtn = pause;
        auto icon = [&](UiButton* b) { return &rt.create("icon", &b->object()).addPart<UiImage>(); };
        camIcon = icon(cam);
        soundIcon = icon(sound);
        pauseIcon = icon(pause);
        auto& icons = ui.addPart<ControlIcons>();
        icons.cameraIcon = camIcon;
        icons.soundIcon = soundIcon;
        icons.pauseIcon = pauseIcon;
        icons.faceCamera = &fc;
        auto& label = rt.create("caption");
        caption = &label.addPart<UiLabel>();
        label.addPart<TextCtrl>().mytxt = caption;
        rt.frame(kDt);
    }
    // The click only waits in the queue until a frame delivers it, so the frame here is what makes
    // the effect visible to the caller.
    void press(UiButton* b) {
        rt.ui().queueClick(b);
        rt.frame(kDt);
    }
};

}  // namespace

TEST(ControlButtons, CameraSwitchFollowsTheMainCameraAlone) {
    struct Case {
        bool mainOn, faceOn, mainAfter, faceAfter;
    };
    // Main on turns main off and face on; main off does the reverse. Rows with the same mainOn
    // therefore end alike whatever faceOn was, even when both cameras start off or both on.
    const Case cases[] = {
        {true, false, false, true},
        {false, true, true, false},
        {false, false, true, false},
        {true, true, false, true},
    };
    for (const auto& c : cases) {
        // A fresh scene for each row, so no switch carries over. On failure the two flags print as
        // digits, such as 10 for the first row.
        Controls s;
        s.mainCam->setActive(c.mainOn);
        s.faceCam->setActive(c.faceOn);
        s.press(s.cam);
        EXPECT_EQ(s.mainCam->activeSelf(), c.mainAfter) << c.mainOn << c.faceOn;
        EXPECT_EQ(s.faceCam->activeSelf(), c.faceAfter) << c.mainOn << c.faceOn;
    }
}

TEST(ControlButtons, MuteAndPauseFlipThePlatformState) {
    Controls s;
    // A reference, so the checks read the live volume and the assignment of 0.5 below changes it
    // for the next press.
    float& master = s.rt.audio().masterVolume;
    s.press(s.sound);
    EXPECT_EQ(master, 0.0f);
    s.press(s.sound);
    EXPECT_EQ(master, 1.0f);
    master = 0.5f;
    s.press(s.sound);
    EXPECT_EQ(master, 1.0f) << "anything but 1 unmutes";

    s.press(s.pause);
    EXPECT_EQ(s.rt.time().timeScale, 0.0f);
    // Frozen: frame ticks and clicks go on, so the caption holds and the game can resume.
    s.caption->text = "something else";
    s.rt.frame(kDt);
    EXPECT_EQ(s.caption->text, "اللغه العربيه ");
    s.press(s.pause);
    EXPECT_EQ(s.rt.time().timeScale, 1.0f);
    // A slowed game counts as running: 0.25 goes to 0, not to 1. Mute differs, as it takes 0.5 up
    // to 1.
    s.rt.setTimeScale(0.25f);
    s.press(s.pause);
    EXPECT_EQ(s.rt.time().timeScale, 0.0f);
}

TEST(ControlButtons, HandlersAreReachableByName) {
    Controls s;
    // No frame runs between a call and its checks, so the handlers must do their work before
    // callByName returns.
    ASSERT_TRUE(s.ctl->callByName("camSwitching"));
    EXPECT_FALSE(s.mainCam->activeSelf());
    EXPECT_TRUE(s.faceCam->activeSelf());
    ASSERT_TRUE(s.ctl->callByName("soundMuting"));
    EXPECT_EQ(s.rt.audio().masterVolume, 0.0f);
    ASSERT_TRUE(s.ctl->callByName("gamePausing"));
    EXPECT_EQ(s.rt.time().timeScale, 0.0f);
}

// Each icon shows the state, however it came about: a press, a key, a level start, --mute.
TEST(ControlButtons, IconsShowPauseMuteAndTheCameraThatIsOn) {
    Controls s;
    s.faceCam->hide();  // as the scene starts
    struct Step {
        const char* what;
        std::function<void(Controls&)> act;
        // The sprite names expected after the step, for all three icons, so a step that disturbs
        // an unrelated icon fails too.
        const char *pause, *sound, *camera;
    };
    // The steps share one scene and build on each other, so their order matters: the mute from the
    // third row still shows until "unmuted". In the last row both cameras are on and the face icon
    // wins, so the icon follows the face camera.
    const Step steps[] = {
        {"at the start", [](Controls&) {}, "icon-pause", "icon-sound", "icon-camera"},
        {"pause pressed", [](Controls& c) { c.press(c.pause); }, "icon-play", "icon-sound", "icon-camera"},
        {"mute pressed", [](Controls& c) { c.press(c.sound); }, "icon-play", "icon-mute", "icon-camera"},
        {"camera pressed", [](Controls& c) { c.press(c.cam); }, "icon-play", "icon-mute", "icon-camera-face"},
        {"a level start resumes", [](Controls& c) { c.rt.setTimeScale(1.0f); }, "icon-pause", "icon-mute",
         "icon-camera-face"},
        {"camera by name, as the C key", [](Controls& c) { c.ctl->callByName("camSwitching"); }, "icon-pause",
         "icon-mute", "icon-camera"},
        {"unmuted", [](Controls& c) { c.press(c.sound); }, "icon-pause", "icon-sound", "icon-camera"},
        {"master at 0 from the start", [](Controls& c) { c.rt.audio().masterVolume = 0.0f; }, "icon-pause",
         "icon-mute", "icon-camera"},
        {"face camera on, main as well", [](Controls& c) { c.faceCam->show(); }, "icon-pause", "icon-mute",
         "icon-camera-face"},
    };
    for (const Step& st : steps) {
        st.act(s);
        // Some steps set the state directly without running a frame, and the icons need one to
        // catch up.
        s.rt.frame(kDt);
        EXPECT_EQ(s.pauseIcon->sprite, st.pause) << st.what;
        EXPECT_EQ(s.soundIcon->sprite, st.sound) << st.what;
        EXPECT_EQ(s.camIcon->sprite, st.camera) << st.what;
    }
}

TEST(ControlButtons, MissingCamerasAndButtonsAreSkipped) {
    Runtime rt;
    auto& face = rt.create("faceCamera");
    auto& fc = face.addPart<Camera>();
    face.hide();
    auto& ctl = rt.create("controls").addPart<UIController>();
    ctl.faceCamera = &fc;
    // A TextCtrl without its label, beside a controller without buttons: the frame that follows
    // must get through both.
    rt.create("caption").addPart<TextCtrl>();
    rt.frame(kDt);
    // With main taken as off, the switch goes to the main camera and the face camera must stay
    // off.
    ctl.camSwitching();  // no main camera: counts as off
    EXPECT_FALSE(face.activeSelf());
    ctl.faceCamera = nullptr;
    ctl.camSwitching();
}

namespace {

// Just enough of the word game for the word-step buttons.
struct WordSteps {
    Runtime rt;
    Globals* g = nullptr;
    Singltons* holder = nullptr;
    SceneObject* stepObj = nullptr;
    UiButton* up = nullptr;
    UiButton* dn = nullptr;

    explicit WordSteps(int word) {
        // Written before the parts exist and the first frame runs, because the starting word comes
        // from the settings: WordSteps(4) begins with curWordOrder at 4.
        rt.settings().writeInt("curWordOrder", word);
        rt.settings().writeInt("curTopLevel", 1);
        holder = &rt.create("Singltons").addPart<Singltons>();
        g = &rt.create("Globals").addPart<Globals>();
        up = &rt.create("upBtn").addPart<UiButton>();
        dn = &rt.create("downBtn").addPart<UiButton>();
        stepObj = &rt.create("wordSteps");
        auto& init = stepObj->addPart<Initializer>();
        init.upBtn = up;
        init.dnBtn = dn;
        rt.frame(kDt);
    }
    void press(UiButton* b) {
        rt.ui().queueClick(b);
        rt.frame(kDt);
    }
};

}  // namespace

// The second press comes one frame after the first, while its sequence is still under way. Neither
// replaces the other: each adds one word and 10 points, so 4 becomes 6 with 20 points.
TEST(WordSteps, TwoQuickUpPressesOverlap) {
    WordSteps s(4);
    s.press(s.up);
    s.press(s.up);
    run(s.rt, 2.5);
    EXPECT_EQ(s.g->curWordOrder, 6);
    EXPECT_EQ(s.holder->curWord, 6);
    EXPECT_EQ(s.g->points, 20);
    EXPECT_EQ(GlobalsProbe::wordsWon(*s.g), 0) << "a word step spells nothing";
}

// A down step takes two off at once and its sequence adds one back: 1 goes to -1, then 0. The 10
// points come with the sequence, even for a step down.
TEST(WordSteps, DownAtTheFirstWordLeavesZero) {
    WordSteps s(1);
    s.press(s.dn);
    EXPECT_EQ(s.g->curWordOrder, -1) << "lowered at once, raised by the win sequence";
    run(s.rt, 2.5);
    EXPECT_EQ(s.g->curWordOrder, 0);
    EXPECT_EQ(s.holder->curWord, 0);
    EXPECT_EQ(s.g->points, 10);
}

TEST(WordSteps, StepsReachableByName) {
    WordSteps s(4);
    auto* init = s.stepObj->getPart<Initializer>();
    // The down step lowers 4 to 2 at once, then the two sequences raise it by one each, back to 4.
    // Both pay 10 points, hence 20.
    ASSERT_TRUE(init->callByName("upping"));
    ASSERT_TRUE(init->callByName("dnning"));
    run(s.rt, 2.5);
    EXPECT_EQ(s.g->curWordOrder, 4) << "one forwards, one back";
    EXPECT_EQ(s.g->points, 20);
}

TEST(WordSteps, HidingTheButtonsObjectCutsTheSequenceShort) {
    WordSteps s(4);
    s.press(s.up);
    // The sequence belongs to this object and ends when it is hidden. An up step changes nothing
    // before its sequence gets that far, so word and points stay as they were.
    s.stepObj->hide();
    run(s.rt, 2.5);
    EXPECT_EQ(s.g->curWordOrder, 4);
    EXPECT_EQ(s.g->points, 0);
}

// Without a Globals in the scene both steps must return before starting a routine, which the count
// of 0 shows.
TEST(WordSteps, NoControllerNoSequence) {
    Runtime rt;
    auto& init = rt.create("wordSteps").addPart<Initializer>();
    rt.frame(kDt);
    init.upping();
    init.dnning();
    EXPECT_EQ(rt.routineCount(), 0u);
}

TEST(JoystickObject, RisesWhileHeldAndFollowsTheJoystickOtherwise) {
    Runtime rt;
    auto& joy = rt.create("joystick").addPart<UiJoystick>();
    auto& pressObj = rt.create("jumpBtn");
    auto& jb = pressObj.addPart<JoyButton>();
    auto& obj = rt.create("ball");
    obj.setPosition({0.0f, 100.0f, 0.0f});  // well above the ground
    auto& body = obj.addPart<RigidBody>();
    // Gravity would change the vertical speed during the frame and spoil the exact comparison with
    // -3.
    body.useGravity = false;
    // MyObject is handed neither the joystick nor the button; both are already in the scene when
    // the first frame runs.
    obj.addPart<MyObject>();
    rt.frame(kDt);

    // The stick is scaled by 10 into x and z: 0.5 gives 5 and -1 gives -10.
    joy.set(0.5f, -1.0f);
    body.velocity.y = -3.0f;
    rt.frame(kDt);
    EXPECT_EQ(body.velocity, glm::vec3(5.0f, -3.0f, -10.0f)) << "the vertical part is left alone";

    // One frame must both deliver the pointer and move the body. The stick is still at its old
    // position, yet x and z drop to 0 while the button is held.
    rt.ui().queuePointerDown(&pressObj);
    rt.frame(kDt);
    EXPECT_TRUE(jb.pressed);
    EXPECT_EQ(body.velocity, glm::vec3(0.0f, 10.0f, 0.0f));

    // Releasing brings the stick's x and z back without a new joy.set; the vertical speed is not
    // checked here.
    rt.ui().queuePointerUp(&pressObj);
    rt.frame(kDt);
    EXPECT_FALSE(jb.pressed);
    EXPECT_FLOAT_EQ(body.velocity.x, 5.0f);
    EXPECT_FLOAT_EQ(body.velocity.z, -10.0f);
}
