// The interface on screens of every shape: phones held either way, tablets, desktop windows.
// In each state of a game every control is large enough for a finger, every text readable,
// everything on screen and nothing under another control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/play_scene.h"
#include "content/scene_names.h"
#include "content/screen_layout.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/animation.h"
#include "game/globals.h"
#include "game/letter_controller.h"
#include "ui/ui_manager.h"

namespace pw {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kMinTouch = 44.0f;  // logical pixels, the short side of a control
constexpr float kMinText = 12.0f;   // logical pixels

struct Screen {
    const char* name;
    glm::vec2 logical;
    float ratio;
};
const Screen kScreens[] = {
    {"phone portrait", {412, 915}, 2.625f}, {"phone landscape", {915, 412}, 2.625f},
    {"desktop 1280", {1280, 720}, 1.0f},    {"desktop 1920", {1920, 1080}, 1.0f},
    {"small phone", {360, 640}, 3.0f},      {"tablet portrait", {768, 1024}, 2.0f},
    {"small phone landscape", {640, 360}, 3.0f}, {"wide small phone", {780, 360}, 3.0f},
    // Further shapes: a longer phone either way, a tablet on its side, a window stood up,
    // an ultra-wide one and a square one.
    {"long phone landscape", {844, 390}, 3.0f}, {"long phone portrait", {390, 844}, 3.0f},
    {"tablet landscape", {1024, 768}, 2.0f},    {"upright window", {720, 1280}, 1.0f},
    {"ultra-wide window", {2560, 1080}, 1.0f},  {"square window", {800, 800}, 1.0f},
};

std::string describe(const UiRectArea& a) {
    std::ostringstream s;
    s << "(" << a.x << ", " << a.y << ", " << a.width << " x " << a.height << ")";
    return s.str();
}

bool overlap(const UiRectArea& a, const UiRectArea& b) {
    const float e = 0.01f;  // touching edges do not count
    return a.x + a.width > b.x + e && b.x + b.width > a.x + e && a.y + a.height > b.y + e && b.y + b.height > a.y + e;
}

UiRectArea unite(const UiRectArea& a, const UiRectArea& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool under(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

class ScreenLayoutTest : public ::testing::Test {
protected:
    // A fresh game; as the window does, the scene starts before the window tells its size.
    void start(const Screen& s) {
        owned = std::make_unique<Runtime>();
        rt = owned.get();
        rt->setSettings(std::make_unique<MemorySettings>());
        loadPlayScene(*rt);
        frames(1);
        rt->ui().setScreen({s.logical, s.ratio});
        seconds(1.0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }
    void seconds(double s) { frames(int(std::ceil(s / kFrame))); }
    Globals& game() { return *Globals::instance; }
    UiCanvas& canvas() { return *rt->findByName(names::kCanvas)->getPart<UiCanvas>(); }
    void click(UiButton* b) {
        ASSERT_TRUE(b);
        rt->ui().queueClick(b);
        frames(1);
    }
    void click(const char* name) {
        SceneObject* o = rt->findByName(name);
        ASSERT_TRUE(o) << name;
        click(o->getPart<UiButton>());
    }
    void chooseLevel(int n) {
        auto* menu = game().UIManager->getPart<pw::UIManager>();
        ASSERT_GE(menu->levelBtns.size(), size_t(n));
        click(menu->levelBtns[size_t(n - 1)]->getPart<UiButton>());
        seconds(1.0);
    }

    // Every rule on what is shown now; `where` names the screen and the state.
    void checkRules(const std::string& where, bool listOverlay = false) {
        SCOPED_TRACE(where);
        const UiCanvas& cv = canvas();
        const float ppu = cv.pixelsPerUnit();
        const glm::vec2 size = cv.size();
        ASSERT_GT(ppu, 0.0f);
        // The canvas, and so the picture under it, covers the whole screen: no bars.
        const glm::vec2 screen = rt->ui().screen().logical;
        EXPECT_NEAR(size.x * ppu, screen.x, 0.01f);
        EXPECT_NEAR(size.y * ppu, screen.y, 0.01f);

        SceneObject* slider = game().levelsSlider.get();
        ASSERT_TRUE(slider);
        const UiRectArea sliderArea = slider->getPart<UiRect>()->worldArea();
        const bool listIn = sliderArea.y + sliderArea.height > 0.0f;
        SceneObject* frame = game().redFrame.get();

        struct Thing {
            SceneObject* object;
            UiRectArea area;
            bool control;
        };
        std::vector<Thing> things;
        for (const UiCanvasDraw& layer : rt->ui().drawOrder()) {
            for (const UiDrawItem& item : layer.items) {
                SceneObject* o = item.object;
                if (o == &layer.canvas->object() || under(o, frame)) continue;
                const UiRectArea a = item.rect->worldArea();
                const bool inList = under(o, slider) && o != slider;
                // Rows scrolled out of the list's view are not seen.
                if (item.clipped && !overlap(a, item.clip)) continue;
                if (!listIn && under(o, slider)) {
                    EXPECT_LE(a.y + a.height, 0.5f) << o->name << " should be out of sight " << describe(a);
                    continue;
                }
                const bool control = o->getPart<UiButton>() || o->getPart<UiJoystick>();
                const auto* label = o->getPart<UiLabel>();
                const auto* img = o->getPart<UiImage>();
                const bool seen = (label && !label->text.empty()) || (img && img->colour.a > 0.0f) || control;
                if (!seen) continue;
                if (!item.clipped) {
                    EXPECT_TRUE(a.x >= -0.5f && a.y >= -0.5f && a.x + a.width <= size.x + 0.5f &&
                                a.y + a.height <= size.y + 0.5f)
                        << o->name << " off the " << size.x << " x " << size.y << " canvas " << describe(a);
                }
                if (control) {
                    const float shortSide = std::min(a.width, a.height) * ppu;
                    EXPECT_GE(shortSide, kMinTouch - 0.01f) << o->name << " is " << shortSide << " px";
                }
                if (label && !label->text.empty()) {
                    EXPECT_GE(label->fontSize * ppu, kMinText) << o->name << " text " << label->text;
                    if (label->minFontSize > 0.0f) {
                        EXPECT_GE(label->minFontSize * ppu, kMinText) << o->name << " shrunk text";
                    }
                }
                if (!inList) things.push_back({o, a, control});
            }
        }
        ASSERT_FALSE(things.empty());

        // A control with its caption is one piece; the shown list is one control.
        auto pieceOf = [&](SceneObject* o) -> SceneObject* {
            if (listIn && under(o, slider)) return slider;
            for (SceneObject* a = o; a; a = a->parent())
                if (a->getPart<UiButton>() || a->getPart<UiJoystick>()) return a;
            return nullptr;
        };
        struct Piece {
            SceneObject* object;
            UiRectArea area;
            bool control;
        };
        std::vector<Piece> pieces;
        for (const Thing& t : things) {
            SceneObject* owner = pieceOf(t.object);
            SceneObject* key = owner ? owner : t.object;
            auto it = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.object == key; });
            if (it == pieces.end()) pieces.push_back({key, t.area, owner != nullptr});
            else it->area = unite(it->area, t.area);
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                const Piece& a = pieces[i];
                const Piece& b = pieces[j];
                if (!a.control && !b.control) {
                    // Texts and panels: one inside the other is a panel's own text.
                    if (under(a.object, b.object) || under(b.object, a.object)) continue;
                }
                // The list called back over a word in play covers what it covers, as a menu.
                if (listOverlay && (a.object == slider || b.object == slider) && !(a.control && b.control)) continue;
                EXPECT_FALSE(overlap(a.area, b.area))
                    << a.object->name << " " << describe(a.area) << " overlaps " << b.object->name << " "
                    << describe(b.area);
            }
        }
    }

    std::unique_ptr<Runtime> owned;
    Runtime* rt = nullptr;
};

// Every screen of the table through a game: the list, a level chosen, its preview, play,
// the list called back, game over, and the all-won panel.
TEST_F(ScreenLayoutTest, EveryScreenAndStateKeepsTheRules) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        start(s);
        ASSERT_TRUE(Globals::instance);
        checkRules("level list");
        chooseLevel(1);
        checkRules("level chosen");
        click(names::kStartButton);
        seconds(2.0);
        ASSERT_TRUE(game().chosenWord_bg->activeSelf());
        checkRules("preview");
        seconds(6.0);
        ASSERT_FALSE(game().chosenWord_bg->activeSelf());
        ASSERT_TRUE(game().joyStick->activeSelf());
        checkRules("play");
        click(names::kHintButton);
        seconds(0.5);
        checkRules("hint");
        click(names::kLevelsButton);
        click(names::kLevelsButton);  // the first press may only match the list's own state
        seconds(1.0);
        checkRules("list called back in play", true);
        chooseLevel(1);  // the list slides away again

        // Game over: four wrong letters while she runs.
        for (int i = 0; i < 4; ++i) {
            game().theGirl->getPart<AnimationController>()->setBool("isRunning", true);
            SceneObject& wrong = rt->create("q loose");
            wrong.addPart<LetterController>();
            game().chosenLetter("q", wrong);
            seconds(0.3);
        }
        ASSERT_EQ(game().chosenWord_txt->text, "Game Over !!!");
        checkRules("game over");
        seconds(4.0);  // the scene loads again

        // All won: the closing entry chosen with the stick and the buttons still shown.
        ASSERT_TRUE(Globals::instance);
        rt->settings().writeInt("curWordOrder", 100);
        game().joyStick->show();
        game().showWordBtn->object().show();
        game().playBtn->object().show();
        game().startingButton->object().show();
        click(names::kStartButton);
        seconds(1.0);
        ASSERT_TRUE(game().winAllPannel->activeSelf());
        checkRules("all won");
    }
}

// The list is reachable and scrolls to its last level on a phone held either way.
TEST_F(ScreenLayoutTest, LevelListScrollsToItsEndsOnPhones) {
    for (const Screen& s : {kScreens[0], kScreens[1], kScreens[4]}) {
        SCOPED_TRACE(s.name);
        start(s);
        auto* menu = game().UIManager->getPart<pw::UIManager>();
        auto* view = game().scrlView->getPart<UiScrollView>();
        ASSERT_TRUE(menu && view && view->viewport);
        const UiRectArea port = view->viewport->getPart<UiRect>()->worldArea();
        auto fullyShown = [&](int level) {
            const UiRectArea a = menu->levelBtns[size_t(level - 1)]->getPart<UiRect>()->worldArea();
            return a.x >= port.x && a.y >= port.y && a.x + a.width <= port.x + port.width &&
                   a.y + a.height <= port.y + port.height;
        };
        EXPECT_TRUE(fullyShown(1));
        EXPECT_TRUE(fullyShown(3)) << "at least three levels in view";
        EXPECT_FALSE(fullyShown(100));
        // A finger's drag moves the content the same way as the wheel does: step by step
        // it brings the last level into view.
        bool reached = false;
        for (int i = 0; i < 400 && !reached && view->verticalNormalizedPosition > 0.0f; ++i) {
            view->scrollBy(60.0f);
            frames(1);
            reached = fullyShown(100);
        }
        EXPECT_TRUE(reached);
        EXPECT_FALSE(fullyShown(1));
    }
}

// Turned mid-game, the phone's interface lays itself out again: the same places as a game
// started that way, and still every rule.
TEST_F(ScreenLayoutTest, TurningThePhoneLaysTheInterfaceOutAgain) {
    start(kScreens[1]);
    chooseLevel(1);
    click(names::kStartButton);
    seconds(8.0);
    rt->ui().setScreen({kScreens[0].logical, kScreens[0].ratio});
    frames(2);
    checkRules("turned to portrait in play");
    EXPECT_EQ(scene::screenForm(canvas().size()), scene::ScreenForm::Portrait);
    const UiRectArea stick = game().joyStick->getPart<UiRect>()->worldArea();
    const UiRectArea start = game().startingButton->object().getPart<UiRect>()->worldArea();
    rt->ui().setScreen({kScreens[1].logical, kScreens[1].ratio});
    frames(2);
    checkRules("and back");
    rt->ui().setScreen({kScreens[0].logical, kScreens[0].ratio});
    frames(2);
    const UiRectArea again = game().joyStick->getPart<UiRect>()->worldArea();
    EXPECT_NEAR(again.x, stick.x, 0.01f);
    EXPECT_NEAR(again.y, stick.y, 0.01f);
    EXPECT_NEAR(game().startingButton->object().getPart<UiRect>()->worldArea().y, start.y, 0.01f);

    // Windows squashed to a sliver, then back: no placed element is turned inside out on the
    // way (what fills a parent less an inset is simply not drawn when the parent is smaller).
    for (glm::vec2 sliver : {glm::vec2(1, 1), glm::vec2(16, 8192), glm::vec2(8192, 16), glm::vec2(412, 915)}) {
        rt->ui().setScreen({sliver, 1.0f});
        frames(2);
        for (const auto& o : rt->objects())
            if (auto* r = o && o->alive() ? o->getPart<UiRect>() : nullptr; r && r->anchorMin == r->anchorMax) {
                const UiRectArea a = r->rect();
                EXPECT_TRUE(a.width >= 0.0f && a.height >= 0.0f && std::isfinite(a.x) && std::isfinite(a.y))
                    << o->name << " on " << sliver.x << "x" << sliver.y;
            }
    }
    checkRules("back on the phone");
}

}  // namespace
}  // namespace pw
