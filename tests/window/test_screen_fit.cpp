// The interface on a phone as the platform sees it: drawn at the device's pixels with no bars,
// a finger reaches every control where it is drawn, and the longest words and meanings shrink
// to fit a narrow screen without dropping under a readable size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/play_scene.h"
#include "content/scene_names.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game/dictionary.h"
#include "game/globals.h"
#include "platform/window/input_map.h"
#include "platform/text/text.h"
#include "platform/render/ui_renderer.h"

namespace pw {
namespace {

struct Phone {
    const char* name;
    glm::vec2 logical;
    float ratio;
};
const Phone kPhones[] = {
    {"portrait", {412, 915}, 2.625f},
    {"landscape", {915, 412}, 2.625f},
    {"small portrait", {360, 640}, 3.0f},
    {"small landscape", {640, 360}, 3.0f},
    {"wide small landscape", {780, 360}, 3.0f},
};

glm::vec2 drawableOf(const Phone& p) { return glm::round(p.logical * p.ratio); }

std::unique_ptr<Runtime> phoneGame(const Phone& p) {
    auto rt = std::make_unique<Runtime>();
    rt->setSettings(std::make_unique<MemorySettings>());
    loadPlayScene(*rt);
    rt->frame(1.0 / 60.0);
    rt->ui().setScreen({p.logical, p.ratio});
    for (int i = 0; i < 90; ++i) rt->frame(1.0 / 60.0);
    return rt;
}

TEST(FittedTextSize, ShrinksToTheRoomDownToItsFloor) {
    struct Case {
        int size, minSize, width, room, expected;
    };
    const Case cases[] = {
        {100, 30, 400, 800, 100},  // fits: as it is
        {100, 30, 800, 800, 100},  // exactly
        {100, 30, 1000, 800, 79},  // a fifth too wide: a fifth smaller, a pixel to spare
        {100, 30, 4000, 800, 30},  // far too wide: the floor, and it wraps
        {100, 0, 4000, 800, 19},   // no floor but 1
        {100, 120, 4000, 800, 100},  // a floor above the size never grows it
        {100, 30, 1000, 0, 100},     // no room known: as it is
        {100, 30, 0, 800, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedTextSize(c.size, c.minSize, c.width, c.room), c.expected)
            << c.size << " " << c.minSize << " " << c.width << " " << c.room;
}

// Drawn and touched at the device's pixels: the canvas fills the drawable, and a finger on
// any shown control's middle presses that control.
TEST(PhoneScreen, EveryControlIsPressedWhereItIsDrawn) {
    for (const Phone& p : kPhones) {
        SCOPED_TRACE(p.name);
        auto rt = phoneGame(p);
        const glm::vec2 drawable = drawableOf(p);
        const std::vector<UiItem> items = collectUi(*rt, drawable);
        ASSERT_FALSE(items.empty());
        const CanvasMapping& m = items.front().mapping;
        EXPECT_NEAR(m.offset.x, 0.0f, 1.0f) << "no bars at the sides";
        EXPECT_NEAR(m.offset.y, 0.0f, 1.0f) << "no bars above and below";
        EXPECT_NEAR(m.scale, 0.5f * p.ratio, 0.01f);
        int pressed = 0;
        for (const UiItem& item : items) {
            SceneObject* o = item.object;
            if (!o->activeInHierarchy() || !(o->getPart<UiButton>() || o->getPart<UiJoystick>())) continue;
            if (item.clipped && (item.clip.intersect(item.rect).w <= 0.0f)) continue;
            // Inside the list only the rows in view can be pressed.
            const ScreenRect seen = item.clipped ? item.clip.intersect(item.rect) : item.rect;
            if (seen.h < item.rect.h * 0.9f) continue;
            EXPECT_GE(std::min(item.rect.w, item.rect.h), 44.0f * p.ratio - 0.5f) << o->name;
            EXPECT_TRUE(item.rect.x >= -0.5f && item.rect.y >= -0.5f && item.rect.x + item.rect.w <= drawable.x + 0.5f &&
                        item.rect.y + item.rect.h <= drawable.y + 0.5f)
                << o->name << " off the drawable";
            InputMapper input;
            input.pointerDown(*rt, seen.centre(), drawable);
            EXPECT_EQ(input.pressed(), o) << o->name;
            input.pointerUp(*rt, seen.centre(), drawable);
            ++pressed;
        }
        EXPECT_GE(pressed, 12);
    }
}

class LabelFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shaper = new TextShaper();
        std::string message;
        opened = shaper->open(message);
    }
    static void TearDownTestSuite() {
        delete shaper;
        shaper = nullptr;
    }
    static TextShaper* shaper;
    static bool opened;
};
TextShaper* LabelFit::shaper = nullptr;
bool LabelFit::opened = false;

// The longest word, its row of blanks, the longest meaning and the game-over words, in the
// labels that show them on each phone: drawn as the renderer draws them they keep inside
// their label's width, at 12 logical pixels or more.
TEST_F(LabelFit, LongestWordsAndMeaningsFitPhones) {
    if (!opened) GTEST_SKIP() << "no fonts to measure with";
    const std::vector<std::string> words = dictionaryWords(), meanings = dictionaryMeanings();
    auto longest = [](const std::vector<std::string>& list) {
        std::string best;
        for (size_t i = 1; i + 1 < list.size(); ++i)
            if (list[i].size() > best.size()) best = list[i];
        return best;
    };
    const std::string word = longest(words);
    std::string blanks;
    for (size_t i = 0; i < word.size(); ++i) blanks += " _";
    struct Shown {
        const char* label;
        std::string text;
    };
    const Shown shown[] = {
        {names::kWordRow, blanks},
        {names::kWordRow, word.substr(0, word.size() / 2) + blanks.substr(word.size())},
        {names::kWord, word},
        {names::kWord, "Game Over !!!"},
        {names::kMeaning, longest(meanings)},
        {names::kFindWord, "اجمع حروف الكلمة"},
    };
    for (const Phone& p : kPhones) {
        SCOPED_TRACE(p.name);
        auto rt = phoneGame(p);
        const auto* canvas = rt->findByName(names::kCanvas)->getPart<UiCanvas>();
        const float devicePerUnit = canvas->pixelsPerUnit() * p.ratio;
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.text);
            SceneObject* o = rt->findByName(s.label);
            ASSERT_TRUE(o) << s.label;
            const auto* l = o->getPart<UiLabel>();
            ASSERT_TRUE(l);
            const int room = int(o->getPart<UiRect>()->worldArea().width * devicePerUnit);
            const int px = int(std::lround(l->fontSize * devicePerUnit));
            const int minPx = int(std::lround(std::max(l->minFontSize, 1.0f) * devicePerUnit));
            const TextBitmap line = shaper->render(s.text, px);
            const int fitted = fittedTextSize(px, minPx, line.width, room);
            EXPECT_GE(float(fitted), 12.0f * p.ratio - 1.0f) << s.label;
            const TextBitmap drawn = shaper->render(s.text, fitted, room);
            EXPECT_LE(drawn.width, room) << s.label << " at " << fitted << " px";
        }
    }
}

}  // namespace
}  // namespace pw
