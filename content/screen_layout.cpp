#include "content/screen_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/scene_effects.h"
#include "content/scene_names.h"
#include "engine/ui.h"

namespace pw::scene {

namespace {

// One element's place: anchor point in its parent, its pivot's offset from it, its size.
struct Place {
    std::string name;
    glm::vec2 anchor;
    glm::vec2 position;
    glm::vec2 size;
};

// The level list's panel: pinned by its top-left corner to the canvas's bottom left, so that
// slid out its top is just under the screen whatever the height (the list's buttons are laid
// out from that top when it is built).
struct ListPlace {
    glm::vec2 in;  // its top-left corner slid in
    glm::vec2 size;
};
constexpr glm::vec2 kListOut{30.0f, -40.0f};

struct Layout {
    std::vector<Place> places;
    ListPlace list;
    float captionWidth = 240.0f;  // the words under the start, hint and play buttons
};

void hearts(Layout& l, float y) {
    for (int i = 0; i < 3; ++i)
        l.places.push_back({names::kHeart + std::to_string(i), {0, 1}, {70.0f + 90.0f * float(i), y}, {80, 80}});
}

// A desktop window: the canvas is at least the 1920 x 1080 design.
Layout wide(glm::vec2 c) {
    Layout l;
    l.places = {
        {names::kCaption, {0, 1}, {200, -135}, {360, 60}},
        {names::kPoints, {1, 1}, {-140, -60}, {240, 100}},
        // The prompt between the top buttons, the word and its meaning under them.
        {names::kFindWord, {0.5f, 1}, {0, -40}, {660, 50}},
        {names::kWordRow, {0.5f, 1}, {0, -165}, {1100, 100}},
        {names::kMeaning, {0.5f, 1}, {0, -265}, {1100, 100}},
        {names::kWordPanel, {0.5f, 0.5f}, {0, 100}, {1000, 240}},
        {names::kJoystick, {0, 0}, {400, 230}, {320, 320}},
        {names::kStartButton, {0.5f, 0}, {0, 170}, {300, 130}},
        {names::kHintButton, {1, 0}, {-130, 420}, {150, 150}},
        {names::kPlayButton, {1, 0}, {-130, 220}, {150, 150}},
        {names::kCameraButton, {1, 1}, {-330, -60}, {100, 100}},
        {names::kSoundButton, {1, 1}, {-450, -60}, {100, 100}},
        {names::kPauseButton, {1, 1}, {-570, -60}, {100, 100}},
        {names::kUpButton, {1, 0.5f}, {-70, 200}, {90, 90}},
        {names::kDownButton, {1, 0.5f}, {-70, 90}, {90, 90}},
        {names::kJumpButton, {1, 0}, {-320, 130}, {120, 120}},
        {"ballStick", {1, 0}, {-520, 130}, {170, 170}},
        {names::kLevelsButton, {0, 1}, {400, -60}, {160, 80}},
        // Clear of the stick, which may still be shown.
        {names::kWinAllPanel, {0.5f, 0.5f}, {0, 100}, {1000, 480}},
        {"winAllTitle", {0.5f, 1}, {0, -100}, {940, 120}},
        {names::kFinalScores, {0.5f, 0.5f}, {0, -60}, {800, 200}},
    };
    hearts(l, -60);
    l.list = {{30.0f, c.y - 230.0f}, {200.0f, c.y - 320.0f}};
    return l;
}

// A landscape phone: the canvas is shorter (or narrower) than the design. Controls keep
// a finger's size, so the right-hand column packs tighter and the word-step buttons move
// in beside it; the word panel and the all-won panel sit between the top rows and the stick.
Layout tightWide(glm::vec2 c) {
    Layout l;
    const float panelWidth = std::min(1000.0f, c.x - 1000.0f);
    // Under the caption's row, over the start button.
    const float winAllHeight = std::min(400.0f, c.y - 430.0f);
    l.places = {
        {names::kCaption, {0, 1}, {200, -140}, {360, 60}},
        {names::kPoints, {1, 1}, {-140, -60}, {240, 100}},
        {names::kFindWord, {0.5f, 1}, {0, -40}, {std::min(560.0f, c.x - 1270.0f), 50}},
        {names::kWordRow, {0.5f, 1}, {0, -165}, {std::min(1100.0f, c.x - 800.0f), 100}},
        {names::kMeaning, {0.5f, 1}, {0, -265}, {std::min(1100.0f, c.x - 440.0f), 100}},
        // Between the meaning and the start button, clear of the stick at the side.
        {names::kWordPanel, {0.5f, 1}, {0, -425}, {panelWidth, 200}},
        {names::kJoystick, {0, 0}, {370, 170}, {240, 240}},
        {names::kStartButton, {0.5f, 0}, {0, 170}, {300, 130}},
        {names::kHintButton, {1, 0}, {-130, 375}, {130, 130}},
        {names::kPlayButton, {1, 0}, {-130, 195}, {130, 130}},
        {names::kCameraButton, {1, 1}, {-330, -60}, {100, 100}},
        {names::kSoundButton, {1, 1}, {-450, -60}, {100, 100}},
        {names::kPauseButton, {1, 1}, {-570, -60}, {100, 100}},
        {names::kUpButton, {1, 0}, {-320, 358}, {96, 96}},
        {names::kDownButton, {1, 0}, {-320, 250}, {96, 96}},
        {names::kJumpButton, {1, 0}, {-320, 130}, {120, 120}},
        {"ballStick", {1, 0}, {-520, 130}, {170, 170}},
        {names::kLevelsButton, {0, 1}, {400, -60}, {170, 96}},
        {names::kWinAllPanel, {0.5f, 1}, {0, -180.0f - winAllHeight * 0.5f}, {panelWidth, winAllHeight}},
        {"winAllTitle", {0.5f, 1}, {0, -90}, {panelWidth - 40.0f, 120}},
        {names::kFinalScores, {0.5f, 0.5f}, {0, -60}, {std::min(800.0f, panelWidth - 40.0f), 160}},
    };
    hearts(l, -60);
    l.list = {{30.0f, c.y - 180.0f}, {200.0f, c.y - 210.0f}};
    l.captionWidth = 200.0f;
    return l;
}

// A short landscape phone (about 360 px tall, the canvas at its least of half a pixel a unit):
// no room beside the top buttons for the prompt, so it opens a column down the middle (the
// prompt, the word, its meaning, the word panel) over the start button, which stands in the
// gap between the stick and the buttons on the right.
Layout compactWide(glm::vec2 c) {
    // The tight layout's top rows, list and panels' insides; below them, its own places.
    Layout l = tightWide(c);
    const auto move = [&l](const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
        for (Place& p : l.places)
            if (p.name == name) p = {name, anchor, position, size};
    };
    const float panelWidth = std::min(1000.0f, c.x - 1000.0f);
    const float ballX = c.x - 480.0f;                      // the ball's stick, its centre
    const float startX = (290.0f + ballX - 85.0f) * 0.5f;  // between the stick and the ball's stick
    // From under the caption's row down to the start button.
    const float winAllHeight = std::min(400.0f, c.y - 365.0f);
    move(names::kFindWord, {0.5f, 1}, {0, -135}, {c.x - 780.0f, 50});
    move(names::kWordRow, {0.5f, 1}, {0, -210}, {std::min(1100.0f, c.x - 800.0f), 100});
    move(names::kMeaning, {0.5f, 1}, {0, -310}, {std::min(1100.0f, c.x - 440.0f), 100});
    // Between the meaning and the start button.
    move(names::kWordPanel, {0.5f, 1}, {0, -447.5f}, {panelWidth, 175});
    move(names::kJoystick, {0, 0}, {170, 150}, {240, 240});
    move(names::kStartButton, {0, 0}, {startX, 120}, {300, 130});
    move(names::kHintButton, {1, 0}, {-110, 290}, {130, 130});
    move(names::kPlayButton, {1, 0}, {-110, 110}, {130, 130});
    move(names::kUpButton, {1, 0}, {-290, 300}, {96, 96});
    move(names::kDownButton, {1, 0}, {-290, 195}, {96, 96});
    move(names::kJumpButton, {1, 0}, {-290, 85}, {120, 120});
    move("ballStick", {0, 0}, {ballX, 100}, {170, 170});
    move(names::kWinAllPanel, {0.5f, 1}, {0, -180.0f - winAllHeight * 0.5f}, {panelWidth, winAllHeight});
    return l;
}

// A portrait screen: the word and its meaning run across the top, the controls gather at
// the bottom, the stick under the left thumb and the buttons under the right.
Layout portrait(glm::vec2 c) {
    Layout l;
    const float across = c.x - 40.0f;
    l.places = {
        {names::kLevelsButton, {0, 1}, {115, -165}, {170, 96}},
        {names::kCaption, {0.5f, 1}, {0, -165}, {std::min(360.0f, c.x - 460.0f), 60}},
        {names::kPoints, {1, 1}, {-120, -165}, {200, 96}},
        {names::kCameraButton, {1, 1}, {-60, -60}, {100, 100}},
        {names::kSoundButton, {1, 1}, {-170, -60}, {100, 100}},
        {names::kPauseButton, {1, 1}, {-280, -60}, {100, 100}},
        // Right of the level list, which slides in beside it.
        {names::kFindWord, {0, 1}, {(250.0f + c.x - 20.0f) * 0.5f, -255}, {c.x - 270.0f, 50}},
        {names::kWordRow, {0.5f, 1}, {0, -335}, {std::min(1100.0f, across), 100}},
        {names::kMeaning, {0.5f, 1}, {0, -440}, {std::min(1100.0f, across), 100}},
        {names::kWordPanel, {0.5f, 1}, {0, -600}, {std::min(1000.0f, across), 200}},
        {names::kJoystick, {0, 0}, {190, 200}, {300, 300}},
        {names::kStartButton, {0.5f, 0}, {0, 465}, {300, 130}},
        {names::kPlayButton, {1, 0}, {-85, 110}, {130, 130}},
        {names::kHintButton, {1, 0}, {-245, 110}, {130, 130}},
        {names::kJumpButton, {1, 0}, {-85, 280}, {110, 110}},
        {"ballStick", {1, 0}, {-245, 280}, {150, 150}},
        {names::kDownButton, {1, 0}, {-85, 400}, {96, 96}},
        {names::kUpButton, {1, 0}, {-85, 510}, {96, 96}},
        {names::kWinAllPanel, {0.5f, 1}, {0, -500}, {std::min(1100.0f, across), 420}},
        {"winAllTitle", {0.5f, 1}, {0, -90}, {std::min(1000.0f, across - 40.0f), 120}},
        {names::kFinalScores, {0.5f, 0.5f}, {0, -60}, {std::min(800.0f, across - 40.0f), 200}},
    };
    hearts(l, -60);
    // Above the start button, below the second row.
    l.list = {{30.0f, c.y - 230.0f}, {200.0f, c.y - 230.0f - 550.0f}};
    l.captionWidth = 150.0f;
    return l;
}

SceneObject* findUnder(SceneObject& root, const std::string& name) {
    for (SceneObject* c : root.children()) {
        if (!c || !c->alive()) continue;
        if (c->name == name) return c;
        if (SceneObject* found = findUnder(*c, name)) return found;
    }
    return nullptr;
}

}  // namespace

ScreenForm screenForm(glm::vec2 c) {
    if (c.x < c.y) return ScreenForm::Portrait;
    if (c.y < 780.0f) return ScreenForm::CompactWide;
    return c.x < 1920.0f || c.y < 1080.0f ? ScreenForm::TightWide : ScreenForm::Wide;
}

void layOutUi(SceneObject& canvas, glm::vec2 c) {
    if (!(c.x > 0.0f && c.y > 0.0f)) return;
    const ScreenForm form = screenForm(c);
    const Layout l = form == ScreenForm::Portrait      ? portrait(c)
                     : form == ScreenForm::CompactWide ? compactWide(c)
                     : form == ScreenForm::TightWide   ? tightWide(c)
                                                       : wide(c);
    for (const Place& p : l.places) {
        SceneObject* o = findUnder(canvas, p.name);
        UiRect* r = o ? o->getPart<UiRect>() : nullptr;
        if (!r) continue;
        r->anchorMin = r->anchorMax = p.anchor;
        r->anchoredPosition = p.position;
        // A window squashed to a sliver leaves some widths nothing: empty, never turned inside out.
        r->sizeDelta = glm::max(p.size, glm::vec2(0.0f));
    }
    for (const char* b : {names::kStartButton, names::kHintButton, names::kPlayButton}) {
        SceneObject* o = findUnder(canvas, std::string(b) + " caption");
        if (UiRect* r = o ? o->getPart<UiRect>() : nullptr) r->sizeDelta.x = l.captionWidth;
    }
    if (SceneObject* slider = findUnder(canvas, names::kLevelsSlider)) {
        if (auto* r = slider->getPart<UiRect>()) {
            r->anchorMin = r->anchorMax = glm::vec2(0.0f);
            r->pivot = {0.0f, 1.0f};
            r->sizeDelta = glm::max(l.list.size, glm::vec2(0.0f));
        }
        if (auto* slide = slider->getPart<ListSlide>()) {
            slide->inPosition = l.list.in;
            slide->outPosition = kListOut;
        }
    }
}

void ScreenLayout::apply() {
    auto* canvas = object().getPart<UiCanvas>();
    if (!canvas) return;
    laidOut_ = canvas->size();
    layOutUi(object(), laidOut_);
}

void ScreenLayout::lateFrameTick() {
    auto* canvas = object().getPart<UiCanvas>();
    if (canvas && canvas->size() != laidOut_) apply();
}

}  // namespace pw::scene
