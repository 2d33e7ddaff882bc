// Window events into the engine: clicks on buttons, the joystick dragged and steered by
// keys, the scroll view's clip, pointer axes, touch gestures and the camera key.
#include <gtest/gtest.h>

#include <utility>
#include <cmath>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/camera_switch.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/visibility.h"
#include "platform/window/input_map.h"
#include "platform/render/ui_renderer.h"
#include "player/cameras.h"

namespace pw {
namespace {

const glm::vec2 kScreen{1280, 720};  // the 1920 x 1080 canvas at 2/3

class PointerCounter : public Behaviour {
public:
    int downs = 0, ups = 0;
    void pointerDown() override { ++downs; }
    void pointerUp() override { ++ups; }
};

// A canvas with a button in the middle, a joystick at the bottom left and a scroll view
// whose content runs far below its viewport.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = &rt.create("canvas");
        canvas->addPart<UiCanvas>();
        canvas->addPart<UiRect>();

        button = &element("button", canvas, {0, 0}, {300, 150});
        button->addPart<UiImage>().sprite = "button";
        auto& b = button->addPart<UiButton>();
        b.addClickHandler([this] { ++clicks; });
        counter = &button->addPart<PointerCounter>();
        // An icon on the button: pressing it still presses the button.
        element("icon", button, {0, 0}, {80, 80}).addPart<UiImage>().sprite = "icon-play";

        stick = &element("joystick", canvas, {-700, -300}, {300, 300});
        stick->addPart<UiImage>().sprite = "joystick-base";
        joystick = &stick->addPart<UiJoystick>();

        SceneObject& view = element("scroll", canvas, {700, 0}, {300, 400});
        scroll = &view.addPart<UiScrollView>();
        SceneObject& viewport = element("viewport", &view, {0, 0}, {300, 400});
        viewport.addPart<UiImage>().sprite = "blank";
        SceneObject& content = element("content", &viewport, {0, -400}, {300, 1200});
        scroll->viewport = &viewport;
        scroll->content = &content;
        // One button inside the viewport, one far below it (clipped away).
        for (int i = 0; i < 2; ++i) {
            SceneObject& item = element(i ? "hidden" : "shown", &content, {0, i ? -500.0f : 500.0f}, {200, 100});
            item.addPart<UiImage>().sprite = "button";
            item.addPart<UiButton>().addClickHandler([this, i] { ++listClicks[i]; });
        }
        rt.frame(1.0 / 60.0);  // creation and first-frame calls
    }
    SceneObject& element(const std::string& name, SceneObject* parent, glm::vec2 at, glm::vec2 size) {
        SceneObject& o = rt.create(name, parent);
        auto& r = o.addPart<UiRect>();
        r.anchoredPosition = at;
        r.sizeDelta = size;
        return o;
    }
    // Canvas point (origin at the centre, y up) to screen pixels.
    static glm::vec2 screen(glm::vec2 canvasFromCentre) {
        return {640.0f + canvasFromCentre.x * 2.0f / 3.0f, 360.0f - canvasFromCentre.y * 2.0f / 3.0f};
    }
    void frame() {
        input.beforeFrame(rt);
        rt.frame(1.0 / 60.0);
    }

    Runtime rt;
    InputMapper input;
    SceneObject* canvas = nullptr;
    SceneObject* button = nullptr;
    SceneObject* stick = nullptr;
    PointerCounter* counter = nullptr;
    UiJoystick* joystick = nullptr;
    UiScrollView* scroll = nullptr;
    int clicks = 0;
    int listClicks[2] = {0, 0};
};

TEST_F(InputFixture, ClickNeedsPressAndReleaseOnTheSameButton) {
    struct Case {
        glm::vec2 down, up;
        int clicks, reports;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, 1, 1},        // a plain click
        {{20, 20}, {0, 0}, 1, 1},      // on the icon: the button takes it
        {{0, 0}, {600, 0}, 0, 1},      // dragged off before release
        {{900, -500}, {0, 0}, 0, 0},   // pressed on nothing
    };
    for (const auto& c : cases) {
        clicks = counter->downs = counter->ups = 0;
        input.pointerDown(rt, screen(c.down), kScreen);
        input.pointerUp(rt, screen(c.up), kScreen);
        frame();
        EXPECT_EQ(clicks, c.clicks) << c.down.x << " -> " << c.up.x;
        EXPECT_EQ(counter->downs, c.reports);
        EXPECT_EQ(counter->ups, c.reports);
    }
    // Hover and press states for the button's looks.
    input.pointerMove(rt, screen({0, 0}), kScreen);
    EXPECT_EQ(input.hovered(), button);
    input.pointerDown(rt, screen({0, 0}), kScreen);
    EXPECT_EQ(input.pressed(), button);
    input.pointerUp(rt, screen({0, 0}), kScreen);
    EXPECT_EQ(input.pressed(), nullptr);
}

TEST_F(InputFixture, JoystickFollowsTheDragAndReleaseCentresIt) {
    const glm::vec2 centre = screen({-700, -300});  // radius 150 canvas = 100 px
    input.pointerDown(rt, centre + glm::vec2(50, 0), kScreen);
    EXPECT_NEAR(joystick->horizontal, 0.5f, 1e-3f);
    EXPECT_NEAR(joystick->vertical, 0.0f, 1e-3f);
    input.pointerMove(rt, centre + glm::vec2(0, -300), kScreen);  // far above: clamped
    EXPECT_NEAR(joystick->horizontal, 0.0f, 1e-3f);
    EXPECT_NEAR(joystick->vertical, 1.0f, 1e-3f);
    EXPECT_TRUE(input.dragging());
    // Keys do not fight a drag.
    input.key(rt, "left", true);
    frame();
    EXPECT_NEAR(joystick->vertical, 1.0f, 1e-3f);
    // A press on the stick does not also turn the orbit camera.
    EXPECT_FALSE(rt.input().button(0));
    input.pointerUp(rt, centre + glm::vec2(0, -300), kScreen);
    EXPECT_EQ(joystick->horizontal, 0.0f);
    EXPECT_EQ(joystick->vertical, 0.0f);
}

TEST_F(InputFixture, ArrowKeysAndWasdSteerTheJoystickUntilReleased) {
    input.key(rt, "w", true);
    input.key(rt, "right", true);
    frame();
    EXPECT_NEAR(joystick->horizontal, 0.7071f, 1e-3f);
    EXPECT_NEAR(joystick->vertical, 0.7071f, 1e-3f);
    EXPECT_TRUE(rt.input().keyHeld("w"));
    input.key(rt, "w", false);
    input.key(rt, "right", false);
    frame();
    EXPECT_EQ(joystick->horizontal, 0.0f);
    // Once released the keys leave the joystick to others (the script, the autopilot).
    joystick->set(0.3f, -0.2f);
    frame();
    EXPECT_FLOAT_EQ(joystick->horizontal, 0.3f);
}

TEST_F(InputFixture, ScrollViewClipsItsContentAndTakesTheWheel) {
    // The list button inside the viewport clicks, the one scrolled out of it does not.
    for (int i = 0; i < 2; ++i) {
        const glm::vec2 at = screen({700, i ? -900.0f : 100.0f});
        input.pointerDown(rt, at, kScreen);
        input.pointerUp(rt, at, kScreen);
    }
    frame();
    EXPECT_EQ(listClicks[0], 1);
    EXPECT_EQ(listClicks[1], 0);

    // The wheel over the list scrolls it and leaves the camera's wheel axis alone.
    const float before = scroll->verticalNormalizedPosition;
    input.wheel(rt, -3.0f, screen({700, 0}), kScreen);
    EXPECT_LT(scroll->verticalNormalizedPosition, before);
    input.wheel(rt, 2.0f, screen({-300, 300}), kScreen);  // over the scene: the camera zooms
    frame();
    EXPECT_NEAR(rt.input().axis("Mouse ScrollWheel"), 0.2f, 1e-5f);

    // Dragging the content scrolls and is not a click.
    const float start = scroll->verticalNormalizedPosition;
    input.pointerDown(rt, screen({700, 100}), kScreen);
    input.pointerMove(rt, screen({700, 250}), kScreen);
    input.pointerUp(rt, screen({700, 250}), kScreen);
    frame();
    EXPECT_NE(scroll->verticalNormalizedPosition, start);
    EXPECT_EQ(listClicks[0], 1);
}

TEST_F(InputFixture, AListSlidOffTheScreenIsLeftOutWithAllItHolds) {
    auto names = [&] {
        std::set<std::string> out;
        for (const UiItem& item : collectUi(rt, kScreen)) out.insert(item.object->name);
        return out;
    };
    auto& place = rt.findByName("scroll")->getPart<UiRect>()->anchoredPosition;
    for (float x : {700.0f, 2500.0f, 1100.0f}) {
        place.x = x;
        // 1100 leaves a sliver of the viewport on screen, and the list is drawn under it.
        const bool onScreen = x < 2000.0f;
        const auto seen = names();
        EXPECT_TRUE(seen.count("viewport")) << x;
        EXPECT_EQ(seen.count("content") == 1, onScreen) << x;
        EXPECT_EQ(seen.count("shown") == 1, onScreen) << x;
    }
}

TEST_F(InputFixture, CanvasesAreCollectedInTheirOrderWhileTheyAreShown) {
    auto firstNames = [&] {
        std::vector<std::string> out;
        for (const UiItem& item : collectUi(rt, kScreen)) out.push_back(item.object->name);
        return out;
    };
    // A second canvas made later but ordered first.
    SceneObject& front = rt.create("front");
    auto& frontCanvas = front.addPart<UiCanvas>();
    frontCanvas.order = -1;
    front.addPart<UiRect>();
    element("frontItem", &front, {0, 0}, {100, 100});
    ASSERT_FALSE(firstNames().empty());
    EXPECT_EQ(firstNames().front(), "front");

    frontCanvas.enabled = false;
    EXPECT_EQ(firstNames().front(), "canvas");
    frontCanvas.enabled = true;
    front.setActive(false);
    EXPECT_EQ(firstNames().front(), "canvas");
    front.setActive(true);
    EXPECT_EQ(firstNames().front(), "front");

    // Destroyed: gone at once, and gone from the list once the frame has cleaned up.
    rt.destroy(&front);
    EXPECT_EQ(firstNames().front(), "canvas");
    frame();
    const auto after = firstNames();
    EXPECT_EQ(std::count(after.begin(), after.end(), "frontItem"), 0);
    EXPECT_EQ(after.front(), "canvas");
}

TEST_F(InputFixture, MouseAndTouchEventsFeedAxesButtonsAndWheel) {
    auto event = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    SDL_Event down = event(SDL_MOUSEBUTTONDOWN);
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 100;
    down.button.y = 100;
    SDL_Event move = event(SDL_MOUSEMOTION);
    move.motion.x = 130;
    move.motion.y = 80;
    move.motion.xrel = 30;
    move.motion.yrel = -20;
    input.handle(down, rt, kScreen, kScreen);
    input.handle(move, rt, kScreen, kScreen);
    frame();
    EXPECT_NEAR(rt.input().axis("Mouse X"), 3.0f, 1e-5f);
    EXPECT_NEAR(rt.input().axis("Mouse Y"), 2.0f, 1e-5f);
    EXPECT_TRUE(rt.input().button(1));
    EXPECT_FALSE(rt.input().button(0));
    frame();
    EXPECT_EQ(rt.input().axis("Mouse X"), 0.0f);  // motion lasts one frame
    EXPECT_TRUE(rt.input().button(1));            // the button stays held

    // Mouse events SDL makes up from touches are not counted twice.
    SDL_Event fake = move;
    fake.motion.which = SDL_TOUCH_MOUSEID;
    input.handle(fake, rt, kScreen, kScreen);
    frame();
    EXPECT_EQ(rt.input().axis("Mouse X"), 0.0f);

    // Two fingers spread apart over the scene: the wheel, with button 1 held.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e = event(type);
        e.tfinger.fingerId = id;
        e.tfinger.x = x / kScreen.x;
        e.tfinger.y = y / kScreen.y;
        input.handle(e, rt, kScreen, kScreen);
    };
    finger(SDL_FINGERDOWN, 1, 500, 300);
    finger(SDL_FINGERDOWN, 2, 700, 300);
    finger(SDL_FINGERMOTION, 1, 450, 300);
    finger(SDL_FINGERMOTION, 2, 750, 300);
    frame();
    EXPECT_NEAR(rt.input().axis("Mouse ScrollWheel"), 1.0f, 1e-3f);
    EXPECT_TRUE(rt.input().button(1));
    finger(SDL_FINGERUP, 1, 450, 300);
    finger(SDL_FINGERUP, 2, 750, 300);

    // Alt+Enter and F11 ask for full screen.
    SDL_Event key = event(SDL_KEYDOWN);
    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    EXPECT_EQ(input.handle(key, rt, kScreen, kScreen), InputMapper::Command::ToggleFullscreen);
    key.key.keysym.mod = KMOD_NONE;
    EXPECT_EQ(input.handle(key, rt, kScreen, kScreen), InputMapper::Command::None);
    key.key.keysym.sym = SDLK_F11;
    EXPECT_EQ(input.handle(key, rt, kScreen, kScreen), InputMapper::Command::ToggleFullscreen);
}

// A phone: one thumb holds the stick while the other taps a button; each finger is one
// pointer, and a lifted finger leaves nothing hovered.
TEST_F(InputFixture, ASecondFingerTapsAButtonWhileTheFirstHoldsTheStick) {
    auto finger = [&](Uint32 type, SDL_FingerID id, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / kScreen.x;
        e.tfinger.y = p.y / kScreen.y;
        input.handle(e, rt, kScreen, kScreen);
    };
    const glm::vec2 centre = screen({-700, -300});  // radius 100 px
    finger(SDL_FINGERDOWN, 1, centre + glm::vec2(50, 0));
    frame();
    EXPECT_NEAR(joystick->horizontal, 0.5f, 1e-3f);
    finger(SDL_FINGERDOWN, 2, screen({0, 0}));
    frame();
    EXPECT_EQ(counter->downs, 1);
    finger(SDL_FINGERMOTION, 1, centre + glm::vec2(0, -100));  // the stick goes on following the first
    finger(SDL_FINGERUP, 2, screen({0, 0}));
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(counter->ups, 1);
    EXPECT_NEAR(joystick->vertical, 1.0f, 1e-3f);
    // The tap was no camera gesture: no wheel, no second button.
    EXPECT_EQ(rt.input().axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(rt.input().button(1));
    finger(SDL_FINGERUP, 1, centre + glm::vec2(0, -100));
    frame();
    EXPECT_EQ(joystick->horizontal, 0.0f);
    EXPECT_EQ(joystick->vertical, 0.0f);

    // A second finger lifted off the button does not click it.
    finger(SDL_FINGERDOWN, 1, centre);
    finger(SDL_FINGERDOWN, 2, screen({0, 0}));
    finger(SDL_FINGERUP, 2, screen({600, 0}));
    finger(SDL_FINGERUP, 1, centre);
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(counter->ups, 2);

    // A single finger taps the button, and once lifted hovers over nothing.
    finger(SDL_FINGERDOWN, 3, screen({0, 0}));
    EXPECT_EQ(input.hovered(), button);
    finger(SDL_FINGERUP, 3, screen({0, 0}));
    frame();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(input.hovered(), nullptr);
    EXPECT_EQ(input.pressed(), nullptr);
}

TEST(CameraKey, SwitchesCamerasOrClicksTheCameraButton) {
    Runtime rt;
    SceneObject& main = rt.create("main");
    main.addPart<Camera>();
    main.addPart<CameraController>();
    SceneObject& face = rt.create("face");
    face.addPart<Camera>();
    face.addPart<RotateCamFrog>();
    face.hide();
    InputMapper input;
    // The key goes to the game as "c", which the game's controls read before the frame
    // (the session switches, as for a script's `key c`); the driver is asked for nothing.
    SDL_Event c{};
    c.type = SDL_KEYDOWN;
    c.key.keysym.sym = SDLK_c;
    auto press = [&] {
        EXPECT_EQ(input.handle(c, rt, kScreen, kScreen), InputMapper::Command::None);
        EXPECT_TRUE(rt.input().fedDown("c"));
        if (rt.input().fedDown("c")) switchCamera(rt);
        input.key(rt, "c", false);
    };
    press();
    rt.input().latch();
    EXPECT_TRUE(rt.input().keyDown("c"));
    EXPECT_FALSE(main.activeSelf());
    EXPECT_TRUE(face.activeSelf());
    press();
    EXPECT_TRUE(main.activeSelf());
    EXPECT_FALSE(face.activeSelf());

    // Once the scene has a camera button, the key presses it instead.
    int clicks = 0;
    SceneObject& btn = rt.create("cameraBtn");
    btn.addPart<UiRect>();
    btn.addPart<UiButton>().addClickHandler([&] { ++clicks; });
    press();
    rt.ui().dispatch();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(main.activeSelf());
}

TEST(JoystickMapping, OffsetOverRadiusInsideTheUnitCircle) {
    const glm::vec2 centre{200, 500};
    struct Case {
        glm::vec2 point, expected;
    };
    const Case cases[] = {
        {{200, 500}, {0, 0}},
        {{250, 500}, {0.5f, 0}},
        {{200, 400}, {0, 1}},    // up the screen is up on the stick
        {{200, 650}, {0, -1}},   // past the rim: clamped
        {{500, 200}, {0.70711f, 0.70711f}},
        {{130, 570}, {-0.7f, -0.7f}},  // inside the rim: linear, not pushed out
    };
    for (const auto& c : cases) {
        const glm::vec2 v = joystickFromPoint(centre, 100.0f, c.point);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(joystickFromPoint(centre, 0.0f, {300, 300}), glm::vec2(0.0f));
    EXPECT_EQ(joystickFromPoint(centre, std::nanf(""), {300, 300}), glm::vec2(0.0f));
}

TEST(KeyboardStick, ArrowsAndOppositesAndDiagonals) {
    EXPECT_EQ(keyboardStick(false, false, false, false), glm::vec2(0, 0));
    EXPECT_EQ(keyboardStick(true, false, false, false), glm::vec2(0, 1));
    EXPECT_EQ(keyboardStick(true, true, true, false), glm::vec2(-1, 0));
    const glm::vec2 d = keyboardStick(true, false, false, true);
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    EXPECT_GT(d.x, 0.0f);
    EXPECT_GT(d.y, 0.0f);
}

TEST(KeyNames, TheKeysTheGameReads) {
    const std::pair<int, const char*> keys[] = {
        {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_UP, "up"},   {SDLK_DOWN, "down"},
        {SDLK_LEFT, "left"},     {SDLK_RIGHT, "right"}, {SDLK_w, "w"},     {SDLK_a, "a"},
        {SDLK_s, "s"},           {SDLK_d, "d"},         {SDLK_c, "c"},     {SDLK_F11, "f11"},
        {SDLK_RETURN, "return"}, {SDLK_q, ""},          {SDLK_F1, ""},     {SDLK_0, "0"},
        {SDLK_5, "5"},           {SDLK_9, "9"},         {SDLK_KP_0, "0"},  {SDLK_KP_1, "1"},
        {SDLK_KP_9, "9"},
    };
    for (auto [code, name] : keys) EXPECT_EQ(keyName(code), name) << code;
}

TEST(TouchGestures, OneFingerDragsTwoFingersPanAndPinch) {
    TouchGestures t;
    t.down(7, {100, 100});
    t.move(7, {120, 90});
    auto e = t.take();
    EXPECT_NEAR(e.axes.x, 2.0f, 1e-5f);
    EXPECT_NEAR(e.axes.y, 1.0f, 1e-5f);  // up the screen is positive
    EXPECT_TRUE(e.button0);
    EXPECT_FALSE(e.button1);
    EXPECT_EQ(t.take().axes, glm::vec2(0.0f));  // taken once

    // A second finger: moving both apart by 20 px pinches out, no drag.
    t.down(9, {220, 90});
    t.move(7, {110, 90});
    t.move(9, {230, 90});
    e = t.take();
    EXPECT_FALSE(e.button0);
    EXPECT_TRUE(e.button1);
    EXPECT_NEAR(e.wheel, 0.2f, 1e-4f);
    EXPECT_NEAR(e.axes.x, 0.0f, 1e-4f);
    // Both fingers down the screen by 30 px: a pan, no zoom.
    t.move(7, {110, 120});
    t.move(9, {230, 120});
    e = t.take();
    EXPECT_NEAR(e.axes.y, -3.0f, 1e-4f);
    EXPECT_NEAR(e.wheel, 0.0f, 1e-4f);

    // The first finger lifts: the other one is the primary now.
    t.up(7);
    EXPECT_EQ(t.primary(), 9);
    t.move(42, {0, 0});  // an unknown finger changes nothing
    e = t.take();
    EXPECT_TRUE(e.button0);
    EXPECT_EQ(e.axes, glm::vec2(0.0f));
    t.up(9);
    e = t.take();
    EXPECT_FALSE(e.button0 || e.button1);
    EXPECT_EQ(t.primary(), -1);
}

}  // namespace
}  // namespace pw
