#pragma once
// The level list: 100 level buttons in a scroll view, the word-sound button, and the
// scroll-view utilities that centre a button in the visible area.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio.h"
#include "engine/runtime.h"
#include "engine/ui.h"

namespace pw {

class Globals;

// An axis-aligned box given by its centre and size.
struct AxisBox {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    glm::vec3 min() const { return center - size * 0.5f; }
    glm::vec3 max() const { return center + size * 0.5f; }
    // The box from min to max.
    static AxisBox fromMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        return AxisBox{(lo + hi) * 0.5f, hi - lo};
    }
};

// Static scroll-view helpers; no instances.
class UIExtensions {
public:
    UIExtensions() = delete;

    // Receives the world corners of a rectangle; one buffer shared by every call.
    static inline std::array<glm::vec3, 4> corners{};

    // The box of source's corners in target's local space; empty when source is absent.
    static AxisBox TransformBoundsTo(const UiRect* source, const UiRect& target);
    // distance as a share of the content length hidden outside the view on that axis.
    static float NormalizeScrollDistance(const UiScrollView& scrollView, int axis, float distance);
    // Scrolls the view vertically so that target sits at the centre of the visible area.
    static void ScrollToCeneter(UiScrollView& scrollView, const UiRect& target);

    // The viewport's rectangle if the view has one, else the view's own.
    static const UiRect* viewRect(const UiScrollView& scrollView);
};

class UIManager : public Behaviour {
public:
    UIManager() = default;

    // ---- fields, in declared order ----
    std::vector<Ref<SceneObject>> stageBlocks;
    Ref<UiLabel> stageText;
    Ref<UiButton> playBtn;

private:
    Ref<Globals> _globals;

public:
    std::vector<ClipRef> sndClips;
    Ref<SceneObject> scrollContent;
    TemplateRef levelSub;
    TemplateRef levelMain;
    std::vector<Ref<SceneObject>> levelBtns;

private:
    float scrollInitWidth = 0.0f;
    bool isScrollIn = true;

public:
    void created() override;
    void firstFrame() override;

    void allLevelseDestributing();
    void clipPlaying();
    void scrollMoving();
    void WiningActivating();

private:
    void staging();
    // Centres the list on levelBtns[index]; nothing when there is no such button.
    void centreOn(int index);

    friend struct UIManagerProbe;
};

// Read access to the list's private state for the tests and the drivers.
struct UIManagerProbe {
    static float scrollInitWidth(const UIManager& m) { return m.scrollInitWidth; }
    static bool isScrollIn(const UIManager& m) { return m.isScrollIn; }
    static void staging(UIManager& m) { m.staging(); }
};

}  // namespace pw
