#pragma once
// The user-interface model: rectangles laid out from a canvas, buttons, images, labels,
// a right-to-left label, a scroll view, an on-screen joystick, pointer reports and the
// current selection. Canvas units are reference pixels, y up, origin at the bottom left.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ref.h"
#include "scene_object.h"

namespace pw {

class Runtime;

// The screen the interface is shown on: its size in logical (CSS) pixels and how many
// device pixels make one of them. Unknown (zero) without a window.
struct UiScreen {
    glm::vec2 logical{0.0f};
    float pixelRatio = 1.0f;
    bool known() const { return logical.x > 0.0f && logical.y > 0.0f; }
    bool operator==(const UiScreen&) const = default;
};

// How large the canvas is on a screen. The design (landscape, turned for a portrait screen)
// is scaled to fit the screen, and the canvas takes the screen's shape: the spare length is
// more canvas, never bars. On a small screen the scale stops at a floor, so that a control
// keeps a size a finger can hit and a text stays readable: the canvas is then smaller than
// the design and the layout packs tighter.
struct CanvasFit {
    glm::vec2 size{0.0f};        // canvas units
    float pixelsPerUnit = 0.0f;  // logical pixels per canvas unit
};
inline constexpr float kMinPixelsPerUnit = 0.5f;
CanvasFit fitCanvas(glm::vec2 design, glm::vec2 logicalScreen);

// The root of a UI tree: its rectangle is the canvas size, origin at the bottom left.
// Every canvas shares the one canvas space. A UiRect on the canvas's own object spans the
// canvas whatever its fields say.
class UiCanvas : public Part {
public:
    glm::vec2 referenceSize{1920.0f, 1080.0f};  // the design, in canvas units
    bool followsScreen = true;  // false: the canvas stays at referenceSize on any screen
    int order = 0;              // canvases draw in order

    // referenceSize until a screen is known, then the screen's shape (fitCanvas).
    glm::vec2 size() const { return fitted_ && followsScreen ? fit_.size : referenceSize; }
    // Logical pixels per canvas unit; 0 until a screen is known.
    float pixelsPerUnit() const { return fitted_ && followsScreen ? fit_.pixelsPerUnit : 0.0f; }
    void fitTo(const UiScreen& screen);

protected:
    // Kept in a list of the UI system: drawing looks for canvases every frame.
    void attached() override;
    void detached() override;

private:
    CanvasFit fit_;
    bool fitted_ = false;
};

struct UiRectArea {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    glm::vec2 size() const { return {width, height}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// A rectangle placed inside its parent's rectangle by anchors, pivot, size delta and
// anchored position. It uses the object's local scale (x, y) as well, about the pivot.
// The parent rectangle is the nearest ancestor's UiRect; without one, the canvas above;
// without a canvas, an empty rectangle at the canvas origin (so world = anchored position).
class UiRect : public Part {
public:
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};
    glm::vec2 anchoredPosition{0.0f};

    UiRectArea rect() const;                  // local: relative to the pivot
    std::array<glm::vec2, 4> worldCorners() const;  // canvas units: bl, tl, tr, br
    glm::vec2 worldPosition() const;          // the pivot in canvas units
    void setWorldPosition(glm::vec2 p);
    glm::vec2 worldToLocal(glm::vec2 p) const;  // relative to the pivot
    UiRectArea worldArea() const;
    UiRect* parentRect() const;
    glm::vec2 worldScale() const;             // local scales multiplied up the rect chain
    glm::vec2 localToWorld(glm::vec2 p) const;
    // Parent change that keeps the rectangle where it is on the canvas: the world corners
    // stay, adjusting anchored position, size delta and local scale.
    void setParentKeepWorld(SceneObject* newParent);

private:
    struct Placement {
        glm::vec2 origin{0.0f};  // where the pivot lands on the canvas
        glm::vec2 scale{1.0f};   // canvas units per local unit
        glm::vec2 toCanvas(glm::vec2 p) const { return origin + scale * p; }
        glm::vec2 fromCanvas(glm::vec2 p) const;
    };
    struct ParentFrame {
        UiRectArea area;      // the parent's rectangle, in the parent's local units
        Placement placement;  // the parent's local units to canvas units
    };
    ParentFrame parentFrame() const;
    ParentFrame ownFrame() const;  // this rectangle's own area and placement
    Placement placement() const;
    glm::vec2 anchorReference(const ParentFrame& f) const;
};

class UiImage : public Part {
public:
    glm::vec4 colour{1.0f};  // tint
    std::string sprite;      // a picture name the platform knows ("heart", "frame", ...)
    // Drawn only: the pointer reaches what lies under it (a frame over the whole screen).
    bool letsPointerThrough = false;
};

class UiButton : public Part {
public:
    bool interactable = true;
    void addClickHandler(std::function<void()> fn) { handlers_.push_back(std::move(fn)); }
    void removeAllHandlers() { handlers_.clear(); }
    // Runs the handlers when the button is usable (its object active, enabled, interactable).
    bool click();
    bool usable() const;
    size_t handlerCount() const { return handlers_.size(); }

private:
    std::vector<std::function<void()>> handlers_;
};

enum class TextAlign { Left, Center, Right };

class UiLabel : public Part {
public:
    std::string text;
    float fontSize = 36.0f;
    // Above 0: a text too wide for its rectangle is drawn smaller, down to this size, and
    // wraps at spaces only when that is not enough. 0: drawn at fontSize, wrapping.
    float minFontSize = 0.0f;
    glm::vec4 colour{1.0f};
    TextAlign align = TextAlign::Center;
};

// The styled label of the game's panels; the same model, drawn with its own style.
class UiStyledLabel : public UiLabel {};

// Arabic text: shaped and ordered right to left when drawn.
class UiRtlLabel : public UiLabel {};

class UiScrollView : public Part {
public:
    Ref<SceneObject> viewport;
    Ref<SceneObject> content;
    float verticalNormalizedPosition = 1.0f;  // 0 bottom, 1 top
    float scrollSensitivity = 40.0f;
    // Moves the content so that the normalised position holds (content taller than viewport).
    void applyPosition();
    void scrollBy(float canvasUnits);  // positive moves the content up

    // Re-applies the position only when it or the local layout of view and content changed.
    void applyIfChanged();

protected:
    // Kept in a list of the UI system so that the frame need not search the scene.
    void attached() override;
    void detached() override;

private:
    std::array<float, 12> appliedKey_{};
    bool applied_ = false;
};

class UiJoystick : public Part {
public:
    float horizontal = 0.0f;  // -1..1
    float vertical = 0.0f;
    float handleRange = 1.0f;
    void set(float h, float v);  // clamps each to -1..1
    // A pointer held at a canvas point: its offset from the centre over half the
    // rectangle (times handleRange), kept inside the unit circle.
    void dragTo(glm::vec2 canvasPoint);
    void release() { set(0.0f, 0.0f); }
};

// A canvas's reference rectangle fitted into a screen, aspect kept, centred. Screen points
// are pixels from the top left, y down.
struct CanvasMapping {
    float scale = 1.0f;
    glm::vec2 offset{0.0f};  // screen pixels of the canvas origin, from the bottom left
    glm::vec2 screen{0.0f};
    glm::vec2 toScreen(glm::vec2 canvas) const;  // screen pixels, y down from the top
    glm::vec2 toCanvas(glm::vec2 screenPoint) const;
};
CanvasMapping canvasMapping(glm::vec2 referenceSize, glm::vec2 screenSize);

// One element to draw, with the viewport area that clips it if any.
struct UiDrawItem {
    SceneObject* object = nullptr;
    UiRect* rect = nullptr;
    UiRectArea area;  // the rectangle's world area
    bool clipped = false;
    UiRectArea clip;
};
struct UiCanvasDraw {
    UiCanvas* canvas = nullptr;
    CanvasMapping mapping;          // the canvas on the screen, when a screen size was given
    std::vector<UiDrawItem> items;  // back to front: parents before children, later siblings on top
};

// What a pointer on the screen is over.
struct UiHit {
    SceneObject* element = nullptr;  // the topmost element there that takes the pointer
    SceneObject* target = nullptr;   // what takes its reports: the nearest button or joystick
                                     // from the element up, else the element itself
    CanvasMapping mapping;           // the element's canvas on the screen
    explicit operator bool() const { return element != nullptr; }
};

class UiSystem {
public:
    explicit UiSystem(Runtime& rt) : rt_(rt) {}
    // Pointer reports and clicks fed by the driver, delivered at the start of the next frame.
    void queueClick(UiButton* b);
    void queuePointerDown(SceneObject* element);
    void queuePointerUp(SceneObject* element);
    // Delivers the queued events, then lays every active scroll view's content out
    // at its normalised position.
    void dispatch();
    Ref<SceneObject> selected;  // the current selection

    // Active canvases in draw order (by order, then creation), each with its elements.
    // Given a screen size, each canvas is fitted into it, and a viewport that shows nothing
    // on that screen (a list slid out of sight) leaves out all it holds: nothing under it
    // can be drawn or touched.
    std::vector<UiCanvasDraw> drawOrder(glm::vec2 screenSize = glm::vec2(0.0f)) const;
    // The topmost element under a canvas point that takes the pointer, or null: one with an
    // enabled image that does not let the pointer through, button, joystick or scroll view.
    // Clipped parts of scroll views do not count.
    SceneObject* elementAt(glm::vec2 canvasPoint) const;
    // The same rule for a point on a screen of that size, each canvas fitted into it.
    UiHit pointerAt(glm::vec2 screenPoint, glm::vec2 screenSize) const;
    // The button of that element or of its nearest ancestor, usable or not.
    UiButton* buttonAt(glm::vec2 canvasPoint) const;
    // The scroll view an element scrolls: the nearest, from the element up, that is on the
    // object or has it as its viewport or content; null when none.
    UiScrollView* scrollViewOf(const SceneObject* element) const;
    const std::vector<UiScrollView*>& scrollViews() const { return scrollViews_; }
    // The enabled canvases on shown objects, in draw order: by order, then as attached.
    std::vector<UiCanvas*> shownCanvases() const;
    // Set by the platform when the window opens and whenever it changes size (a phone turned,
    // a window resized); every canvas, and every one made later, follows it at once.
    void setScreen(const UiScreen& s);
    const UiScreen& screen() const { return screen_; }

private:
    enum class Kind { Click, Down, Up };
    struct Event {
        Kind kind;
        Ref<SceneObject> target;
        Ref<UiButton> button;
    };
    Runtime& rt_;
    std::vector<Event> queue_;
    std::vector<UiScrollView*> scrollViews_;
    std::vector<UiCanvas*> canvases_;
    UiScreen screen_;

public:
    void add(UiScrollView* v) { scrollViews_.push_back(v); }
    void remove(UiScrollView* v) { std::erase(scrollViews_, v); }
    void add(UiCanvas* c) {
        canvases_.push_back(c);
        c->fitTo(screen_);
    }
    void remove(UiCanvas* c) { std::erase(canvases_, c); }
};

}  // namespace pw
