#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "engine/runtime.h"
#include "engine/ui.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Screen {
    Runtime rt;
    SceneObject& canvasObj = rt.create("canvas");
    UiCanvas& canvas = canvasObj.addPart<UiCanvas>();
    Screen() { canvas.referenceSize = {1000.0f, 500.0f}; }

    UiRect& rect(const std::string& name, SceneObject* parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                 glm::vec2 size, glm::vec2 pos = {0, 0}) {
        auto& o = rt.create(name, parent ? parent : &canvasObj);
        auto& r = o.addPart<UiRect>();
        r.anchorMin = aMin;
        r.anchorMax = aMax;
        r.pivot = pivot;
        r.sizeDelta = size;
        r.anchoredPosition = pos;
        return r;
    }
    UiRect& box(const std::string& name, SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
        return rect(name, parent, {0, 0}, {0, 0}, {0, 0}, size, pos);
    }
};

void expectArea(const UiRectArea& a, float x, float y, float w, float h) {
    EXPECT_NEAR(a.x, x, 1e-3f);
    EXPECT_NEAR(a.y, y, 1e-3f);
    EXPECT_NEAR(a.width, w, 1e-3f);
    EXPECT_NEAR(a.height, h, 1e-3f);
}

void expectNear(glm::vec2 a, glm::vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

struct Presser : Behaviour {
    int downs = 0, ups = 0;
    void pointerDown() override { ++downs; }
    void pointerUp() override { ++ups; }
};

}  // namespace

TEST(UiLayout, AnchorsPivotSizeAndScalePlaceTheRectangle) {
    struct Case {
        const char* what;
        glm::vec2 aMin, aMax, pivot, size, pos, scale;
        UiRectArea area;
        glm::vec2 pivotOnCanvas;
    };
    const Case cases[] = {
        {"centred point", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {1, 1}, {450, 225, 100, 50}, {500, 250}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {1, 1}, {10, 20, 100, 50}, {10, 20}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {1, 1}, {890, 440, 100, 50}, {990, 490}},
        {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -20}, {0, 0}, {1, 1}, {10, 10, 980, 480}, {500, 250}},
        {"stretched across", {0, .5f}, {1, .5f}, {.5f, 0}, {0, 40}, {0, 5}, {1, 1}, {0, 255, 1000, 40}, {500, 255}},
        {"scaled about a corner pivot", {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {0, 0}, {2, 2}, {500, 250, 200, 100},
         {500, 250}},
        {"scaled about the centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {.5f, .5f},
         {475, 237.5f, 50, 25}, {500, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        UiRect& r = s.rect("r", nullptr, c.aMin, c.aMax, c.pivot, c.size, c.pos);
        r.object().localScale = glm::vec3(c.scale, 1.0f);
        expectArea(r.worldArea(), c.area.x, c.area.y, c.area.width, c.area.height);
        expectNear(r.worldPosition(), c.pivotOnCanvas);
        expectNear(r.worldCorners()[0], {c.area.x, c.area.y});                                   // bottom left
        expectNear(r.worldCorners()[2], {c.area.x + c.area.width, c.area.y + c.area.height});    // top right
        expectNear(r.worldToLocal(r.worldPosition()), {0, 0});
        expectNear(r.localToWorld({r.rect().x, r.rect().y}), {c.area.x, c.area.y});
    }

    // Outside any canvas a rectangle sits at its anchored position.
    Runtime rt;
    auto& free = rt.create("free").addPart<UiRect>();
    free.anchoredPosition = {-40.0f, -300.0f};
    expectNear(free.worldPosition(), {-40.0f, -300.0f});
    free.setWorldPosition({7.0f, 8.0f});
    expectNear(free.anchoredPosition, {7.0f, 8.0f});
}

TEST(UiLayout, ChildrenFollowTheirParentAndKeepTheirPlaceWhenMoved) {
    Screen s;
    UiRect& panel = s.rect("panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {-200, -100}, {100, 50});  // 800 x 400 at (100, 50)
    panel.object().localScale = {2.0f, 0.5f, 1.0f};
    UiRect& inner = s.rect("inner", &panel.object(), {0, 0}, {.5f, 1}, {0, 0}, {0, 0}, {10, 10});
    // The child spans half the panel's local width and its full height, both scaled.
    expectArea(inner.worldArea(), 120, 55, 800, 200);

    // setWorldPosition lands the pivot exactly there through the parent's scale.
    inner.setWorldPosition({300, 100});
    expectNear(inner.worldPosition(), {300, 100});

    struct Case {
        const char* what;
        UiRect* moved;
        SceneObject* to;
    };
    UiRect& loose = s.rect("loose", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {60, 30}, {-100, 40});
    const Case cases[] = {
        {"point anchors into a scaled parent", &loose, &panel.object()},
        {"stretched anchors out to the canvas", &inner, &s.canvasObj},
        {"back into the panel", &inner, &panel.object()},
        {"out of every canvas", &loose, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = c.moved->worldCorners();
        c.moved->setParentKeepWorld(c.to);
        EXPECT_EQ(c.moved->object().parent(), c.to);
        const auto after = c.moved->worldCorners();
        for (size_t k = 0; k < 4; ++k) expectNear(after[k], before[k]);
    }
}

TEST(UiScroll, NormalisedPositionMovesTallContent) {
    Screen s;
    UiRect& view = s.rect("viewport", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 300});  // y 100..400
    UiRect& content = s.rect("content", &view.object(), {.5f, 1}, {.5f, 1}, {.5f, 1}, {200, 1000});
    auto& sv = s.rt.create("scroll", &s.canvasObj).addPart<UiScrollView>();
    sv.viewport = &view.object();
    sv.content = &content.object();

    const struct {
        float p, bottom;
    } cases[] = {{1.0f, -600.0f}, {0.0f, 100.0f}, {0.5f, -250.0f}, {-2.0f, 100.0f}, {7.0f, -600.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        sv.verticalNormalizedPosition = c.p;
        sv.applyPosition();
        EXPECT_NEAR(content.worldArea().y, c.bottom, 1e-2f);
        EXPECT_NEAR(content.worldArea().height, 1000.0f, 1e-2f);
    }

    // Scrolling up by half the hidden length lands half way; the next frame keeps it there.
    sv.verticalNormalizedPosition = 1.0f;
    sv.scrollBy(350.0f);
    EXPECT_NEAR(sv.verticalNormalizedPosition, 0.5f, 1e-5f);
    EXPECT_NEAR(content.worldArea().y, -250.0f, 1e-2f);
    sv.verticalNormalizedPosition = 0.0f;
    s.rt.frame(kDt);
    EXPECT_NEAR(content.worldArea().y, 100.0f, 1e-2f);

    // Content that fits the view is left where it is.
    content.sizeDelta = {200, 100};
    content.anchoredPosition = {0, -20};
    const float y = content.worldArea().y;
    sv.verticalNormalizedPosition = 0.0f;
    sv.applyPosition();
    sv.scrollBy(50.0f);
    EXPECT_EQ(content.worldArea().y, y);
}

TEST(UiButtons, OnlyAUsableButtonRunsItsHandlers) {
    struct Case {
        const char* what;
        void (*spoil)(Screen&, UiButton&);
    };
    const Case cases[] = {
        {"hidden", [](Screen&, UiButton& b) { b.object().hide(); }},
        {"parent hidden", [](Screen& s, UiButton&) { s.canvasObj.hide(); }},
        {"disabled", [](Screen&, UiButton& b) { b.enabled = false; }},
        {"not interactable", [](Screen&, UiButton& b) { b.interactable = false; }},
        {"destroyed", [](Screen& s, UiButton& b) { s.rt.destroy(&b.object()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        UiRect& r = s.box("level 3", nullptr, {0, 0}, {100, 100});
        auto& b = r.object().addPart<UiButton>();
        int runs = 0;
        b.addClickHandler([&] { ++runs; });
        EXPECT_TRUE(b.usable());
        c.spoil(s, b);
        EXPECT_FALSE(b.usable());
        EXPECT_FALSE(b.click());
        s.rt.ui().queueClick(&b);
        s.rt.frame(kDt);
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(s.rt.ui().selected);
    }
}

TEST(UiButtons, QueuedEventsArriveAtTheNextFrameAndSurviveTheirTarget) {
    Screen s;
    UiRect& r = s.box("start", nullptr, {0, 0}, {100, 100});
    auto& b = r.object().addPart<UiButton>();
    auto& presser = r.object().addPart<Presser>();
    Ref<SceneObject> button(&r.object());
    int after = 0;
    b.addClickHandler([&] { s.rt.destroy(&r.object()); });
    b.addClickHandler([&] {
        b.removeAllHandlers();
        ++after;
    });

    s.rt.ui().queuePointerDown(&r.object());
    s.rt.ui().queuePointerUp(&r.object());
    s.rt.ui().queueClick(&b);
    s.rt.ui().queueClick(&b);  // the button is gone by then: dropped
    EXPECT_EQ(presser.downs, 0);
    s.rt.frame(kDt);
    EXPECT_EQ(after, 1);  // handlers copied before running: the second still ran
    EXPECT_FALSE(button);
    EXPECT_FALSE(s.rt.ui().selected);  // the selection went with the destroyed button

    // Reports to an element destroyed before delivery are dropped.
    UiRect& other = s.box("joy", nullptr, {0, 0}, {10, 10});
    auto& p2 = other.object().addPart<Presser>();
    s.rt.ui().queuePointerDown(&other.object());
    s.rt.frame(kDt);
    EXPECT_EQ(p2.downs, 1);
    s.rt.ui().queuePointerUp(&other.object());
    s.rt.destroy(&other.object());
    s.rt.frame(kDt);
}

TEST(UiButtons, ClickSelectsTheButtonAndReportsReachBehaviours) {
    Screen s;
    UiRect& r = s.box("level 7", nullptr, {0, 0}, {100, 100});
    auto& b = r.object().addPart<UiButton>();
    auto& presser = r.object().addPart<Presser>();
    SceneObject* seen = nullptr;
    b.addClickHandler([&] { seen = s.rt.ui().selected.get(); });
    s.rt.ui().queuePointerDown(&r.object());
    s.rt.ui().queuePointerUp(&r.object());
    s.rt.ui().queueClick(&b);
    s.rt.frame(kDt);
    EXPECT_EQ(seen, &r.object());  // the handler already sees the clicked button selected
    EXPECT_EQ(presser.downs, 1);
    EXPECT_EQ(presser.ups, 1);
}

TEST(UiHitTest, TopmostElementByCanvasOrderThenTree) {
    Screen s;  // order 0
    auto& overlayObj = s.rt.create("overlay");  // made first, drawn last
    auto& overlay = overlayObj.addPart<UiCanvas>();
    overlay.referenceSize = {1000, 500};
    overlay.order = 5;

    UiRect& back = s.box("back", nullptr, {0, 0}, {600, 400});
    back.object().addPart<UiImage>();
    UiRect& btn = s.box("button", &back.object(), {100, 100}, {200, 100});
    auto& button = btn.object().addPart<UiButton>();
    UiRect& icon = s.box("icon", &btn.object(), {10, 10}, {50, 50});
    icon.object().addPart<UiImage>();
    s.box("caption", &btn.object(), {0, 0}, {200, 100}).object().addPart<UiLabel>();  // labels let the pointer through
    UiRect& later = s.box("later sibling", nullptr, {500, 300}, {200, 100});
    later.object().addPart<UiImage>();
    UiRect& hidden = s.box("hidden", nullptr, {0, 0}, {1000, 500});
    hidden.object().addPart<UiImage>();
    hidden.object().hide();
    UiRect& top = s.box("popup", &overlayObj, {0, 300}, {100, 100});
    top.object().addPart<UiImage>();

    // A scroll view clips its content to the viewport.
    UiRect& vp = s.box("viewport", nullptr, {700, 0}, {200, 100});
    UiRect& content = s.box("content", &vp.object(), {0, -400}, {200, 500});
    auto& sv = s.rt.create("scroll", &s.canvasObj).addPart<UiScrollView>();
    sv.viewport = &vp.object();
    sv.content = &content.object();
    UiRect& deep = s.box("level 90", &content.object(), {0, 0}, {200, 50});  // at y -400..-350: out of view
    deep.object().addPart<UiButton>();
    UiRect& shown = s.box("level 2", &content.object(), {0, 420}, {200, 50});  // at y 20..70
    auto& shownButton = shown.object().addPart<UiButton>();

    const struct {
        glm::vec2 at;
        SceneObject* element;
        UiButton* button;
    } cases[] = {
        {{250, 150}, &btn.object(), &button},      // the button over its parent
        {{120, 120}, &icon.object(), &button},     // a child image: its button is the parent's
        {{550, 350}, &later.object(), nullptr},    // a later sibling is on top of the back
        {{50, 350}, &top.object(), nullptr},       // the higher canvas wins
        {{20, 20}, &back.object(), nullptr},       // hidden elements do not count
        {{750, 50}, &shown.object(), &shownButton},
        {{750, -370}, nullptr, nullptr},           // clipped away by the viewport
        {{950, 450}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        s.rt.ui().selected = nullptr;
        EXPECT_EQ(s.rt.ui().elementAt(c.at), c.element);
        EXPECT_EQ(s.rt.ui().buttonAt(c.at), c.button);
    }

    const auto layers = s.rt.ui().drawOrder();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].canvas, &s.canvas);
    EXPECT_EQ(layers[1].canvas, &overlay);
    std::vector<std::string> names;
    for (const auto& item : layers[0].items) names.push_back(item.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"back", "button", "icon", "caption", "later sibling", "viewport",
                                               "content", "level 90", "level 2"}));
    EXPECT_FALSE(layers[0].items[5].clipped);
    EXPECT_TRUE(layers[0].items[8].clipped);
    expectArea(layers[0].items[8].clip, 700, 0, 200, 100);
}

// The same rule on a screen: each canvas fitted into it, a point in pixels from the top left.
TEST(UiHitTest, PointerOnTheScreenFindsTheElementAndWhatTakesItsReports) {
    Screen s;                              // 1000 x 500 on 2000 x 1200: scale 2, 100 px above and below
    const glm::vec2 kScreenSize{2000, 1200};
    auto at = [](glm::vec2 canvas) { return glm::vec2(canvas.x * 2.0f, 1100.0f - canvas.y * 2.0f); };

    UiRect& stick = s.box("stick", nullptr, {0, 0}, {200, 200});
    stick.object().addPart<UiJoystick>();
    s.box("knob", &stick.object(), {50, 50}, {100, 100}).object().addPart<UiImage>();
    UiRect& back = s.box("back", nullptr, {0, 300}, {300, 200});
    back.object().addPart<UiImage>();
    s.box("off", &back.object(), {0, 0}, {100, 100}).object().addPart<UiImage>().enabled = false;
    UiRect& list = s.box("list", nullptr, {600, 100}, {300, 300});
    auto& sv = list.object().addPart<UiScrollView>();
    UiRect& vp = s.box("viewport", &list.object(), {10, 10}, {280, 280});
    UiRect& content = s.box("content", &vp.object(), {0, 0}, {280, 280});
    sv.viewport = &vp.object();
    sv.content = &content.object();
    UiRect& row = s.box("row", &content.object(), {0, 0}, {280, 50});
    row.object().addPart<UiImage>();
    row.object().addPart<UiButton>();
    // Drawn over everything, yet the pointer goes through it.
    s.box("frame", nullptr, {0, 0}, {1000, 500}).object().addPart<UiImage>().letsPointerThrough = true;

    const struct {
        glm::vec2 canvas;
        const char *element, *target;
        bool scrolls;
    } cases[] = {
        {{100, 100}, "knob", "stick", false},  // a child of the stick reports to the stick
        {{20, 20}, "stick", "stick", false},   // the stick itself takes the pointer
        {{605, 250}, "list", "list", true},    // the scroll view's margin round its viewport
        {{700, 130}, "row", "row", true},      // a row of the list scrolls it
        {{50, 350}, "back", "back", false},    // a switched-off image lets the pointer through
        {{500, 450}, nullptr, nullptr, false}, // only the frame is here
        {{500, 520}, nullptr, nullptr, false}, // above the canvas, on the screen's margin
    };
    auto name = [](const SceneObject* o) { return o ? o->name : std::string("(none)"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.x << "," << c.canvas.y);
        const UiHit hit = s.rt.ui().pointerAt(at(c.canvas), kScreenSize);
        EXPECT_EQ(name(hit.element), c.element ? c.element : "(none)");
        EXPECT_EQ(name(hit.target), c.target ? c.target : "(none)");
        if (!hit) continue;
        EXPECT_EQ(hit.mapping.scale, 2.0f);
        expectNear(hit.mapping.offset, {0, 100});
        EXPECT_EQ(s.rt.ui().scrollViewOf(hit.element), c.scrolls ? &sv : nullptr);
    }

    // A list slid off the screen leaves out all it holds, on that screen only.
    list.anchoredPosition.x = 1200.0f;
    auto names = [&](glm::vec2 screen) {
        std::vector<std::string> out;
        for (const auto& layer : s.rt.ui().drawOrder(screen))
            for (const auto& item : layer.items) out.push_back(item.object->name);
        return out;
    };
    EXPECT_EQ(names(kScreenSize), (std::vector<std::string>{"stick", "knob", "back", "off", "list", "viewport", "frame"}));
    EXPECT_EQ(names({}), (std::vector<std::string>{"stick", "knob", "back", "off", "list", "viewport", "content", "row",
                                                   "frame"}));
}

TEST(UiJoystickValues, StayInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float h, v, wantH, wantV;
    } cases[] = {{0.3f, -0.4f, 0.3f, -0.4f}, {2.0f, -3.0f, 1.0f, -1.0f}, {nan, 0.5f, 0.0f, 0.5f}};
    Screen s;
    UiRect& r = s.box("joystick", nullptr, {0, 0}, {200, 200});
    auto& joy = r.object().addPart<UiJoystick>();
    for (const auto& c : cases) {
        joy.set(c.h, c.v);
        EXPECT_EQ(joy.horizontal, c.wantH);
        EXPECT_EQ(joy.vertical, c.wantV);
    }
    joy.dragTo({150, 100});  // half way to the right edge
    EXPECT_NEAR(joy.horizontal, 0.5f, 1e-6f);
    EXPECT_NEAR(joy.vertical, 0.0f, 1e-6f);
    joy.dragTo({1000, 1000});  // far off: held on the unit circle
    EXPECT_NEAR(std::hypot(joy.horizontal, joy.vertical), 1.0f, 1e-5f);
    joy.release();
    EXPECT_EQ(joy.horizontal, 0.0f);
}

// The canvas rule: the design fitted to the screen on both sides, the rest of the screen more
// canvas, the scale never under its floor.
TEST(CanvasFit, FollowsTheScreensShape) {
    struct Case {
        glm::vec2 screen, size;
        float ppu;
    };
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}, 1.0f},
        {{1280, 720}, {1920, 1080}, 2.0f / 3.0f},    // the desktop look as before
        {{2560, 1080}, {2560, 1080}, 1.0f},          // wider: more canvas at the sides
        {{1280, 1024}, {1920, 1536}, 2.0f / 3.0f},   // squarer: more above
        {{1080, 1920}, {1080, 1920}, 1.0f},          // portrait: the design turned
        {{768, 1024}, {1440, 1920}, 1024.0f / 1920.0f},
        {{412, 915}, {824, 1830}, 0.5f},             // a phone: the floor
        {{915, 412}, {1830, 824}, 0.5f},
        {{360, 640}, {720, 1280}, 0.5f},
    };
    for (const Case& c : cases) {
        const CanvasFit f = fitCanvas({1920, 1080}, c.screen);
        EXPECT_NEAR(f.pixelsPerUnit, c.ppu, 1e-5f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(f.size.x, c.size.x, 0.05f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(f.size.y, c.size.y, 0.05f) << c.screen.x << "x" << c.screen.y;
    }
    for (glm::vec2 bad : {glm::vec2(0, 0), glm::vec2(-5, 100), glm::vec2(NAN, 100), glm::vec2(INFINITY, 100)})
        EXPECT_EQ(fitCanvas({1920, 1080}, bad).pixelsPerUnit, 0.0f);
    EXPECT_EQ(fitCanvas({0, 1080}, {800, 600}).pixelsPerUnit, 0.0f);

    // A canvas follows the screen it is given, and one made later follows it too; one that
    // does not follow keeps its size.
    Runtime local;
    SceneObject& a = local.create("a");
    auto& ca = a.addPart<UiCanvas>();
    EXPECT_EQ(ca.size(), glm::vec2(1920, 1080));
    EXPECT_EQ(ca.pixelsPerUnit(), 0.0f);
    local.ui().setScreen({{412, 915}, 2.625f});
    EXPECT_NEAR(ca.size().x, 824.0f, 0.05f);
    SceneObject& b = local.create("b");
    auto& cb = b.addPart<UiCanvas>();
    EXPECT_NEAR(cb.size().y, 1830.0f, 0.05f);
    SceneObject& c = local.create("c");
    auto& cc = c.addPart<UiCanvas>();
    cc.followsScreen = false;
    local.ui().setScreen({{915, 412}, 2.625f});
    EXPECT_NEAR(ca.size().x, 1830.0f, 0.05f);
    EXPECT_EQ(cc.size(), glm::vec2(1920, 1080));
    cc.followsScreen = true;  // and one that is told to follow again does so at once
    EXPECT_NEAR(cc.size().x, 1830.0f, 0.05f);
    local.ui().setScreen({});  // no screen: the design again
    EXPECT_EQ(ca.size(), glm::vec2(1920, 1080));
}

TEST(CanvasMapping, FitsKeepsAspectAndRoundTrips) {
    struct Case {
        glm::vec2 reference, screen;
        float scale;
        glm::vec2 offset;
    };
    const Case cases[] = {
        {{1920, 1080}, {1280, 720}, 2.0f / 3.0f, {0, 0}},   // same shape
        {{1920, 1080}, {2560, 1080}, 1.0f, {320, 0}},        // wider: bars at the sides
        {{1920, 1080}, {1080, 1920}, 0.5625f, {0, 656.25f}}, // taller: bars above and below
        {{1920, 1080}, {40, 30}, 40.0f / 1920.0f, {0, 3.75f}},
    };
    for (const auto& c : cases) {
        const CanvasMapping m = canvasMapping(c.reference, c.screen);
        EXPECT_NEAR(m.scale, c.scale, 1e-5f);
        EXPECT_NEAR(m.offset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(m.offset.y, c.offset.y, 1e-3f);
        // Canvas y runs up from the bottom, the screen's down from the top.
        const glm::vec2 bottomLeft = m.toScreen({0, 0});
        EXPECT_NEAR(bottomLeft.y, c.screen.y - c.offset.y, 1e-3f);
        const glm::vec2 p{300, 700};
        const glm::vec2 back = m.toCanvas(m.toScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // A minimised window or an empty canvas must not divide by zero.
    for (auto [ref, scr] : {std::pair{glm::vec2(1920, 1080), glm::vec2(0, 0)}, {glm::vec2(0, 0), glm::vec2(800, 600)}}) {
        const CanvasMapping m = canvasMapping(ref, scr);
        const glm::vec2 q = m.toCanvas({10, 10});
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
}
