/*
 * Checks which renderers the cameras of a runtime can see, and how a change in that reaches the
 * behaviours on the same object. Each test builds its own Runtime, so cameras and objects do not
 * carry over from one test to another. Two paths are exercised: inView and topCamera are asked
 * directly and answer without a frame having run, while visible() and the visible/invisible
 * reports are checked after rt.frame. The reports land in a string log owned by the test, which
 * makes their order and number part of what is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/maths.h"
#include "engine/runtime.h"
#include "engine/visibility.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 60.0;

// Writes each report into a log it does not own. The pointer starts null and the hooks use it
// unchecked, so a test must set it before the first frame.
struct SeenLog : Behaviour {
    std::vector<std::string>* log = nullptr;
    void becameVisible() override { log->push_back("visible"); }
    void becameInvisible() override { log->push_back("invisible"); }
};

// Yaw 0 looks along +z and yaw 90 along +x, which the positions in the tests rely on.
Camera& addCamera(Runtime& rt, const std::string& name, glm::vec3 pos, float yaw) {
    auto& o = rt.create(name);
    o.setPosition(pos);
    o.setRotation(fromEulerDegrees({0, yaw, 0}));
    return o.addPart<Camera>();
}

}  // namespace

TEST(Visibility, FrustumOfACameraLookingAlongItsForward) {
    // About 5.77, the half height of the view at z = 10. The edge cases below are offsets from it,
    // so they hold only for a camera with a 60 degree vertical field of view.
    const float top = 10.0f * std::tan(glm::radians(30.0f));  // vertical half angle 30 at distance 10
    struct Case {
        const char* name;
        glm::vec3 pos;
        float yaw = 0.0f;  // the renderer's own turn
        glm::vec3 scale{1.0f};
        // Given in the object's own space, so it turns with the object: from z = -3 a centre of +6
        // ends at z = 3, in front of the camera, but with yaw 180 it ends at z = -9, behind it.
        glm::vec3 boundsCenter{0.0f};
        bool seen;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 0, {1, 1, 1}, {0, 0, 0}, true},
        {"behind", {0, 0, -10}, 0, {1, 1, 1}, {0, 0, 0}, false},
        {"beyond the far plane", {0, 0, 501}, 0, {1, 1, 1}, {0, 0, 0}, false},
        {"closer than the near plane but reaching it", {0, 0, -0.3f}, 0, {1, 1, 1}, {0, 0, 0}, true},
        {"just over the top edge", {0, top + 0.6f, 10}, 0, {1, 1, 1}, {0, 0, 0}, false},
        {"its bounds cross the top edge", {0, top + 0.4f, 10}, 0, {1, 1, 1}, {0, 0, 0}, true},
        {"scaled bounds reach in", {0, top + 1.2f, 10}, 0, {1, 3, 0.5f}, {0, 0, 0}, true},
        {"wide aspect sees further sideways", {10.5f, 0, 10}, 0, {1, 1, 1}, {0, 0, 0}, true},
        {"outside the side edge", {11.5f, 0, 10}, 0, {1, 1, 1}, {0, 0, 0}, false},
        {"bounds centre carried in front", {0, 0, -3}, 0, {1, 1, 1}, {0, 0, 6}, true},
        {"bounds centre turned behind", {0, 0, -3}, 180, {1, 1, 1}, {0, 0, 6}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        Camera& cam = addCamera(rt, "cam", {0, 0, 0}, 0.0f);
        auto& o = rt.create("thing");
        o.setPosition(c.pos);
        o.setRotation(fromEulerDegrees({0, c.yaw, 0}));
        o.localScale = c.scale;
        auto& r = o.addPart<Renderer>();
        r.boundsCenter = c.boundsCenter;
        std::vector<std::string> heard;
        o.addPart<SeenLog>().log = &heard;  // visibility is kept where a behaviour listens
        // Asked before any frame, so this tests the geometry alone; the frame after it must bring
        // the stored visible() to the same answer.
        EXPECT_EQ(rt.visibility().inView(cam, r), c.seen);
        rt.frame(kDt);
        EXPECT_EQ(r.visible(), c.seen);
    }
}

TEST(Visibility, CameraTurnsAndSwitchesOff) {
    Runtime rt;
    Camera& cam = addCamera(rt, "cam", {0, 0, 0}, 90.0f);  // looks along +x
    auto& east = rt.create("east");
    east.setPosition({10, 0, 0});
    auto& re = east.addPart<Renderer>();
    auto& north = rt.create("north");
    north.setPosition({0, 0, 10});
    auto& rn = north.addPart<Renderer>();
    EXPECT_TRUE(rt.visibility().inView(cam, re));
    EXPECT_FALSE(rt.visibility().inView(cam, rn));
    EXPECT_TRUE(cam.isActive());
    // The enabled flag and the object's hidden state each switch a camera off. The flag is
    // restored before hiding, so the second check depends on hiding alone.
    cam.enabled = false;
    EXPECT_FALSE(cam.isActive());
    EXPECT_FALSE(rt.visibility().inView(cam, re));
    cam.enabled = true;
    cam.object().hide();
    EXPECT_FALSE(cam.isActive());
    // Odd lens values still give a usable projection.
    cam.object().show();
    // A zero aspect or zero field of view would lead to a division by zero in a plain perspective
    // formula, and the far plane lies behind the near one; every matrix entry must still be
    // finite.
    cam.aspect = 0.0f;
    cam.nearPlane = -1.0f;
    cam.farPlane = -5.0f;
    cam.fieldOfView = 0.0f;
    const glm::mat4 p = cam.projection();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
}

// The cameras face each other from z = 0 and z = 20 with the object midway, so each sees it from
// 10 units away.
TEST(Visibility, ReportsOnceAcrossTwoCameras) {
    Runtime rt;
    std::vector<std::string> log;
    Camera& front = addCamera(rt, "front", {0, 0, 0}, 0.0f);
    Camera& back = addCamera(rt, "back", {0, 0, 20}, 180.0f);
    auto& thing = rt.create("thing");
    thing.setPosition({0, 0, 10});
    auto& r = thing.addPart<Renderer>();
    thing.addPart<SeenLog>().log = &log;
    // Running several frames per step exposes a report repeated while nothing changes, as it would
    // add an entry to the log.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    };
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"visible"}));
    // One camera looks away while the other still sees it: nothing to report.
    front.object().setRotation(fromEulerDegrees({0, 180, 0}));
    frames(3);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(r.visible());
    // Both lose it: one report.
    back.object().hide();
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible"}));
    back.object().show();
    frames(2);
    EXPECT_EQ(log.back(), "visible");
    EXPECT_EQ(log.size(), 3u);
    // A switched-off renderer is not visible; switched on again it is.
    r.enabled = false;
    // Frames run while the renderer is off so that the loss is reported before the return; both
    // entries are expected in the log.
    frames(2);
    r.enabled = true;
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible", "visible", "invisible", "visible"}));
    // A hidden object is not visible (its behaviours, hidden too, hear nothing) and
    // reports again once shown.
    log.clear();
    thing.hide();
    frames(2);
    // The state drops although no report is heard. That is why showing the object again counts as
    // a change and gives a fresh "visible".
    EXPECT_FALSE(r.visible());
    thing.show();
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"visible"}));
    // No camera at all: nothing is visible.
    front.object().hide();
    // The front camera still faces away from its earlier turn, so it is hiding the back one that
    // takes the object out of view.
    back.object().hide();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible"}));
}

TEST(Visibility, DestroyedPartsLeaveTheSystem) {
    Runtime rt;
    std::vector<std::string> log;
    Camera& cam = addCamera(rt, "cam", {0, 0, 0}, 0.0f);
    auto& thing = rt.create("thing");
    thing.setPosition({0, 0, 5});
    thing.addPart<Renderer>();
    thing.addPart<SeenLog>().log = &log;
    rt.frame(kDt);
    ASSERT_EQ(rt.visibility().renderers().size(), 1u);
    rt.destroy(&thing);
    rt.frame(kDt);
    rt.frame(kDt);
    EXPECT_TRUE(rt.visibility().renderers().empty());
    // Destroying a visible object adds no "invisible" entry: the log keeps just the first report.
    EXPECT_EQ(log, (std::vector<std::string>{"visible"}));
    rt.destroy(&cam.object());
    rt.frame(kDt);
    EXPECT_TRUE(rt.visibility().cameras().empty());
}

// No frame runs until near the end, so the answer has to follow depth, hiding, disabling and
// destroying at once. Cameras drop out from depth 5 downwards, leaving the next one on top each
// time.
TEST(Visibility, TopCameraIsTheActiveOneWithTheHighestDepth) {
    Runtime rt;
    EXPECT_EQ(rt.visibility().topCamera(), nullptr);
    auto& low = rt.create("low").addPart<Camera>();
    auto& high = rt.create("high").addPart<Camera>();
    auto& higher = rt.create("higher").addPart<Camera>();
    low.depth = 0;
    high.depth = 1;
    higher.depth = 5;
    EXPECT_EQ(rt.visibility().topCamera(), &higher);
    higher.object().hide();
    EXPECT_EQ(rt.visibility().topCamera(), &high);
    high.enabled = false;
    EXPECT_EQ(rt.visibility().topCamera(), &low);
    auto& tie = rt.create("tie").addPart<Camera>();
    tie.depth = 0;
    EXPECT_EQ(rt.visibility().topCamera(), &tie);  // of equal depths the later one draws on top
    rt.destroy(&tie.object());                     // gone at once, before the end of the frame
    EXPECT_EQ(rt.visibility().topCamera(), &low);
    rt.frame(kDt);
    // Asked again after the frame, since finishing the destruction must not change the answer
    // already given.
    EXPECT_EQ(rt.visibility().topCamera(), &low);
    low.object().hide();
    EXPECT_EQ(rt.visibility().topCamera(), nullptr);
}
