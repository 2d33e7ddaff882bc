#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/runtime.h"
#include "player/cameras.h"

using namespace pw;

namespace {

constexpr double kDt = 0.02;

void expectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct OrbitScene : ::testing::Test {
    Runtime rt;
    SceneObject* target = nullptr;
    SceneObject* cam = nullptr;
    const glm::vec3 start{0.0f, 0.0f, -10.0f};

    void SetUp() override {
        target = &rt.create("target");
        cam = &rt.create("orbitCam");
        cam->setPosition(start);  // looking along +z at the target
        auto& orbit = cam->addPart<RotateCamFrog>();
        orbit.targetObj = target;
        rt.frame(kDt);
    }
    // One frame with the given pointer input; dt is the frame's duration.
    void frameWith(int button, float mx, float my, float wheel = 0.0f, bool space = false) {
        Input& in = rt.input();
        in.setButton(0, button == 0);
        in.setButton(1, button == 1);
        if (mx != 0.0f) in.addAxis("Mouse X", mx);
        if (my != 0.0f) in.addAxis("Mouse Y", my);
        if (wheel != 0.0f) in.addAxis("Mouse ScrollWheel", wheel);
        if (space) in.pressKey("space");
        rt.frame(kDt);
        in.releaseKey("space");
        in.setButton(0, false);
        in.setButton(1, false);
    }
    glm::vec3 forward() const { return cam->forward(); }
};

}  // namespace

TEST(FollowCamera, KeepsItsFirstOffsetAndNeverTurns) {
    Runtime rt;
    auto& girl = rt.create("Girl");
    girl.setPosition({1.0f, 0.0f, 2.0f});
    auto& cam = rt.create("mainCam");
    cam.setPosition({1.0f, 5.0f, -4.0f});
    const glm::quat camRot = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    cam.setRotation(camRot);
    cam.addPart<CameraController>().player = &girl;
    rt.frame(kDt);

    girl.setPosition({-3.0f, 1.0f, 7.0f});
    girl.setRotation(glm::angleAxis(glm::radians(120.0f), glm::vec3(0, 1, 0)));
    cam.setPosition({50.0f, 50.0f, 50.0f});  // undone on the next late frame tick
    rt.frame(kDt);
    expectVec(cam.position(), glm::vec3(-3.0f, 6.0f, 1.0f));
    EXPECT_NEAR(glm::dot(cam.rotation(), camRot), 1.0f, 1e-5f);

    rt.destroy(&girl);
    rt.frame(kDt);
    rt.frame(kDt);  // a player that is gone leaves the camera where it was
    expectVec(cam.position(), glm::vec3(-3.0f, 6.0f, 1.0f));
}

TEST_F(OrbitScene, FollowsTheTargetsDisplacement) {
    target->setPosition({2.0f, 1.0f, 3.0f});
    rt.frame(kDt);
    expectVec(cam->position(), start + glm::vec3(2.0f, 1.0f, 3.0f));
    expectVec(forward(), {0.0f, 0.0f, 1.0f});
    rt.frame(kDt);  // no further move, no further displacement
    expectVec(cam->position(), start + glm::vec3(2.0f, 1.0f, 3.0f));
}

TEST_F(OrbitScene, OrbitTurnsAboutTheVerticalThenItsOwnRight) {
    // 700 deg/s per axis unit: mx = 90 / (700 * dt) gives a quarter turn.
    const float quarter = 90.0f / (700.0f * float(kDt));
    frameWith(0, quarter, 0.0f);
    // About +y by 90 degrees: the camera goes from -z to -x of the target, still facing it.
    expectVec(cam->position(), {-10.0f, 0.0f, 0.0f});
    expectVec(forward(), {1.0f, 0.0f, 0.0f});

    frameWith(0, 0.0f, quarter);
    // Then about its own right axis (now -z) by 90 degrees: up over the top.
    const glm::vec3 toCam = cam->position() - target->position();
    EXPECT_NEAR(glm::length(toCam), 10.0f, 1e-3f);
    EXPECT_NEAR(std::abs(toCam.y), 10.0f, 1e-3f);
    expectVec(forward(), -glm::normalize(toCam));
}

TEST_F(OrbitScene, PanMovesAlongOwnAxesUnscaledBySpeed) {
    frameWith(1, 50.0f, 100.0f);
    // up by dt * my = 2, right by dt * mx = 1
    expectVec(cam->position(), start + glm::vec3(1.0f, 2.0f, 0.0f));
    expectVec(forward(), {0.0f, 0.0f, 1.0f});
}

TEST_F(OrbitScene, BothButtonsOrbitFirstThenPan) {
    // Only button 0 or 1 can be fed per call; feed both by hand.
    const float quarter = 90.0f / (700.0f * float(kDt));
    rt.input().setButton(0, true);
    rt.input().setButton(1, true);
    rt.input().addAxis("Mouse X", quarter);
    rt.frame(kDt);
    // Orbit to (-10, 0, 0), then pan along the new right (0, 0, -1) by dt * mx.
    expectVec(cam->position(), {-10.0f, 0.0f, -float(kDt) * quarter});
}

TEST_F(OrbitScene, ZoomIgnoresFrozenTimeWhileOrbitAndPanStandStill) {
    rt.setTimeScale(0.0f);
    frameWith(0, 30.0f, 30.0f);
    frameWith(1, 30.0f, 30.0f);
    expectVec(cam->position(), start);
    frameWith(-1, 0.0f, 0.0f, 2.5f);
    expectVec(cam->position(), start + glm::vec3(0.0f, 0.0f, 2.5f));
}

TEST_F(OrbitScene, SpaceResetsToTheFirstPlaceAimedAtTheTargetNow) {
    frameWith(0, 20.0f, 10.0f);
    frameWith(-1, 0.0f, 0.0f, 3.0f);
    target->setPosition({10.0f, 0.0f, 0.0f});
    // The follow step moves the camera first; the reset puts it back at its first place.
    frameWith(-1, 0.0f, 0.0f, 0.0f, true);
    expectVec(cam->position(), start);
    expectVec(forward(), glm::normalize(glm::vec3(10.0f, 0.0f, 10.0f)));
    expectVec(cam->up(), glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f)));
}

TEST_F(OrbitScene, TargetGoneKeepsOrbitingItsLastPlace) {
    target->setPosition({0.0f, 0.0f, 5.0f});
    rt.frame(kDt);
    rt.destroy(target);
    rt.frame(kDt);
    const float half = 180.0f / (700.0f * float(kDt));
    frameWith(0, half, 0.0f);
    expectVec(cam->position(), {0.0f, 0.0f, 15.0f});
    expectVec(forward(), {0.0f, 0.0f, -1.0f});
    frameWith(-1, 0.0f, 0.0f, 0.0f, true);  // reset aims at where the target was last seen
    expectVec(cam->position(), start);
    expectVec(forward(), {0.0f, 0.0f, 1.0f});
}

// A camera that is switched off cannot follow: with its place kept by the target, each
// switch-on puts it back in front of the target, turned with the target's facing.
TEST(OrbitCameraKeptPlace, EachSwitchOnFindsTheTargetWhereverItWent) {
    Runtime rt;
    auto& girl = rt.create("Girl");
    girl.setPosition({1.0f, 0.0f, 2.0f});
    girl.setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));  // facing -z
    auto& cam = rt.create("faceCam");
    cam.setPosition({1.0f, 1.6f, -1.0f});  // three units in front of her, looking back along +z
    auto& orbit = cam.addPart<RotateCamFrog>();
    orbit.targetObj = &girl;
    orbit.keepPlaceByTarget();
    cam.hide();
    rt.frame(kDt);

    struct Case {
        glm::vec3 at;
        float yaw;
        glm::vec3 camAt;
        glm::vec3 camForward;
    };
    const Case cases[] = {
        {{6.0f, 0.0f, -4.0f}, 90.0f, {9.0f, 1.6f, -4.0f}, {-1.0f, 0.0f, 0.0f}},   // the first switch-on
        {{-3.0f, 0.5f, 7.0f}, 0.0f, {-3.0f, 2.1f, 10.0f}, {0.0f, 0.0f, -1.0f}},  // and a later one
        {{1.0f, 0.0f, 2.0f}, 180.0f, {1.0f, 1.6f, -1.0f}, {0.0f, 0.0f, 1.0f}},   // back at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        girl.setPosition(c.at);
        girl.setRotation(glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0)));
        rt.frame(kDt);
        cam.show();
        rt.frame(kDt);
        expectVec(cam.position(), c.camAt);
        expectVec(cam.forward(), c.camForward);
        // While on, it travels with her as any orbit camera does.
        girl.setPosition(c.at + glm::vec3(1.0f, 0.0f, 0.0f));
        rt.frame(kDt);
        expectVec(cam.position(), c.camAt + glm::vec3(1.0f, 0.0f, 0.0f));
        cam.hide();
        rt.frame(kDt);
    }
}
