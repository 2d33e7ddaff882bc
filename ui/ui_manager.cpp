/*
 * Builds a scrolling column of numbered level buttons, locks those above the player's top level,
 * and turns a press into the current word order. The first frame fetches the shared controller
 * before building, since the build reads the top level from it. Choosing, sound playback and
 * unlocking then all work from that controller's current order. The scroll helpers convert a
 * button's corners into the view's space and turn its offset into a normalised scroll position.
 */
#include "ui/ui_manager.h"

#include <limits>
#include <string>

#include "game/globals.h"

namespace pw {

namespace {
constexpr int kLevelCount = 100;
const glm::vec4 kLockedTint{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kOpenTint{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kStageBlockTint{1.0f, 1.0f, 1.0f, 0.2f};

UiRect* rectOf(const Ref<SceneObject>& obj) { return obj ? obj->getPart<UiRect>() : nullptr; }
}  // namespace

// ---------------------------------------------------------------- scroll-view helpers

const UiRect* UIExtensions::viewRect(const UiScrollView& scrollView) {
    if (auto* r = rectOf(scrollView.viewport)) return r;
    return scrollView.object().getPart<UiRect>();
}

AxisBox UIExtensions::TransformBoundsTo(const UiRect* source, const UiRect& target) {
    if (!source) return AxisBox{};
    // The buffer is overwritten by each call, so corners from an earlier call must not be relied
    // on afterwards.
    auto& c = corners;
    const auto world = source->worldCorners();
    for (size_t k = 0; k < c.size(); ++k) c[k] = glm::vec3(world[k], 0.0f);

    // Starting from inverted extremes lets the first corner set both bounds, and taking all four
    // keeps the box right when the source is rotated relative to the target.
    const float big = std::numeric_limits<float>::max();
    glm::vec3 lo(big), hi(-big);
    for (const auto& corner : c) {
        // The canvas is flat: a corner's depth stays where it is.
        const glm::vec3 local(target.worldToLocal(glm::vec2(corner)), corner.z);
        lo = glm::min(lo, local);
        hi = glm::max(hi, local);
    }
    return AxisBox::fromMinMax(lo, hi);
}

float UIExtensions::NormalizeScrollDistance(const UiScrollView& scrollView, int axis, float distance) {
    const UiRect* view = viewRect(scrollView);
    if (!view || axis < 0 || axis > 1) return 0.0f;
    const UiRectArea area = view->rect();
    const AxisBox viewBox{glm::vec3(area.center(), 0.0f), glm::vec3(area.width, area.height, 0.0f)};
    const UiRect* content = rectOf(scrollView.content);
    const AxisBox contentBox = content ? TransformBoundsTo(content, *view) : AxisBox{};
    // Content 1000 long in a view of 400 hides 600, so a distance of 150 becomes 0.25.
    const float hidden = contentBox.size[axis] - viewBox.size[axis];
    // Nothing hidden: there is no scroll distance to speak of.
    if (hidden == 0.0f) return 0.0f;
    return distance / hidden;
}

void UIExtensions::ScrollToCeneter(UiScrollView& scrollView, const UiRect& target) {
    const UiRect* view = viewRect(scrollView);
    if (!view) return;
    // A target below the view's centre gives a positive offset, which lowers the position. With
    // centres at 0 and -300 and 1000 hidden, the position drops by 0.3; the clamp stops targets
    // near either end from scrolling past it.
    const float offset = view->rect().center().y - TransformBoundsTo(&target, *view).center.y;
    const float p = scrollView.verticalNormalizedPosition - NormalizeScrollDistance(scrollView, 1, offset);
    scrollView.verticalNormalizedPosition = glm::clamp(p, 0.0f, 1.0f);
    scrollView.applyPosition();
}

// ---------------------------------------------------------------- the level list

void UIManager::created() {
    // Bound to a control by the scene.
    expose("scrollMoving", [this] { scrollMoving(); });
}

void UIManager::firstFrame() {
    _globals = Globals::instance;
    allLevelseDestributing();
    if (playBtn) playBtn->addClickHandler([this] { clipPlaying(); });
    for (auto& block : stageBlocks) {
        if (!block) continue;
        if (auto* img = block->getPart<UiImage>()) img->colour = kStageBlockTint;
    }
}

void UIManager::allLevelseDestributing() {
    // Everything the build needs is checked before the first change, so an early return leaves the
    // content's size and the button list as they were.
    UiRect* content = rectOf(scrollContent);
    if (!content) {
        runtime().log("UIManager: no scroll content, level list not built");
        return;
    }
    if (!_globals) {
        runtime().log("UIManager: no game controller, level list not built");
        return;
    }
    if (!levelSub || !levelMain) {
        runtime().log("UIManager: level button templates missing, level list not built");
        return;
    }

    content->sizeDelta = glm::vec2(80.0f, 13400.0f);
    // Measured after the resize and then kept, because button size and spacing are both multiples
    // of this width.
    if (scrollInitWidth == 0.0f) scrollInitWidth = content->rect().width;
    const float W = scrollInitWidth;
    const float x = content->worldPosition().x;
    const int topLevel = _globals->curTopLevel;

    for (int i = 1; i <= kLevelCount; ++i) {
        // Every tenth level uses the main template, so 10, 20 and so on up to 100 stand out from
        // the rest.
        Ref<SceneObject> btn = runtime().copy(i % 10 == 0 ? levelMain : levelSub);
        if (!btn) continue;
        // Parented first so that the world position lands in the content's canvas;
        // the end state is the same as placing it and then parenting it in place.
        UiRect* rect = btn->getPart<UiRect>();
        if (!rect) rect = &btn->addPart<UiRect>();
        rect->sizeDelta = glm::vec2(1.3f * W, 1.1f * W);
        rect->setParentKeepWorld(scrollContent.get());
        // Height depends on the level number alone: with W at 80, level 1 sits at -120 and level
        // 10 at -1200.
        rect->setWorldPosition(glm::vec2(x - 40.0f, -1.5f * W * float(i)));
        if (auto* label = btn->getPartInChildren<UiStyledLabel>()) label->text = std::to_string(i);

        auto& button = btn->addPart<UiButton>();
        // The handler carries no level number; staging works it out from the selected object's
        // place in levelBtns.
        button.addClickHandler([this] { staging(); });
        // The top level itself stays open: at 5, levels 1 to 5 can be pressed and 6 to 100 are
        // grey and disabled.
        if (i > topLevel) {
            if (auto* img = btn->getPart<UiImage>()) img->colour = kLockedTint;
            button.enabled = false;
        }
        // Appended in level order, so while every copy succeeds level 7 is at index 6; the lookups
        // by index depend on this.
        levelBtns.push_back(btn);
    }

    // A top level of 10 centres index 8, the button labelled 9. Below 3 the list keeps its initial
    // position.
    if (topLevel >= 3) centreOn(topLevel - 2);
}

void UIManager::centreOn(int index) {
    // An index past the end is an expected case: choosing level 100 makes staging pass 100, and
    // the list then stays where it is.
    if (!_globals || index < 0 || index >= int(levelBtns.size())) return;
    UiScrollView* view = _globals->scrlView ? _globals->scrlView->getPart<UiScrollView>() : nullptr;
    UiRect* target = rectOf(levelBtns[size_t(index)]);
    if (!view || !target) return;
    UIExtensions::ScrollToCeneter(*view, *target);
}

void UIManager::staging() {
    if (!_globals) return;
    // Stays 0 when the selected object is not one of the level buttons, and that 0 is stored as
    // the order too.
    int n = 0;
    const Ref<SceneObject>& sel = runtime().ui().selected;
    for (size_t k = 0; k < levelBtns.size(); ++k) {
        if (sel && levelBtns[k] == sel) {
            n = int(k) + 1;
            break;
        }
    }
    _globals->curWordOrder = n;
    runtime().settings().writeInt("curWordOrder", n);
    if (_globals->startingButton) _globals->startingButton->object().show();
    isScrollIn = false;
    _globals->levelsInMoving(false);
    centreOn(n);
}

void UIManager::clipPlaying() {
    if (!_globals) return;
    const int k = _globals->curWordOrder;
    // The order indexes the clips directly, so an order with no clip plays nothing.
    if (k < 0 || k >= int(sndClips.size())) return;
    auto* source = object().getPart<AudioSource>();
    if (!source) return;
    source->clip = sndClips[size_t(k)];
    source->volume = 10.0f;
    source->play();
}

void UIManager::scrollMoving() {
    // The flag starts true, so the first call sends the list out; staging also clears it, so the
    // next call after a choice brings the list back in.
    isScrollIn = !isScrollIn;
    if (_globals) _globals->levelsInMoving(isScrollIn);
}

void UIManager::WiningActivating() {
    if (!_globals) return;
    const int upTo = _globals->curWordOrder;
    // Index j is level j + 1, so an order of 4 opens levels 2 to 5, one beyond the order. Buttons
    // further on are left as they are, and nothing is locked again here.
    for (size_t j = 1; j < levelBtns.size(); ++j) {
        if (int(j) > upTo) continue;
        const auto& btn = levelBtns[j];
        if (!btn) continue;
        if (auto* img = btn->getPart<UiImage>()) img->colour = kOpenTint;
        if (auto* button = btn->getPart<UiButton>()) button->enabled = true;
    }
}

}  // namespace pw
