// The window's pure helpers: canvas fitting, joystick and touch mapping, water frames,
// sparkles, the girl's pose, letter cards, meshes and picture rows. No window needed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include <SDL.h>

#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/input_map.h"
#include "platform/meshes.h"
#include "platform/scene_renderer.h"
#include "platform/screenshot.h"
#include "platform/ui_renderer.h"

namespace pw {
namespace {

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

TEST(JoystickMapping, OffsetOverRadiusInsideTheUnitCircle) {
    const glm::vec2 centre{200, 500};
    struct Case {
        glm::vec2 point, expected;
    };
    const Case cases[] = {
        {{200, 500}, {0, 0}},
        {{250, 500}, {0.5f, 0}},
        {{200, 400}, {0, 1}},    // up the screen is up on the stick
        {{200, 650}, {0, -1}},   // past the rim: clamped
        {{500, 200}, {0.70711f, 0.70711f}},
        {{130, 570}, {-0.7f, -0.7f}},  // inside the rim: linear, not pushed out
    };
    for (const auto& c : cases) {
        const glm::vec2 v = joystickFromPoint(centre, 100.0f, c.point);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(joystickFromPoint(centre, 0.0f, {300, 300}), glm::vec2(0.0f));
    EXPECT_EQ(joystickFromPoint(centre, std::nanf(""), {300, 300}), glm::vec2(0.0f));
}

TEST(KeyboardStick, ArrowsAndOppositesAndDiagonals) {
    EXPECT_EQ(keyboardStick(false, false, false, false), glm::vec2(0, 0));
    EXPECT_EQ(keyboardStick(true, false, false, false), glm::vec2(0, 1));
    EXPECT_EQ(keyboardStick(true, true, true, false), glm::vec2(-1, 0));
    const glm::vec2 d = keyboardStick(true, false, false, true);
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    EXPECT_GT(d.x, 0.0f);
    EXPECT_GT(d.y, 0.0f);
}

TEST(KeyNames, TheKeysTheGameReads) {
    const std::pair<int, const char*> keys[] = {
        {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_UP, "up"},   {SDLK_DOWN, "down"},
        {SDLK_LEFT, "left"},     {SDLK_RIGHT, "right"}, {SDLK_w, "w"},     {SDLK_a, "a"},
        {SDLK_s, "s"},           {SDLK_d, "d"},         {SDLK_c, "c"},     {SDLK_F11, "f11"},
        {SDLK_RETURN, "return"}, {SDLK_q, ""},          {SDLK_F1, ""},
    };
    for (auto [code, name] : keys) EXPECT_EQ(keyName(code), name) << code;
}

TEST(TouchGestures, OneFingerDragsTwoFingersPanAndPinch) {
    TouchGestures t;
    t.down(7, {100, 100});
    t.move(7, {120, 90});
    auto e = t.take();
    EXPECT_NEAR(e.axes.x, 2.0f, 1e-5f);
    EXPECT_NEAR(e.axes.y, 1.0f, 1e-5f);  // up the screen is positive
    EXPECT_TRUE(e.button0);
    EXPECT_FALSE(e.button1);
    EXPECT_EQ(t.take().axes, glm::vec2(0.0f));  // taken once

    // A second finger: moving both apart by 20 px pinches out, no drag.
    t.down(9, {220, 90});
    t.move(7, {110, 90});
    t.move(9, {230, 90});
    e = t.take();
    EXPECT_FALSE(e.button0);
    EXPECT_TRUE(e.button1);
    EXPECT_NEAR(e.wheel, 0.2f, 1e-4f);
    EXPECT_NEAR(e.axes.x, 0.0f, 1e-4f);
    // Both fingers down the screen by 30 px: a pan, no zoom.
    t.move(7, {110, 120});
    t.move(9, {230, 120});
    e = t.take();
    EXPECT_NEAR(e.axes.y, -3.0f, 1e-4f);
    EXPECT_NEAR(e.wheel, 0.0f, 1e-4f);

    // The first finger lifts: the other one is the primary now.
    t.up(7);
    EXPECT_EQ(t.primary(), 9);
    t.move(42, {0, 0});  // an unknown finger changes nothing
    e = t.take();
    EXPECT_TRUE(e.button0);
    EXPECT_EQ(e.axes, glm::vec2(0.0f));
    t.up(9);
    e = t.take();
    EXPECT_FALSE(e.button0 || e.button1);
    EXPECT_EQ(t.primary(), -1);
}

TEST(WaterFrames, MaterialNamesAFrameElseTimeCycles) {
    EXPECT_EQ(waterFrameFor("water0", 5.0), 0);
    EXPECT_EQ(waterFrameFor("water7", 0.0), 7);
    EXPECT_EQ(waterFrameFor("water15", 0.0), 15);
    // Not one of the sixteen: cycle with time, ten frames a second.
    for (const char* m : {"", "water", "water16", "water-1", "waterx", "pond"}) {
        EXPECT_EQ(waterFrameFor(m, 0.0), 0) << m;
        EXPECT_EQ(waterFrameFor(m, 0.35), 3) << m;
        EXPECT_EQ(waterFrameFor(m, 1.65), 0) << m;  // wraps after 16 frames
    }
    EXPECT_EQ(waterFrameFor("", -3.0), 0);
    EXPECT_EQ(waterFrameFor("", 1e12), int(std::fmod(std::floor(1e13), 16.0)));
}

TEST(WaterFrames, RippleFramesTileAndMove) {
    const int size = 32;
    const auto a = rippleFrame(0, kWaterFrames, size), b = rippleFrame(5, kWaterFrames, size);
    ASSERT_EQ(a.size(), size_t(size * size * 4));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, rippleFrame(kWaterFrames, kWaterFrames, size));  // the flip-book loops
    // Neighbouring pixels across the seam differ no more than neighbours inside.
    auto px = [&](int x, int y) { return int(a[size_t((y * size + x) * 4 + 2)]); };
    int inside = 0, seam = 0;
    for (int y = 0; y < size; ++y) {
        inside = std::max(inside, std::abs(px(1, y) - px(0, y)));
        seam = std::max(seam, std::abs(px(size - 1, y) - px(0, y)));
    }
    EXPECT_LE(seam, inside * 2 + 4);
    EXPECT_EQ(rippleFrame(0, 0, 0).size(), size_t(4));  // odd sizes do not crash
}

TEST(Sparkle, GrowsAndFadesOverASecond) {
    SparkleLook early, late, gone;
    ASSERT_TRUE(sparkleLook(0.0, early));
    ASSERT_TRUE(sparkleLook(0.8, late));
    EXPECT_GT(late.radius, early.radius);
    EXPECT_LT(late.alpha, early.alpha);
    EXPECT_FALSE(sparkleLook(1.0, gone));
    EXPECT_FALSE(sparkleLook(-0.1, gone));
}

TEST(GirlPose, StatesMoveTheLimbsTheirOwnWay) {
    const GirlPose idle = girlPose("Idle", 0.3f, 1.0);
    EXPECT_FLOAT_EQ(idle.lift, 0.0f);
    EXPECT_FLOAT_EQ(idle.lean, 0.0f);

    // Running: legs swing against each other and swap over half a cycle.
    const GirlPose a = girlPose("Run", 0.25f, 0), b = girlPose("Run", 0.75f, 0);
    EXPECT_GT(a.legLeft * a.legRight, -1.0f);
    EXPECT_LT(a.legLeft * a.legRight, 0.0f);
    EXPECT_LT(a.legLeft * b.legLeft, 0.0f);
    EXPECT_LT(a.armLeft * a.legLeft, 0.0f);  // arm against leg

    const GirlPose takeOff = girlPose("Jump", 0.0f, 0), top = girlPose("Jump", 0.5f, 0);
    EXPECT_GT(top.lift, takeOff.lift + 0.3f);
    EXPECT_GT(top.armLeft, 1.0f);  // arms up

    const GirlPose down = girlPose("Falls", 0.5f, 0), up = girlPose("Falls", 1.0f, 0);
    EXPECT_GT(down.lean, 1.0f);  // face forward on the grass
    EXPECT_NEAR(up.lean, 0.0f, 1e-4f);

    // Times past the end of a clip, as looping clips give, stay sane.
    for (const char* s : {"Run", "Jump", "Falls", "Idle", "", "unknown"}) {
        const GirlPose p = girlPose(s, 1e6f, 1e9);
        for (float v : {p.armLeft, p.armRight, p.legLeft, p.legRight, p.lean, p.lift, p.breathe})
            EXPECT_TRUE(std::isfinite(v)) << s;
    }
}

TEST(LetterCard, GlyphCroppedToFillTheCardWithARingAroundIt) {
    // A 10 x 10 glyph in the corner of a 40 x 40 bitmap, on a 64 card with a 4 px ring:
    // cropped and scaled to 52 x 52 in the middle of the card.
    std::vector<uint8_t> bitmap(40 * 40 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) bitmap[size_t((y * 40 + x) * 4 + 3)] = 255;
    const auto card = letterCard(bitmap, 40, 40, 64, 4);
    ASSERT_EQ(card.size(), size_t(64 * 64 * 4));
    auto at = [&](int x, int y, int ch) { return int(card[size_t((y * 64 + x) * 4 + ch)]); };
    for (auto [x, y] : {std::pair{32, 32}, {7, 7}, {56, 56}}) {
        EXPECT_EQ(at(x, y, 0), 255) << x << "," << y;  // fill, ring under it
        EXPECT_EQ(at(x, y, 1), 255) << x << "," << y;
    }
    EXPECT_EQ(at(4, 32, 0), 0);  // just outside the glyph: ring only
    EXPECT_EQ(at(4, 32, 1), 255);
    EXPECT_EQ(at(0, 0, 3), 0);   // the card's corner stays clear
    // Bad or empty bitmaps give a clear card, not a crash.
    const std::vector<uint8_t> clear(16 * 16 * 4, 0);
    EXPECT_EQ(letterCard({}, 10, 10, 16, 2), clear);
    EXPECT_EQ(letterCard(bitmap, -1, 10, 16, 2), clear);
    EXPECT_EQ(letterCard(std::vector<uint8_t>(40 * 40 * 4, 0), 40, 40, 16, 2), clear);
    EXPECT_TRUE(letterCard(bitmap, 40, 40, 0, 2).empty());
}

TEST(Meshes, EveryNamedModelIsWellFormed) {
    for (const auto& name : modelNames()) {
        if (name == "sky" || name == "girl") continue;  // drawn another way
        const MeshData m = buildModel(name);
        ASSERT_FALSE(m.empty()) << name;
        EXPECT_EQ(m.indices.size() % 3, 0u) << name;
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
        for (const auto& v : m.vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z)) << name;
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
        }
    }
    EXPECT_EQ(buildModel("no such thing").indices.size(), makeBox().indices.size());
    EXPECT_FALSE(isKnownModel("dragon"));
    const auto girl = buildGirlParts();
    ASSERT_EQ(girl.size(), size_t(GirlPart::Count));
    for (const auto& p : girl) EXPECT_FALSE(p.mesh.empty());
}

TEST(Meshes, ClosedShapesFaceOutwardAndDiscsFaceUp) {
    // Back faces are culled: a triangle wound the wrong way would vanish on screen.
    for (const MeshData& m : {makeBox(), makeSphere(), makeCylinder(), makeCone()}) {
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                            c = m.vertices[m.indices[i + 2]].position;
            const glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::length(n) < 1e-7f) continue;  // the poles' slivers
            EXPECT_GE(glm::dot(n, (a + b + c) / 3.0f), 0.0f);
        }
    }
    const MeshData disc = makeDisc(12, 3, 1.0f);
    for (size_t i = 0; i < disc.indices.size(); i += 3) {
        const glm::vec3 a = disc.vertices[disc.indices[i]].position, b = disc.vertices[disc.indices[i + 1]].position,
                        c = disc.vertices[disc.indices[i + 2]].position;
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << i;
    }
}

TEST(PickCamera, ActiveCameraWithTheHighestDepth) {
    Runtime rt;
    EXPECT_EQ(pickCamera(rt), nullptr);
    auto& low = rt.create("low").addPart<Camera>();
    auto& high = rt.create("high").addPart<Camera>();
    auto& higher = rt.create("higher").addPart<Camera>();
    low.depth = 0;
    high.depth = 1;
    higher.depth = 5;
    EXPECT_EQ(pickCamera(rt), &higher);
    higher.object().hide();
    EXPECT_EQ(pickCamera(rt), &high);
    high.enabled = false;
    EXPECT_EQ(pickCamera(rt), &low);
    auto& tie = rt.create("tie").addPart<Camera>();
    tie.depth = 0;
    EXPECT_EQ(pickCamera(rt), &tie);  // the later one draws on top
}

TEST(Pictures, RowsFlipAndBadFilesFailInOneLine) {
    std::vector<uint8_t> px = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};  // 1 x 3
    flipRows(px, 1, 3);
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
    std::vector<uint8_t> odd = {9, 9, 9, 9};
    flipRows(odd, 5, 5);  // too small for its size: left alone
    EXPECT_EQ(odd, (std::vector<uint8_t>{9, 9, 9, 9}));

    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", std::vector<uint8_t>(16, 255), 2, 2, error));
    EXPECT_NE(error.find("screenshot"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(writePng("/tmp/never.png", {}, 2, 2, error));

    const std::string file = ::testing::TempDir() + "pw_flip.png";
    ASSERT_TRUE(writePng(file, std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4, error)) << error;
    std::remove(file.c_str());
}

}  // namespace
}  // namespace pw
