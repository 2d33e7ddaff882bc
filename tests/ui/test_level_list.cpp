/*
 * Builds a scene around UIManager and checks the scrolling list of 100 level buttons: its layout,
 * which levels are open, what a choice does and which word sound plays. The LevelList fixture puts
 * the progress into the settings, wires the scene and runs one frame, during which the list is
 * built and centred. A choice then travels from a queued click through the UI's selected object to
 * the current word in Globals and in the settings. Buttons are numbered from 1 but stored from 0,
 * so level 7 is levelBtns[6].
 */
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/runtime.h"
#include "game/globals.h"
#include "ui/ui_manager.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 60.0;

// The template carries no UiButton; the list adds that itself when it builds a level. The number
// label sits on a child, so tests look it up with getPartInChildren.
TemplateRef levelTemplate(const std::string& name) {
    return makeTemplate(name, [](SceneObject& root) {
        root.addPart<UiRect>();
        root.addPart<UiImage>().colour = glm::vec4(0.2f, 0.6f, 0.9f, 1.0f);
        auto& caption = root.runtime().create("number", &root);
        caption.addPart<UiRect>();
        caption.addPart<UiStyledLabel>();
    });
}

// A controller, a scroll view with viewport and content, a start button and the list.
struct LevelList {
    Runtime rt;
    Globals* g = nullptr;
    UIManager* ui = nullptr;
    UiScrollView* view = nullptr;
    UiButton* start = nullptr;
    UiButton* play = nullptr;
    AudioSource* wordSound = nullptr;
    AnimationController* slider = nullptr;
    std::vector<SceneObject*> blocks;

    explicit LevelList(int topLevel, int wordOrder = 1) {
        // Stored before Globals exists, since the starting word and the top level are read from
        // here.
        rt.settings().writeInt("curWordOrder", wordOrder);
        rt.settings().writeInt("curTopLevel", topLevel);

        auto& canvas = rt.create("canvas");
        canvas.addPart<UiCanvas>();
        canvas.addPart<UiRect>().sizeDelta = {1920.0f, 1080.0f};
        auto& scroll = rt.create("scroll", &canvas);
        scroll.addPart<UiRect>().sizeDelta = {200.0f, 600.0f};
        view = &scroll.addPart<UiScrollView>();
        auto& viewport = rt.create("viewport", &scroll);
        auto& vpRect = viewport.addPart<UiRect>();
        // Anchors at opposite corners and a zero size delta make the viewport as large as its
        // parent, 200 by 600.
        vpRect.anchorMin = {0.0f, 0.0f};
        vpRect.anchorMax = {1.0f, 1.0f};
        vpRect.sizeDelta = {0.0f, 0.0f};
        auto& content = rt.create("content", &viewport);
        auto& cRect = content.addPart<UiRect>();
        cRect.anchorMin = {0.5f, 1.0f};  // a point: the width is the size delta alone
        cRect.anchorMax = {0.5f, 1.0f};
        // A pivot on the top edge lets the content grow downwards when the build sets its height.
        cRect.pivot = {0.5f, 1.0f};
        view->viewport = &viewport;
        view->content = &content;

        auto& sliderObj = rt.create("levelsSlider");
        slider = &sliderObj.addPart<AnimationController>();
        auto& startObj = rt.create("startButton");
        start = &startObj.addPart<UiButton>();
        // Starts hidden, so a test can tell that choosing a level is what shows it.
        startObj.hide();
        auto& playObj = rt.create("playBtn");
        play = &playObj.addPart<UiButton>();

        auto& menu = rt.create("UIManager");
        wordSound = &menu.addPart<AudioSource>();
        ui = &menu.addPart<UIManager>();
        ui->scrollContent = &content;
        ui->levelSub = levelTemplate("levelSub");
        ui->levelMain = levelTemplate("levelMain");
        ui->playBtn = play;
        for (int i = 0; i < 3; ++i) {
            auto& b = rt.create("stage" + std::to_string(i));
            b.addPart<UiImage>();
            blocks.push_back(&b);
            ui->stageBlocks.push_back(&b);
        }
        ui->stageBlocks.push_back(nullptr);  // an empty slot in the scene's list

        auto& gObj = rt.create("Globals");
        g = &gObj.addPart<Globals>();
        g->scrlView = &scroll;
        g->levelsSlider = &sliderObj;
        g->startingButton = start;
        g->UIManager = &menu;

        // The first frame builds the list, so every reference above has to be set by now.
        rt.frame(kDt);
    }

    // Levels run from 1 to 100. For any other number, 0 included, at() throws instead of reading
    // outside the list.
    UiButton* button(int level) const { return ui->levelBtns.at(size_t(level - 1))->getPart<UiButton>(); }
    glm::vec4 tint(int level) const { return ui->levelBtns.at(size_t(level - 1))->getPart<UiImage>()->colour; }
    // A click as the driver delivers it: it selects the button, then runs its handlers.
    void choose(int level) {
        rt.ui().queueClick(button(level));
        rt.frame(kDt);
    }
    float centreY(int level) const { return ui->levelBtns.at(size_t(level - 1))->getPart<UiRect>()->worldArea().center().y; }
    float viewCentreY() const { return view->viewport->getPart<UiRect>()->worldArea().center().y; }
};

const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kWhite{1.0f};
// Must equal the colour set in levelTemplate: an open level is recognised by its tint being
// unchanged.
const glm::vec4 kTemplateTint{0.2f, 0.6f, 0.9f, 1.0f};

}  // namespace

TEST(LevelList, BuildsOneHundredNumberedButtonsEveryTenthFromTheMainTemplate) {
    LevelList s(1);
    ASSERT_EQ(s.ui->levelBtns.size(), 100u);
    for (int level = 1; level <= 100; ++level) {
        const auto& b = s.ui->levelBtns[size_t(level - 1)];
        SCOPED_TRACE(level);
        EXPECT_EQ(b->templateName, level % 10 == 0 ? "levelMain" : "levelSub");
        EXPECT_EQ(b->getPartInChildren<UiStyledLabel>()->text, std::to_string(level));
        EXPECT_EQ(b->parent(), s.ui->scrollContent.get());
        // Exactly one, so a build that added a second button part to a level would fail here.
        EXPECT_EQ(b->getParts<UiButton>().size(), 1u);
    }
    // The build fades the three blocks to an alpha of 0.2 and has to pass over the empty fourth
    // slot to get through.
    for (auto* blk : s.blocks) EXPECT_EQ(blk->getPart<UiImage>()->colour, glm::vec4(1.0f, 1.0f, 1.0f, 0.2f));
    EXPECT_EQ(s.ui->scrollContent->getPart<UiRect>()->sizeDelta, glm::vec2(80.0f, 13400.0f));
    EXPECT_FLOAT_EQ(UIManagerProbe::scrollInitWidth(*s.ui), 80.0f);
}

TEST(LevelList, ButtonsStandInOneColumnOneAndAHalfWidthsApart) {
    LevelList s(1);  // not centred: the content has not moved since the build
    // The width the build works from. It makes each button 104 by 88 and spaces them 120 apart, so
    // level 1 stands at y = -120 and level 50 at -6000.
    const float W = 80.0f;
    const float x = s.ui->scrollContent->getPart<UiRect>()->worldPosition().x;
    for (int level : {1, 2, 50, 100}) {
        auto* r = s.ui->levelBtns[size_t(level - 1)]->getPart<UiRect>();
        EXPECT_EQ(r->sizeDelta, glm::vec2(1.3f * W, 1.1f * W)) << level;
        EXPECT_NEAR(r->worldPosition().x, x - 40.0f, 1e-3f) << level;
        EXPECT_NEAR(r->worldPosition().y, -1.5f * W * float(level), 1e-2f) << level;
    }
    // 1 is the top of the list, which confirms that nothing scrolled and the positions above are
    // those of the build.
    EXPECT_FLOAT_EQ(s.view->verticalNormalizedPosition, 1.0f);
}

TEST(LevelList, CentredAtBuildOnTheLevelBelowTheTop) {
    // The smallest top level that moves the list is 3, which centres level 2; 60 centres level 59.
    for (int top : {3, 10, 60}) {
        LevelList s(top);
        EXPECT_NEAR(s.centreY(top - 1), s.viewCentreY(), 1e-2f) << top;
    }
    // Below 3, and at 102 and above where there is no such button, the list stays put.
    for (int top : {2, 102}) {
        LevelList s(top);
        EXPECT_FLOAT_EQ(s.view->verticalNormalizedPosition, 1.0f) << top;
    }
}

TEST(LevelList, UnlockedUpToTheTopLevel) {
    for (int top : {1, 10, 100}) {
        SCOPED_TRACE(top);
        LevelList s(top);
        for (int level = 1; level <= 100; ++level) {
            // The top level itself is open: with 10, level 10 can be chosen and level 11 is grey
            // and disabled.
            const bool open = level <= top;
            EXPECT_EQ(s.button(level)->enabled, open) << level;
            EXPECT_EQ(s.tint(level), open ? kTemplateTint : kGrey) << level;
        }
    }
}

TEST(LevelList, ChoosingALevelStoresItAndShowsTheStartButton) {
    LevelList s(10);
    s.choose(7);
    // The choice has to reach both the running game and the stored settings, or it would be lost
    // at the next start.
    EXPECT_EQ(s.g->curWordOrder, 7);
    EXPECT_EQ(s.rt.settings().readInt("curWordOrder"), 7);
    EXPECT_TRUE(s.start->object().activeSelf());
    // The list was in after the first frame, so the choice slid it out. The animation flag and
    // UIManager's own flag have to agree.
    EXPECT_FALSE(s.slider->getBool("isScrollIn"));
    EXPECT_FALSE(UIManagerProbe::isScrollIn(*s.ui));
    EXPECT_NEAR(s.centreY(8), s.viewCentreY(), 1e-2f) << "centred on the level after the chosen one";
}

TEST(LevelList, LockedButtonIgnoresClicks) {
    LevelList s(3);
    // The click is queued just as for an open level; the disabled button is what stops it, so
    // word, settings and start button keep their first state.
    s.choose(4);
    EXPECT_EQ(s.g->curWordOrder, 1);
    EXPECT_EQ(s.rt.settings().readInt("curWordOrder"), 1);
    EXPECT_FALSE(s.start->object().activeSelf());
}

TEST(LevelList, LastLevelAndStraySelection) {
    LevelList s(100);
    const float before = s.view->verticalNormalizedPosition;
    s.choose(100);  // no button after it to centre on
    EXPECT_EQ(s.g->curWordOrder, 100);
    EXPECT_FLOAT_EQ(s.view->verticalNormalizedPosition, before);
    // The handler takes the level from the selected object, not from an argument, which is why a
    // click must select its button before the handlers run. Calling it directly with a foreign
    // selection skips that step.
    s.rt.ui().selected = s.start->object();
    UIManagerProbe::staging(*s.ui);
    EXPECT_EQ(s.g->curWordOrder, 0) << "a selection outside the list gives level 0";
    EXPECT_EQ(s.rt.settings().readInt("curWordOrder"), 0);
}

TEST(LevelList, ListToggleFlipsAndSlides) {
    LevelList s(1);
    EXPECT_TRUE(s.slider->getBool("isScrollIn")) << "the controller slides it in at its first frame";
    // Each call flips the flag at once, with no frame in between, so two calls bring the list back
    // in.
    s.ui->scrollMoving();
    EXPECT_FALSE(s.slider->getBool("isScrollIn"));
    ASSERT_TRUE(s.ui->callByName("scrollMoving"));
    EXPECT_TRUE(s.slider->getBool("isScrollIn"));
}

TEST(LevelList, WinningUnlocksUpToTheNextLevel) {
    LevelList s(1);
    // Set in memory only; the stored top level is still 1, so levels 2 to 6 open because of the
    // current word alone.
    s.g->curWordOrder = 5;
    s.ui->levelBtns[0]->getPart<UiImage>()->colour = kGrey;  // position 0 is never touched
    s.ui->WiningActivating();
    EXPECT_EQ(s.tint(1), kGrey);
    for (int level = 2; level <= 6; ++level) {
        EXPECT_TRUE(s.button(level)->enabled) << level;
        // Winning paints the levels plain white, whereas those open since the build keep the
        // template's tint.
        EXPECT_EQ(s.tint(level), kWhite) << level;
    }
    // Word 5 opens positions 1 to 5, which are levels 2 to 6; level 7 is the first that must stay
    // locked.
    EXPECT_FALSE(s.button(7)->enabled);
    EXPECT_EQ(s.tint(7), kGrey);
}

TEST(LevelList, WordSoundPlaysTheCurrentEntryWhenThereIsOne) {
    LevelList s(1);
    // Four clips, at positions 0 to 3. The current word is used as the position without an offset,
    // so word 3 plays the last one.
    for (int k = 0; k < 4; ++k) s.ui->sndClips.push_back(makeSilentClip("word" + std::to_string(k), 1.0f));
    s.g->curWordOrder = 3;
    s.play->click();
    EXPECT_EQ(s.wordSound->clip, s.ui->sndClips[3]);
    EXPECT_EQ(s.wordSound->volume, 10.0f);
    EXPECT_TRUE(s.wordSound->isPlaying());

    // Stopped first, so that a sound heard in the loop could only come from clipPlaying.
    s.wordSound->stop();
    // One past the end, far past it and below zero: each must neither start a sound nor replace
    // the clip already set.
    for (int k : {4, 50, -1}) {
        s.g->curWordOrder = k;
        s.ui->clipPlaying();
        EXPECT_FALSE(s.wordSound->isPlaying()) << k;
        EXPECT_EQ(s.wordSound->clip, s.ui->sndClips[3]) << k;
    }
}

TEST(LevelList, WithoutControllerNothingIsBuiltAndNothingBreaks) {
    Runtime rt;
    auto& content = rt.create("content");
    content.addPart<UiRect>();
    auto& menu = rt.create("UIManager");
    auto& ui = menu.addPart<UIManager>();
    ui.scrollContent = &content;
    ui.levelSub = levelTemplate("levelSub");
    ui.levelMain = levelTemplate("levelMain");
    // There is no Globals here, so the frame that would normally build the list leaves it empty,
    // although content and templates are given.
    rt.frame(kDt);
    EXPECT_TRUE(ui.levelBtns.empty());
    // These calls have no results to compare; the test passes if each returns with no controller,
    // buttons or clips to work on.
    ui.clipPlaying();
    ui.scrollMoving();
    ui.WiningActivating();
    UIManagerProbe::staging(ui);
}
