/*
 * Turns rectangles described relative to their parents into canvas coordinates, works out what is
 * drawn and what lies under a pointer, and delivers queued clicks and presses. A UiRect finds its
 * frame by recursing up to its canvas at each query, so a changed parent needs no invalidation.
 * drawOrder lists the shown items back to front with their clip areas, and hit testing reads that
 * same list in reverse, which keeps picking in step with drawing. Input waits in a queue until
 * dispatch, which delivers the events first and then moves scroll content whose position or
 * measurements changed.
 */
#include "ui.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "behaviour.h"
#include "runtime.h"

namespace pw {

namespace {
// A zero scale folds a rectangle to a line; mapping back from it gives 0, not infinity.
float divOrZero(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
glm::vec2 divOrZero(glm::vec2 a, glm::vec2 b) { return {divOrZero(a.x, b.x), divOrZero(a.y, b.y)}; }

// The search starts at the parent, so a canvas on the object itself does not count.
const UiCanvas* canvasAbove(const SceneObject& o) {
    for (const SceneObject* a = o.parent(); a; a = a->parent())
        if (auto* c = a->getPart<UiCanvas>()) return c;
    return nullptr;
}

UiRectArea fromMinMax(glm::vec2 lo, glm::vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }

UiRectArea intersect(const UiRectArea& a, const UiRectArea& b) {
    const glm::vec2 lo = glm::max(glm::vec2(a.x, a.y), glm::vec2(b.x, b.y));
    // Clamping to lo gives areas that do not meet a size of zero instead of a negative one: spans
    // 0..10 and 20..30 give lo 20 and hi 20.
    const glm::vec2 hi = glm::max(lo, glm::min(glm::vec2(a.x + a.width, a.y + a.height),
                                               glm::vec2(b.x + b.width, b.y + b.height)));
    return fromMinMax(lo, hi);
}

bool takesPointer(const SceneObject& o) {
    for (const auto& p : o.parts()) {
        if (!p->alive() || !p->enabled) continue;
        if (const auto* img = dynamic_cast<const UiImage*>(p.get())) {
            // An image that lets the pointer through does not settle the matter: a button or
            // another part on the same object can still take it.
            if (!img->letsPointerThrough) return true;
        } else if (dynamic_cast<const UiButton*>(p.get()) || dynamic_cast<const UiJoystick*>(p.get()) ||
                   dynamic_cast<const UiScrollView*>(p.get())) {
            return true;
        }
    }
    return false;
}

// The topmost item under a point that takes the pointer; pointOn gives the point in a
// layer's canvas units.
struct Found {
    // Both pointers lead into the vector given to topmost, which must outlive this result.
    const UiCanvasDraw* layer = nullptr;
    const UiDrawItem* item = nullptr;
};
template <class PointOn>
Found topmost(const std::vector<UiCanvasDraw>& layers, PointOn pointOn) {
    // Layers and items are stored back to front, so walking both in reverse makes the first match
    // the topmost one.
    for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
        const glm::vec2 p = pointOn(*l);
        for (auto it = l->items.rbegin(); it != l->items.rend(); ++it) {
            if (!takesPointer(*it->object)) continue;
            if (it->clipped && !it->clip.contains(p)) continue;
            if (it->area.contains(p)) return {&*l, &*it};
        }
    }
    return {};
}

bool shown(const SceneObject& o) { return o.alive() && o.activeInHierarchy(); }

UiRect* rectOf(const Ref<SceneObject>& o) { return o ? o->getPart<UiRect>() : nullptr; }

// The view and content of a scroll view, with the content's vertical span in view units.
struct ScrollMeasure {
    UiRect* view = nullptr;
    UiRect* content = nullptr;
    float contentMin = 0.0f;
    float hidden = 0.0f;  // content height that lies outside the view
};

// Fails when the view or the content has no rectangle. Without a viewport rectangle the scroll
// view's own one serves. Corners are compared in the view's local units, and hidden comes out
// negative when the content is shorter than the view.
bool measure(const UiScrollView& sv, ScrollMeasure& m) {
    m.view = rectOf(sv.viewport);
    if (!m.view) m.view = sv.object().getPart<UiRect>();
    m.content = rectOf(sv.content);
    if (!m.view || !m.content) return false;
    float lo = 0.0f, hi = 0.0f;
    bool first = true;
    for (glm::vec2 c : m.content->worldCorners()) {
        const float y = m.view->worldToLocal(c).y;
        lo = first ? y : std::min(lo, y);
        hi = first ? y : std::max(hi, y);
        first = false;
    }
    m.contentMin = lo;
    m.hidden = (hi - lo) - m.view->rect().height;
    return true;
}
}  // namespace

// ---------------------------------------------------------------- canvas on a screen

glm::vec2 CanvasMapping::toScreen(glm::vec2 c) const {
    // Canvas y grows upwards and screen y downwards, hence the subtraction from the screen height;
    // toCanvas undoes it.
    return {offset.x + c.x * scale, screen.y - (offset.y + c.y * scale)};
}

glm::vec2 CanvasMapping::toCanvas(glm::vec2 p) const {
    const float s = scale > 0.0f ? scale : 1.0f;
    return {(p.x - offset.x) / s, (screen.y - p.y - offset.y) / s};
}

CanvasMapping canvasMapping(glm::vec2 reference, glm::vec2 screen) {
    CanvasMapping m;
    m.screen = screen;
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return m;
    // Fit: the whole canvas stays on screen whatever the window's shape.
    m.scale = std::min(screen.x / reference.x, screen.y / reference.y);
    // The space left over is split evenly between both sides. A reference of 800x600 on a 1600x900
    // screen gets scale min(2, 1.5) = 1.5 and offset (200, 0).
    m.offset = (screen - reference * m.scale) * 0.5f;
    return m;
}

// ---------------------------------------------------------------- rectangles

glm::vec2 UiRect::Placement::fromCanvas(glm::vec2 p) const { return divOrZero(p - origin, scale); }

// Ancestors with neither a rectangle nor a canvas are passed over, so their scale has no part in
// UI placement. The rectangle is tested before the canvas, so an object with both is returned, and
// ownFrame then gives it the canvas's area.
UiRect* UiRect::parentRect() const {
    for (SceneObject* a = object().parent(); a; a = a->parent()) {
        if (auto* r = a->getPart<UiRect>()) return r;
        if (a->getPart<UiCanvas>()) return nullptr;
    }
    return nullptr;
}

UiRect::ParentFrame UiRect::parentFrame() const {
    if (UiRect* p = parentRect()) return p->ownFrame();
    if (const UiCanvas* c = canvasAbove(object())) return {{0, 0, c->size().x, c->size().y}, {}};
    return {};
}

// Gives the point that anchoredPosition is measured from, in the parent's units: the pivot's
// fraction of the way between the two anchors. With a parent spanning 0..200, anchors 0 and 1 and
// pivot 0.5, it is 100.
glm::vec2 UiRect::anchorReference(const ParentFrame& f) const {
    const glm::vec2 lo(f.area.x, f.area.y);
    const glm::vec2 a = lo + anchorMin * f.area.size();
    const glm::vec2 b = lo + anchorMax * f.area.size();
    return a + (b - a) * pivot;
}

UiRect::ParentFrame UiRect::ownFrame() const {
    // Rectangle and placement from one walk up the chain: asking the parent for each
    // separately walked it twice per level, twice again per level above.
    if (auto* c = object().getPart<UiCanvas>()) return {{0, 0, c->size().x, c->size().y}, {}};
    const ParentFrame f = parentFrame();
    // The anchors take a share of the parent's size and sizeDelta adds to it: anchors 0 and 1 in a
    // parent 200 wide with sizeDelta -20 give 180. The area has the pivot at its origin, so with
    // pivot 0.5 it starts at -90.
    const glm::vec2 size = (anchorMax - anchorMin) * f.area.size() + sizeDelta;
    const glm::vec2 lo = -pivot * size;
    const glm::vec2 local = anchorReference(f) + anchoredPosition;
    const glm::vec2 s(object().localScale.x, object().localScale.y);
    // The origin is where the pivot lands on the canvas, and scales multiply from level to level.
    // Rotation is not taken into account.
    return {{lo.x, lo.y, size.x, size.y}, {f.placement.toCanvas(local), f.placement.scale * s}};
}

UiRect::Placement UiRect::placement() const { return ownFrame().placement; }

UiRectArea UiRect::rect() const { return ownFrame().area; }

std::array<glm::vec2, 4> UiRect::worldCorners() const {
    const ParentFrame own = ownFrame();
    const UiRectArea& r = own.area;
    const Placement& pl = own.placement;
    return {pl.toCanvas({r.x, r.y}), pl.toCanvas({r.x, r.y + r.height}),
            pl.toCanvas({r.x + r.width, r.y + r.height}), pl.toCanvas({r.x + r.width, r.y})};
}

glm::vec2 UiRect::worldPosition() const { return placement().origin; }

glm::vec2 UiRect::worldScale() const { return placement().scale; }

glm::vec2 UiRect::localToWorld(glm::vec2 p) const { return placement().toCanvas(p); }

glm::vec2 UiRect::worldToLocal(glm::vec2 p) const { return placement().fromCanvas(p); }

void UiRect::setWorldPosition(glm::vec2 p) {
    // A rectangle on a canvas object gets its frame from the canvas, so there is no position to
    // set.
    if (object().getPart<UiCanvas>()) return;
    const ParentFrame f = parentFrame();
    // Solves ownFrame's sum, anchor reference plus anchoredPosition, for the second term. Where
    // the parent's scale is zero on an axis, fromCanvas gives 0 there.
    anchoredPosition = f.placement.fromCanvas(p) - anchorReference(f);
}

UiRectArea UiRect::worldArea() const {
    const auto c = worldCorners();
    glm::vec2 lo = c[0], hi = c[0];
    // A negative scale swaps the sides, so the bounds are taken over all corners instead of
    // trusting the order in which they come.
    for (const auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return fromMinMax(lo, hi);
}

void UiRect::setParentKeepWorld(SceneObject* newParent) {
    // Placement and size must be read before the move, since both depend on the old parent.
    const Placement before = placement();
    const glm::vec2 size = rect().size();
    object().setParent(newParent, false);
    if (object().getPart<UiCanvas>()) return;
    const ParentFrame f = parentFrame();
    const glm::vec2 s = divOrZero(before.scale, f.placement.scale);
    object().localScale.x = s.x;
    object().localScale.y = s.y;
    // The anchors now span the new parent, so sizeDelta has to make up the difference: a width of
    // 100 with anchors 0 and 1 in a parent 400 wide needs -300.
    sizeDelta = size - (anchorMax - anchorMin) * f.area.size();
    setWorldPosition(before.origin);
}

// ---------------------------------------------------------------- buttons

bool UiButton::usable() const {
    // The object's whole parent chain must be active too, so hiding a panel also turns off the
    // buttons inside it.
    return alive() && enabled && interactable && object().alive() && object().activeInHierarchy();
}

bool UiButton::click() {
    if (!usable()) return false;
    // A handler may hide or destroy the button, or change the handlers.
    const auto handlers = handlers_;
    for (const auto& h : handlers)
        if (h) h();
    return true;
}

// ---------------------------------------------------------------- scroll view and joystick

void UiScrollView::applyPosition() {
    ScrollMeasure m;
    if (!std::isfinite(verticalNormalizedPosition) || !measure(*this, m) || m.hidden <= 0.0f) return;
    const float p = std::clamp(verticalNormalizedPosition, 0.0f, 1.0f);
    // Position 0 lines up the bottoms and 1 the tops. With a view spanning 0..100 and content 300
    // high, hidden is 200; position 1 puts the content's lower edge at -200 and its upper edge at
    // 100.
    const float wantedMin = m.view->rect().y - p * m.hidden;
    // The measurements are in view units but the content is moved on the canvas, so the shift is
    // scaled by the view's world scale.
    const float shift = (wantedMin - m.contentMin) * m.view->worldScale().y;
    if (shift == 0.0f) return;
    m.content->setWorldPosition(m.content->worldPosition() + glm::vec2(0.0f, shift));
}

void UiScrollView::scrollBy(float canvasUnits) {
    ScrollMeasure m;
    if (!std::isfinite(canvasUnits) || !measure(*this, m) || m.hidden <= 0.0f) return;
    const float hiddenOnCanvas = m.hidden * m.view->worldScale().y;
    if (hiddenOnCanvas == 0.0f) return;
    // A positive amount moves the content up, which lowers the position. With 200 units hidden at
    // scale 1, scrolling 50 from position 1 gives 0.75.
    verticalNormalizedPosition = std::clamp(verticalNormalizedPosition - canvasUnits / hiddenOnCanvas, 0.0f, 1.0f);
    applyPosition();
}

void UiJoystick::set(float h, float v) {
    // The finite test has to come first, because clamp passes NaN through. An infinite value
    // becomes 0, not 1.
    auto unit = [](float x) { return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f; };
    horizontal = unit(h);
    vertical = unit(v);
}

void UiJoystick::dragTo(glm::vec2 canvasPoint) {
    auto* r = object().getPart<UiRect>();
    if (!r) return;
    const UiRectArea a = r->worldArea();
    const glm::vec2 half = a.size() * 0.5f * handleRange;
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(half.x > 0.0f && half.y > 0.0f)) return;
    glm::vec2 d = (canvasPoint - a.center()) / half;
    const float len = glm::length(d);
    // Limits the stick to a circle and keeps its direction: (3, 4) has length 5 and becomes (0.6,
    // 0.8).
    if (len > 1.0f) d /= len;
    set(d.x, d.y);
}

// ---------------------------------------------------------------- the system

void UiSystem::queueClick(UiButton* b) {
    if (b) queue_.push_back({Kind::Click, Ref<SceneObject>(&b->object()), Ref<UiButton>(b)});
}

void UiSystem::queuePointerDown(SceneObject* element) {
    if (element) queue_.push_back({Kind::Down, Ref<SceneObject>(element), {}});
}

void UiSystem::queuePointerUp(SceneObject* element) {
    if (element) queue_.push_back({Kind::Up, Ref<SceneObject>(element), {}});
}

void UiSystem::dispatch() {
    // Events raised while delivering wait for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (const auto& e : events) {
        if (e.kind == Kind::Click) {
            UiButton* b = e.button.get();
            // Usability is tested at delivery, not when the click was queued, because a handler
            // earlier in this batch may have hidden or disabled the button.
            if (!b || !b->usable()) continue;
            selected = Ref<SceneObject>(&b->object());
            b->click();
            continue;
        }
        SceneObject* o = e.target.get();
        if (!o) continue;
        // Receivers are gathered before any call is made, since a handler may add parts to the
        // object or destroy some while the loop runs. Each one is checked again just before its
        // turn.
        std::vector<Ref<Behaviour>> receivers;
        for (const auto& p : o->parts())
            if (auto* b = dynamic_cast<Behaviour*>(p.get())) receivers.emplace_back(b);
        for (auto& r : receivers) {
            Behaviour* b = r.get();
            if (!b || !b->hadCreation() || !b->live()) continue;
            if (e.kind == Kind::Down) b->pointerDown();
            else b->pointerUp();
        }
    }

    // Runs after the events, so a scroll position set by a handler takes effect in the same
    // dispatch.
    std::vector<Ref<UiScrollView>> views;
    for (auto* sv : scrollViews_)
        if (sv->alive() && sv->enabled && shown(sv->object())) views.emplace_back(sv);
    for (auto& v : views)
        if (v) v->applyIfChanged();
}

void UiScrollView::applyIfChanged() {
    UiRect* view = rectOf(viewport);
    if (!view) view = object().getPart<UiRect>();
    UiRect* c = rectOf(content);
    if (!view || !c) return;
    // The view's measured size, not its own fields: a view that fills a parent grows with it
    // when the screen changes shape.
    auto keyNow = [&] {
        const UiRectArea v = view->rect();
        return std::array<float, 12>{verticalNormalizedPosition, v.width, v.height,
                                     view->anchoredPosition.y, c->sizeDelta.x, c->sizeDelta.y,
                                     c->anchoredPosition.x, c->anchoredPosition.y, c->pivot.y,
                                     c->object().localScale.y, c->anchorMin.y, c->anchorMax.y};
    };
    // The applied_ flag forces the first pass, when there is no earlier key to compare with.
    if (applied_ && keyNow() == appliedKey_) return;
    applyPosition();
    // The key is taken again because applyPosition may have moved the content, whose position is
    // part of the key. Keeping the earlier key would make the next call see a change that came
    // from here.
    appliedKey_ = keyNow();
    applied_ = true;
}

CanvasFit fitCanvas(glm::vec2 design, glm::vec2 screen) {
    if (!(design.x > 0.0f && design.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f) ||
        !std::isfinite(screen.x) || !std::isfinite(screen.y))
        return {};
    // A portrait screen gets the design turned: its long side along the screen's.
    if ((screen.x < screen.y) != (design.x < design.y)) design = {design.y, design.x};
    // The smaller ratio keeps the whole design visible, and the returned size then stretches to
    // fill the screen. A design of 800x600 on a 1200x2400 screen is turned to 600x800, takes
    // min(2, 3) = 2 if the floor is no higher, and gives a canvas of 600x1200. When the floor
    // applies, the canvas can be smaller than the design.
    const float ppu = std::max(kMinPixelsPerUnit, std::min(screen.x / design.x, screen.y / design.y));
    return {screen / ppu, ppu};
}

void UiCanvas::fitTo(const UiScreen& screen) {
    const CanvasFit f = screen.known() ? fitCanvas(referenceSize, screen.logical) : CanvasFit{};
    fitted_ = f.pixelsPerUnit > 0.0f;
    fit_ = f;
}

void UiSystem::setScreen(const UiScreen& s) {
    // An unchanged screen returns early, so the canvases are refitted only when something differs.
    if (s == screen_) return;
    screen_ = s;
    for (UiCanvas* c : canvases_) c->fitTo(s);
}

void UiCanvas::attached() { runtime().ui().add(this); }
void UiCanvas::detached() { runtime().ui().remove(this); }
void UiScrollView::attached() { runtime().ui().add(this); }
void UiScrollView::detached() { runtime().ui().remove(this); }

std::vector<UiCanvas*> UiSystem::shownCanvases() const {
    std::vector<UiCanvas*> out;
    for (UiCanvas* c : canvases_)
        if (c->alive() && c->enabled && shown(c->object())) out.push_back(c);
    // Higher orders come later and so lie on top; the stable sort leaves canvases of equal order
    // in the sequence of canvases_.
    std::stable_sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) { return a->order < b->order; });
    return out;
}

std::vector<UiCanvasDraw> UiSystem::drawOrder(glm::vec2 screen) const {
    std::vector<UiCanvasDraw> out;
    std::set<const SceneObject*> clippers;
    for (const UiScrollView* sv : scrollViews_) {
        // The enabled flag is not consulted here, so a disabled scroll view still clips its
        // content.
        if (!sv->alive() || !shown(sv->object())) continue;
        const SceneObject* vp = sv->viewport.get();
        clippers.insert(vp ? vp : &sv->object());
    }
    const bool onScreen = screen.x > 0.0f && screen.y > 0.0f;
    // Without a screen size the layers get a default mapping, and nothing is dropped for being off
    // screen.
    for (UiCanvas* c : shownCanvases())
        out.push_back({c, onScreen ? canvasMapping(c->size(), screen) : CanvasMapping{}, {}});

    for (auto& layer : out) {
        // Depth first, parents before children; a nested canvas draws as its own layer.
        struct Walk {
            std::vector<UiDrawItem>& items;
            const std::set<const SceneObject*>& clippers;
            const UiRectArea* visible;  // the screen in canvas units, if there is one
            void visit(SceneObject& o, bool clipped, UiRectArea clip) {
                if (!shown(o)) return;
                if (UiRect* r = o.getPart<UiRect>()) {
                    const UiRectArea area = r->worldArea();
                    // The item is stored with the clip it inherited, before its own area is added,
                    // so a viewport clips its descendants but not itself.
                    items.push_back({&o, r, area, clipped, clip});
                    if (clippers.count(&o)) {
                        clip = clipped ? intersect(clip, area) : area;
                        clipped = true;
                        if (visible) {
                            const UiRectArea seen = intersect(clip, *visible);
                            // What lies below this clipper can show only inside clip, so the whole
                            // branch is skipped once none of that is on screen.
                            if (seen.width <= 0.0f || seen.height <= 0.0f) return;
                        }
                    }
                }
                for (SceneObject* c : o.children())
                    if (!c->getPart<UiCanvas>()) visit(*c, clipped, clip);
            }
        };
        const CanvasMapping& m = layer.mapping;
        // Screen y runs down, so the bottom left corner (0, screen.y) gives the canvas minimum and
        // the top right corner the maximum.
        const UiRectArea visible = fromMinMax(m.toCanvas({0.0f, screen.y}), m.toCanvas({screen.x, 0.0f}));
        Walk{layer.items, clippers, onScreen ? &visible : nullptr}.visit(layer.canvas->object(), false, {});
    }
    return out;
}

SceneObject* UiSystem::elementAt(glm::vec2 canvasPoint) const {
    const auto layers = drawOrder();
    // The same canvas point is used for all layers, whereas pointerAt converts its screen point
    // with each layer's own mapping.
    const Found f = topmost(layers, [&](const UiCanvasDraw&) { return canvasPoint; });
    return f.item ? f.item->object : nullptr;
}

UiHit UiSystem::pointerAt(glm::vec2 screenPoint, glm::vec2 screenSize) const {
    const auto layers = drawOrder(screenSize);
    const Found f = topmost(layers, [&](const UiCanvasDraw& l) { return l.mapping.toCanvas(screenPoint); });
    if (!f.item) return {};
    UiHit hit;
    hit.element = hit.target = f.item->object;
    hit.mapping = f.layer->mapping;
    // The target is the nearest button or joystick at or above the hit item, so pressing an image
    // inside a button reaches the button. If there is none, the target stays the item itself.
    for (SceneObject* a = hit.element; a; a = a->parent())
        if (a->getPart<UiButton>() || a->getPart<UiJoystick>()) {
            hit.target = a;
            break;
        }
    return hit;
}

UiButton* UiSystem::buttonAt(glm::vec2 canvasPoint) const {
    for (SceneObject* o = elementAt(canvasPoint); o; o = o->parent())
        if (auto* b = o->getPart<UiButton>()) return b;
    return nullptr;
}

UiScrollView* UiSystem::scrollViewOf(const SceneObject* element) const {
    // Climbing level by level lets the innermost scroll view win. At each level the viewport and
    // content references are compared as well, because a scroll view's content need not sit below
    // it in the tree.
    for (const SceneObject* a = element; a; a = a->parent()) {
        if (auto* sv = a->getPart<UiScrollView>()) return sv;
        for (UiScrollView* sv : scrollViews_)
            if (sv->alive() && sv->object().alive() && (a == sv->viewport.get() || a == sv->content.get())) return sv;
    }
    return nullptr;
}

}  // namespace pw
