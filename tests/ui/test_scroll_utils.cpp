/*
 * Checks the UIExtensions helpers that centre an item in a scroll view, turn a distance into a
 * scroll fraction and carry an item's box into another rectangle's space. Each test builds its own
 * ScrollFixture, a small canvas tree, and compares the view's position or world rectangles with
 * worked values. In the centring test scrollTo runs before the helper, so that it starts from a
 * known position, where 1 shows the content's top and 0 its bottom.
 */
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "ui/ui_manager.h"

using namespace pw;

namespace {

// A 200 x 600 scroll view in the middle of the canvas with a 500 tall viewport, its
// content hung from the viewport's top, and one 50 x 50 item `depth` below that top.
struct ScrollFixture {
    Runtime rt;
    UiScrollView* view = nullptr;
    UiRect* viewport = nullptr;
    UiRect* content = nullptr;
    UiRect* item = nullptr;

    ScrollFixture(float contentHeight, float depth) {
        auto& canvas = rt.create("canvas");
        canvas.addPart<UiCanvas>();
        auto& scroll = rt.create("scroll", &canvas);
        scroll.addPart<UiRect>().sizeDelta = {200.0f, 600.0f};
        view = &scroll.addPart<UiScrollView>();
        auto& vp = rt.create("viewport", &scroll);
        viewport = &vp.addPart<UiRect>();
        viewport->anchorMin = {0.0f, 0.0f};
        viewport->anchorMax = {1.0f, 1.0f};
        // The anchors stretch this to the 200 x 600 parent, so the delta is taken off that size:
        // 200 wide and 600 - 100 = 500 tall.
        viewport->sizeDelta = {0.0f, -100.0f};
        auto& c = rt.create("content", &vp);
        content = &c.addPart<UiRect>();
        content->anchorMin = content->anchorMax = {0.5f, 1.0f};
        content->pivot = {0.5f, 1.0f};
        content->sizeDelta = {80.0f, contentHeight};
        auto& it = rt.create("item", &c);
        item = &it.addPart<UiRect>();
        item->anchorMin = item->anchorMax = {0.5f, 1.0f};
        item->sizeDelta = {50.0f, 50.0f};
        item->anchoredPosition = {0.0f, -depth};
        // The view links scene objects, while the fixture's members of the same names hold their
        // rectangles.
        view->viewport = &vp;
        view->content = &c;
    }
    void scrollTo(float p) {
        // Set before applyPosition, which takes no argument and works from what the view holds.
        view->verticalNormalizedPosition = p;
        view->applyPosition();
    }
    float itemCentreY() const { return item->worldArea().center().y; }
    float viewCentreY() const { return viewport->worldArea().center().y; }
};

}  // namespace

TEST(ScrollToCentre, MovesTheItemToTheMiddleOrClamps) {
    struct Case {
        const char* what;
        float contentHeight, start, depth, expected;
        bool centred;
    };
    // 1700 of content in a 500 viewport hides 1200. An item at 850 is 600 below the middle at 250,
    // so the position drops from 1 by 600 / 1200 to 0.5. An item at 100 would need 1 + 150 / 1200
    // = 1.125, which is clamped to 1. With nothing hidden the position stays as it was.
    const Case cases[] = {
        {"already in the middle", 1700.0f, 1.0f, 250.0f, 1.0f, true},
        {"half way down", 1700.0f, 1.0f, 850.0f, 0.5f, true},
        {"beyond the bottom", 1700.0f, 1.0f, 5000.0f, 0.0f, false},
        {"beyond the top", 1700.0f, 0.0f, 100.0f, 1.0f, false},
        {"nothing hidden", 500.0f, 0.3f, 400.0f, 0.3f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollFixture f(c.contentHeight, c.depth);
        f.scrollTo(c.start);
        UIExtensions::ScrollToCeneter(*f.view, *f.item);
        EXPECT_NEAR(f.view->verticalNormalizedPosition, c.expected, 1e-5f);
        // A clamped view stops short of the item, so the centres can only meet in the other cases.
        if (c.centred) {
            EXPECT_NEAR(f.itemCentreY(), f.viewCentreY(), 1e-2f);
        }
    }
}

TEST(ScrollToCentre, WithoutViewportTheViewsOwnRectangleServes) {
    ScrollFixture f(1700.0f, 850.0f);
    EXPECT_NEAR(UIExtensions::NormalizeScrollDistance(*f.view, 1, 600.0f), 600.0f / 1200.0f, 1e-6f);
    // Content narrower than the view makes the divisor negative: 60 / -120 = -0.5 comes back with
    // its sign.
    EXPECT_NEAR(UIExtensions::NormalizeScrollDistance(*f.view, 0, 60.0f), 60.0f / (80.0f - 200.0f), 1e-6f);
    f.view->viewport = nullptr;
    EXPECT_NEAR(UIExtensions::NormalizeScrollDistance(*f.view, 1, 600.0f), 600.0f / 1100.0f, 1e-6f);
    f.view->content = nullptr;  // an empty content box: the whole view counts against it
    EXPECT_NEAR(UIExtensions::NormalizeScrollDistance(*f.view, 1, 600.0f), -1.0f, 1e-6f);
}

TEST(TransformBounds, BoxOfTheCornersInTheTargetsSpace) {
    ScrollFixture f(1700.0f, 250.0f);
    const AxisBox none = UIExtensions::TransformBoundsTo(nullptr, *f.viewport);
    EXPECT_EQ(none.center, glm::vec3(0.0f));
    EXPECT_EQ(none.size, glm::vec3(0.0f));

    const AxisBox box = UIExtensions::TransformBoundsTo(f.item, *f.viewport);
    EXPECT_NEAR(box.center.x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.center.y, 0.0f, 1e-3f);  // the viewport's centre is its pivot
    EXPECT_NEAR(box.size.x, 50.0f, 1e-3f);
    EXPECT_NEAR(box.size.y, 50.0f, 1e-3f);
    EXPECT_EQ(box.size.z, 0.0f);
    // The shared buffer holds the source's world corners.
    const auto world = f.item->worldCorners();
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(glm::vec2(UIExtensions::corners[k]), world[k]);

    // A half-scale rectangle elsewhere on the canvas sees the box twice as big.
    auto& half = f.rt.create("half", f.view->object().parent());
    half.localScale = glm::vec3(0.5f, 0.5f, 1.0f);
    const AxisBox big = UIExtensions::TransformBoundsTo(f.item, half.addPart<UiRect>());
    EXPECT_NEAR(big.size.x, 100.0f, 1e-3f);
    EXPECT_NEAR(big.size.y, 100.0f, 1e-3f);
}
