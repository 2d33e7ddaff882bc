#include "content/clips.h"
#include "content/scene_build.h"
#include "content/scene_effects.h"
#include "content/scene_names.h"
#include "content/screen_layout.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/visibility.h"
#include "game/dictionary.h"
#include "game/globals.h"
#include "ui/aux_controls.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace pw::scene {

namespace {
const glm::vec4 kInk{0.12f, 0.12f, 0.2f, 1.0f};
const glm::vec4 kButton{0.98f, 0.85f, 0.35f, 1.0f};

// A rectangle pinned to one anchor point of its parent.
SceneObject& element(Runtime& rt, const std::string& name, SceneObject* parent, glm::vec2 anchor, glm::vec2 position,
                     glm::vec2 size, glm::vec2 pivot = glm::vec2(0.5f)) {
    SceneObject& o = rt.create(name, parent);
    auto& r = o.addPart<UiRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.sizeDelta = size;
    r.anchoredPosition = position;
    return o;
}

// A rectangle filling its parent, less an inset on every side.
SceneObject& filling(Runtime& rt, const std::string& name, SceneObject* parent, float inset = 0.0f) {
    SceneObject& o = rt.create(name, parent);
    auto& r = o.addPart<UiRect>();
    r.anchorMin = glm::vec2(0.0f);
    r.anchorMax = glm::vec2(1.0f);
    r.sizeDelta = glm::vec2(-2.0f * inset);
    return o;
}

UiImage& image(SceneObject& o, const std::string& sprite, glm::vec4 colour = glm::vec4(1.0f)) {
    auto& i = o.addPart<UiImage>();
    i.sprite = sprite;
    i.colour = colour;
    return i;
}

template <class Label = UiLabel>
Label& label(SceneObject& o, const std::string& text, float size, glm::vec4 colour = glm::vec4(1.0f)) {
    auto& l = o.addPart<Label>();
    l.text = text;
    l.fontSize = size;
    l.colour = colour;
    return l;
}

UiButton& button(Runtime& rt, const std::string& name, SceneObject* parent, glm::vec2 anchor, glm::vec2 position,
                 glm::vec2 size, const std::string& icon, UiImage** iconImage = nullptr) {
    SceneObject& o = element(rt, name, parent, anchor, position, size);
    image(o, "button", kButton);
    auto& b = o.addPart<UiButton>();
    SceneObject& i = filling(rt, name + " icon", &o, size.y * 0.18f);
    UiImage& picture = image(i, icon, kInk);
    if (iconImage) *iconImage = &picture;
    return b;
}

// A word under a button, outside it, so that it never takes the press.
void buttonCaption(Runtime& rt, SceneObject& buttonObject, const std::string& text) {
    SceneObject& o = element(rt, buttonObject.name + " caption", &buttonObject, {0.5f, 0.0f}, {0.0f, -18.0f},
                             {240.0f, 36.0f});
    label<UiRtlLabel>(o, text, 28.0f).minFontSize = 24.0f;
}

AnimationGraphRef pointsGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->defaultState = "rest";
        g->states.push_back({"rest", 1.0f, true, 1.0f, {}});
        g->states.push_back({"points_anim", 0.8f, false, 1.0f, {}});
        g->states.push_back({"points_anim 0", 0.4f, false, 1.0f, {}});
        g->transitions.push_back({"points_anim 0", "rest", {}, true, 1.0f});
        return g;
    }();
    return graph;
}

AnimationGraphRef sliderGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->bools = {"isScrollIn"};
        g->defaultState = "ScrollOut";
        g->states.push_back({"ScrollOut", 0.5f, true, 1.0f, {}});
        g->states.push_back({"ScrollIn", 0.5f, true, 1.0f, {}});
        using C = AnimationCondition;
        g->transitions.push_back({"ScrollOut", "ScrollIn", {{"isScrollIn", C::Kind::IsTrue}}});
        g->transitions.push_back({"ScrollIn", "ScrollOut", {{"isScrollIn", C::Kind::IsFalse}}});
        return g;
    }();
    return graph;
}

TemplateRef levelButton(const std::string& name, glm::vec4 colour, float fontSize) {
    return makeTemplate(name, [colour, fontSize](SceneObject& root) {
        root.addPart<UiRect>();
        image(root, "button", colour);
        SceneObject& text = root.runtime().create("number", &root);
        auto& r = text.addPart<UiRect>();
        r.anchorMin = glm::vec2(0.0f);
        r.anchorMax = glm::vec2(1.0f);
        r.sizeDelta = glm::vec2(0.0f);
        label<UiStyledLabel>(text, "", fontSize, kInk);
    });
}
}  // namespace

void buildUi(Build& b) {
    Runtime& rt = b.rt;
    Globals& g = b.game;

    SceneObject& canvas = rt.create(names::kCanvas);
    canvas.addPart<UiCanvas>();
    canvas.addPart<UiRect>();
    b.canvas = &canvas;
    SceneObject* c = &canvas;

    // The level list slides up from below the screen. It starts out of view, so that the
    // buttons built into it line up with the top of its content. Where it slides to, and
    // where everything else stands, is the screen layout's (below).
    SceneObject& slider = element(rt, names::kLevelsSlider, c, {0.0f, 0.0f}, {30.0f, -40.0f}, {200.0f, 760.0f},
                                  {0.0f, 1.0f});
    image(slider, "panel", {1.0f, 1.0f, 1.0f, 0.55f});
    slider.addPart<AnimationController>().graph = sliderGraph();
    slider.addPart<ListSlide>();
    SceneObject& scroll = filling(rt, names::kScrollView, &slider, 10.0f);
    auto& view = scroll.addPart<UiScrollView>();
    SceneObject& viewport = filling(rt, names::kViewport, &scroll);
    image(viewport, "blank", {1.0f, 1.0f, 1.0f, 0.0f});
    // No width of its own beyond its size: the list spaces its buttons by that width.
    SceneObject& content = element(rt, names::kScrollContent, &viewport, {0.5f, 1.0f}, {40.0f, 0.0f},
                                   {80.0f, 13400.0f}, {0.5f, 1.0f});
    view.viewport = &viewport;
    view.content = &content;
    g.levelsSlider = &slider;
    g.scrlView = &scroll;

    // Hearts, caption, score.
    g.hearts.clear();
    for (int i = 0; i < 3; ++i) {
        SceneObject& h = element(rt, names::kHeart + std::to_string(i), c, {0.0f, 1.0f},
                                 {70.0f + 90.0f * float(i), -60.0f}, {80.0f, 80.0f});
        image(h, "heart", {0.95f, 0.2f, 0.3f, 1.0f});
        g.hearts.emplace_back(&h);
    }
    SceneObject& caption = element(rt, names::kCaption, c, {0.0f, 1.0f}, {200.0f, -135.0f}, {360.0f, 60.0f});
    auto& captionText = label<UiRtlLabel>(caption, TextCtrl::caption, 34.0f);
    captionText.minFontSize = 24.0f;
    caption.addPart<TextCtrl>().mytxt = &captionText;

    SceneObject& points = element(rt, names::kPoints, c, {1.0f, 1.0f}, {-140.0f, -60.0f}, {240.0f, 100.0f});
    g.points_txt = &label(points, "0", 40.0f);
    points.addPart<AnimationController>().graph = pointsGraph();
    points.addPart<PointsPulse>();

    // The word: prompt, row of found letters and blanks, meaning.
    SceneObject& find = element(rt, names::kFindWord, c, {0.5f, 1.0f}, {0.0f, -40.0f}, {800.0f, 50.0f});
    g.findWordTxt = &label<UiRtlLabel>(find, "اجمع حروف الكلمة", 32.0f);
    // Long words and meanings shrink to fit a narrow screen before they wrap.
    g.findWordTxt->minFontSize = 24.0f;
    SceneObject& row = element(rt, names::kWordRow, c, {0.5f, 1.0f}, {0.0f, -115.0f}, {1200.0f, 100.0f});
    g.word_txt = &label(row, "", 72.0f);
    g.word_txt->minFontSize = 28.0f;
    SceneObject& meaning = element(rt, names::kMeaning, c, {0.5f, 1.0f}, {0.0f, -215.0f}, {1100.0f, 100.0f});
    g.meaningText = &label<UiRtlLabel>(meaning, "", 64.0f);
    g.meaningText->minFontSize = 28.0f;

    // The English word lies inside its panel: hiding the panel hides the word.
    SceneObject& panel = element(rt, names::kWordPanel, c, {0.5f, 0.5f}, {0.0f, 120.0f}, {1000.0f, 240.0f});
    image(panel, "panel", {1.0f, 1.0f, 1.0f, 0.9f});
    SceneObject& word = filling(rt, names::kWord, &panel, 10.0f);
    g.chosenWord_txt = &label(word, "", 100.0f, kInk);
    g.chosenWord_txt->minFontSize = 28.0f;
    panel.hide();
    g.chosenWord_bg = &panel;

    // Joystick, shown once a word is chosen.
    SceneObject& stick = element(rt, names::kJoystick, c, {0.0f, 0.0f}, {400.0f, 230.0f}, {320.0f, 320.0f});
    image(stick, "joystick-base", {1.0f, 1.0f, 1.0f, 0.6f});
    b.joystick = &stick.addPart<UiJoystick>();
    SceneObject& knob = element(rt, names::kJoystickKnob, &stick, {0.5f, 0.5f}, {0.0f, 0.0f}, {130.0f, 130.0f});
    image(knob, "joystick-knob");
    stick.hide();
    g.joyStick = &stick;

    // Buttons of the word game.
    auto& start = button(rt, names::kStartButton, c, {0.5f, 0.0f}, {0.0f, 170.0f}, {300.0f, 130.0f}, "icon-start");
    buttonCaption(rt, start.object(), "ابدأ");
    g.startingButton = &start;
    auto& hint = button(rt, names::kHintButton, c, {1.0f, 0.0f}, {-130.0f, 420.0f}, {150.0f, 150.0f}, "icon-hint");
    buttonCaption(rt, hint.object(), "أظهر الكلمة");
    g.showWordBtn = &hint;
    auto& listen = button(rt, names::kPlayButton, c, {1.0f, 0.0f}, {-130.0f, 220.0f}, {150.0f, 150.0f}, "icon-play");
    buttonCaption(rt, listen.object(), "استمع");
    g.playBtn = &listen;

    // Camera switch, mute, pause; word steps; the press button.
    UiImage *camIcon = nullptr, *soundIcon = nullptr, *pauseIcon = nullptr;
    auto& camBtn = button(rt, names::kCameraButton, c, {1.0f, 1.0f}, {-330.0f, -60.0f}, {100.0f, 100.0f},
                          ControlIcons::followOn, &camIcon);
    auto& soundBtn = button(rt, names::kSoundButton, c, {1.0f, 1.0f}, {-450.0f, -60.0f}, {100.0f, 100.0f},
                            ControlIcons::sounding, &soundIcon);
    auto& pauseBtn = button(rt, names::kPauseButton, c, {1.0f, 1.0f}, {-570.0f, -60.0f}, {100.0f, 100.0f},
                            ControlIcons::running, &pauseIcon);
    auto& upBtn = button(rt, names::kUpButton, c, {1.0f, 0.5f}, {-70.0f, 200.0f}, {90.0f, 90.0f}, "icon-up");
    auto& downBtn = button(rt, names::kDownButton, c, {1.0f, 0.5f}, {-70.0f, 90.0f}, {90.0f, 90.0f}, "icon-down");
    auto& jumpBtn = button(rt, names::kJumpButton, c, {1.0f, 0.0f}, {-320.0f, 130.0f}, {120.0f, 120.0f}, "icon-jump");
    jumpBtn.object().addPart<JoyButton>();

    // The test ball: it follows the first joystick shown when it starts, so it gets a small
    // stick of its own (the girl's is hidden until a word is chosen), and rises while the
    // press button is held.
    SceneObject& ballStick = element(rt, "ballStick", c, {1.0f, 0.0f}, {-520.0f, 130.0f}, {170.0f, 170.0f});
    image(ballStick, "joystick-base", {1.0f, 0.85f, 0.6f, 0.6f});
    ballStick.addPart<UiJoystick>();
    SceneObject& ballKnob = element(rt, "ballStick-knob", &ballStick, {0.5f, 0.5f}, {0.0f, 0.0f}, {70.0f, 70.0f});
    image(ballKnob, "joystick-knob");
    SceneObject& ball = rt.create("testBall");
    ball.setPosition({7.0f, 0.0f, 22.0f});
    ball.localScale = glm::vec3(0.6f);
    auto& ballLook = ball.addPart<Renderer>();
    ballLook.mesh = "sphere";
    ballLook.colour = {1.0f, 0.55f, 0.15f, 1.0f};
    ball.addPart<RigidBody>();
    ball.addPart<MyObject>();

    SceneObject& controls = rt.create(names::kControls, c);
    auto& uc = controls.addPart<UIController>();
    uc.mainCamera = b.mainCamera;
    uc.faceCamera = b.faceCamera;
    uc.camBtn = &camBtn;
    uc.soundBtn = &soundBtn;
    uc.pauseBtn = &pauseBtn;
    auto& icons = controls.addPart<ControlIcons>();
    icons.pauseIcon = pauseIcon;
    icons.soundIcon = soundIcon;
    icons.cameraIcon = camIcon;
    icons.faceCamera = b.faceCamera;
    SceneObject& steps = rt.create(names::kWordStep, c);
    auto& init = steps.addPart<Initializer>();
    init.upBtn = &upBtn;
    init.dnBtn = &downBtn;

    // The all-words-won panel.
    SceneObject& winAll = element(rt, names::kWinAllPanel, c, {0.5f, 0.5f}, {0.0f, 0.0f}, {1100.0f, 560.0f});
    image(winAll, "panel");
    SceneObject& title = element(rt, "winAllTitle", &winAll, {0.5f, 1.0f}, {0.0f, -110.0f}, {1000.0f, 120.0f});
    label<UiRtlLabel>(title, "أحسنت! لقد فزت بكل الكلمات", 64.0f, kInk).minFontSize = 28.0f;
    SceneObject& final = element(rt, names::kFinalScores, &winAll, {0.5f, 0.5f}, {0.0f, -60.0f}, {800.0f, 200.0f});
    g.finalScoresTxt = &label<UiStyledLabel>(final, "", 110.0f, kInk);
    g.finalScoresTxt->minFontSize = 28.0f;
    winAll.hide();
    g.winAllPannel = &winAll;

    // The red frame, last so that it draws over everything; the pointer goes through it.
    SceneObject& frame = filling(rt, names::kRedFrame, c);
    image(frame, "frame", {1.0f, 0.0f, 0.0f, 1.0f}).letsPointerThrough = true;
    frame.hide();
    g.redFrame = &frame;

    // The menu: the level list and the word sounds.
    SceneObject& menu = rt.create(names::kMenu);
    auto& mgr = menu.addPart<pw::UIManager>();
    menu.addPart<AudioSource>();
    mgr.stageText = &captionText;
    mgr.playBtn = &listen;
    mgr.scrollContent = &content;
    mgr.levelSub = levelButton(names::kLevelSub, {0.6f, 0.85f, 1.0f, 1.0f}, 44.0f);
    mgr.levelMain = levelButton(names::kLevelMain, {1.0f, 0.7f, 0.3f, 1.0f}, 50.0f);
    const std::vector<std::string> words = dictionaryWords();
    mgr.sndClips.clear();
    for (size_t n = 0; n < words.size(); ++n) mgr.sndClips.push_back(clipProvider().word(int(n), words[n]));
    g.UIManager = &menu;

    // The list can be called back mid-level to choose another word.
    SceneObject& toggle = element(rt, names::kLevelsButton, c, {0.0f, 1.0f}, {400.0f, -60.0f}, {160.0f, 80.0f});
    image(toggle, "button", kButton);
    SceneObject& toggleText = filling(rt, names::kLevelsButton + std::string(" text"), &toggle, 6.0f);
    label<UiRtlLabel>(toggleText, "المراحل", 34.0f, kInk).minFontSize = 24.0f;
    toggle.addPart<UiButton>().addClickHandler([m = Ref<pw::UIManager>(&mgr)] {
        if (m) m->scrollMoving();
    });

    // Every place above for the canvas's shape now, and again whenever the screen changes.
    canvas.addPart<ScreenLayout>().apply();
}

}  // namespace pw::scene
