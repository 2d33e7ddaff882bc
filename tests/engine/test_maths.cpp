/*
 * Pins down the conventions of the maths helpers: which way positive angles turn, the order of
 * Euler rotations, the range of returned angles, and the results for zero-length or parallel
 * input. Rotations are mostly checked by turning the unit axes and comparing where they end up, as
 * different numbers can describe the same rotation. The helpers that act on scene objects are
 * tested through a runtime, with and without a parent. Expected values are worked out by hand, so
 * a changed sign or order shows up as a wrong axis.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/maths.h"
#include "engine/runtime.h"

using namespace pw;

namespace {

constexpr float kTol = 1e-4f;

void expectVec(const glm::vec3& got, const glm::vec3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Angles compared on the circle: 359.99 and 0 are the same heading.
void expectDegrees(float got, float want, float tol = 1e-2f) {
    // For 270 against -90 the difference is 360, which fmod turns into 0. The smaller of d and 360
    // - d then handles headings on either side of zero.
    float d = std::fmod(std::abs(got - want), 360.0f);
    EXPECT_LT(std::min(d, 360.0f - d), tol) << got << " vs " << want;
}

}  // namespace

TEST(Maths, EulerConventionsGiveTheseAxes) {
    struct Case {
        glm::vec3 euler, forward, right, up;
    };
    // Sine and cosine of 45 degrees, used for the pitched case.
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},     // yaw 90 faces +x
        {{0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{45, 0, 0}, {0, -s, s}, {1, 0, 0}, {0, s, s}},     // pitch tilts forward down
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},     // roll about forward
        // z, then x, then y: the yaw carries the pitched forward round to +x
        {{90, 90, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        // Local z is forward, x is right and y is up. Checking all three also catches a roll that
        // forward alone would not show.
        const glm::quat q = fromEulerDegrees(c.euler);
        expectVec(q * glm::vec3(0, 0, 1), c.forward);
        expectVec(q * glm::vec3(1, 0, 0), c.right);
        expectVec(q * glm::vec3(0, 1, 0), c.up);
    }
}

TEST(Maths, SceneObjectAxesFollowItsRotation) {
    Runtime rt;
    auto& o = rt.create("o");
    o.setRotation(fromEulerDegrees({0, 90, 0}));
    expectVec(o.forward(), {1, 0, 0});
    expectVec(o.right(), {0, 0, -1});
    expectVec(o.up(), {0, 1, 0});
}

TEST(Maths, EulerRoundTripStaysInRange) {
    // The pitches here are within 90 degrees of level, counting 350 as -10 and 300 as -60. Beyond
    // that a different set of three angles describes the same rotation, and comparing angle by
    // angle would fail.
    const glm::vec3 cases[] = {{0, 0, 0},      {10, 20, 30},   {350, 270, 5}, {-30, -90, -45},
                               {80, 359, 180}, {300, 123, 321}, {0, 720, 0}};
    for (const auto& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        const glm::vec3 back = toEulerDegrees(fromEulerDegrees(e));
        for (int i = 0; i < 3; ++i) {
            // The range is half open: a full turn has to come back as 0, so 720 gives 0 and -90
            // gives 270.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
            expectDegrees(back[i], e[i]);
        }
    }
    // Straight down the roll folds into the yaw; the rotation itself survives.
    const glm::quat q = fromEulerDegrees({90, 30, 20});
    const glm::quat q2 = fromEulerDegrees(toEulerDegrees(q));
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(q, q2)), 1.0f, 1e-4f);
}

TEST(Maths, LookRotationPointsForwardAndKeepsUpright) {
    // Lengths vary because the direction need not be normalised. None is vertical; that case has
    // its own test below.
    const glm::vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {3, 4, -5}, {-1, -2, 0.5f}, {0.001f, 0, -2}};
    for (const auto& d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        const glm::quat q = lookRotation(d);
        expectVec(q * glm::vec3(0, 0, 1), glm::normalize(d));
        // A level right axis rules out a tilt, but an upside-down pose has one too, so the up axis
        // must also point upwards.
        EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0.0f, kTol);  // no roll
        EXPECT_GT((q * glm::vec3(0, 1, 0)).y, 0.0f);
        // Yaw and pitch read back give the same facing.
        expectVec(fromEulerDegrees(toEulerDegrees(q)) * glm::vec3(0, 0, 1), glm::normalize(d), 1e-3f);
    }
    // Horizontal directions are pure yaw.
    expectDegrees(toEulerDegrees(lookRotation({1, 0, 0})).y, 90.0f);
    expectDegrees(toEulerDegrees(lookRotation({-1, 0, 0})).y, 270.0f);
}

TEST(Maths, LookRotationDegenerateInputsGiveNoNaN) {
    // No direction at all gives the identity rotation: w is 1 and the vector part is 0.
    const glm::quat id = lookRotation({0, 0, 0});
    EXPECT_FLOAT_EQ(id.w, 1.0f);
    EXPECT_FLOAT_EQ(glm::length(glm::vec3(id.x, id.y, id.z)), 0.0f);
    // Straight up and down are parallel to the default up direction, so the cross product of the
    // two is zero and normalising it would give NaN. Facing still has to be right, while the roll
    // is left open.
    for (const glm::vec3 d : {glm::vec3(0, 1, 0), glm::vec3(0, -3, 0)}) {
        const glm::quat q = lookRotation(d);
        const glm::vec3 f = q * glm::vec3(0, 0, 1);
        EXPECT_FALSE(std::isnan(f.x) || std::isnan(f.y) || std::isnan(f.z));
        expectVec(f, glm::normalize(d));
    }
    // The same clash with an up vector passed in, once along the direction and once against it.
    expectVec(lookRotation({0, 0, 1}, {0, 0, 1}) * glm::vec3(0, 0, 1), {0, 0, 1});
    expectVec(lookRotation({0, 0, -1}, {0, 0, 1}) * glm::vec3(0, 0, 1), {0, 0, -1});
}

TEST(Maths, MoveTowardsNeverPassesTheTarget) {
    const glm::vec3 target(3, -4, 0);  // 5 units away from the origin
    struct Case {
        float step;
        glm::vec3 want;
    };
    // The unit direction to the target is (0.6, -0.8, 0), so a step of 4.999 ends at (2.9994,
    // -3.9992, 0). A step equal to or beyond the distance of 5 gives the target.
    const Case cases[] = {{0.0f, {0, 0, 0}}, {1.0f, {0.6f, -0.8f, 0}}, {4.999f, {2.9994f, -3.9992f, 0}},
                          {5.0f, target},    {7.5f, target},           {1e9f, target}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        expectVec(moveTowards({0, 0, 0}, target, c.step), c.want, 1e-3f);
    }
    // Stepping repeatedly lands exactly and stays.
    glm::vec3 p(0.0f);
    for (int i = 0; i < 100; ++i) {
        // Sixteen steps of 0.3 cover 4.8 units and the seventeenth has just 0.2 left. The
        // remaining steps start at the target and must not move or oscillate.
        p = moveTowards(p, target, 0.3f);
        EXPECT_LE(distance(p, glm::vec3(0.0f)), 5.0f + 1e-5f);
    }
    // Compared exactly, so the last step has to return the target itself and not a point computed
    // close to it.
    EXPECT_EQ(p, target);
    // Distance zero must not lead to a division by zero.
    EXPECT_EQ(moveTowards(target, target, 1.0f), target);
}

TEST(Maths, LerpClampsAndUnclampedExtrapolates) {
    const glm::vec3 a(0, 0, 0), b(10, -10, 2);
    expectVec(lerp(a, b, 0.25f), {2.5f, -2.5f, 0.5f});
    // The factor is held to 0..1, so -1 gives the start and 3 gives the end; the unclamped form at
    // 1.5 goes half the distance past it.
    expectVec(lerp(a, b, -1.0f), a);
    expectVec(lerp(a, b, 3.0f), b);
    expectVec(lerpUnclamped(a, b, 1.5f), {15, -15, 3});
    EXPECT_FLOAT_EQ(lerp(1.0f, 2.0f, 0.01f), 1.01f);
    EXPECT_FLOAT_EQ(lerp(1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_FLOAT_EQ(lerpUnclamped(1.0f, 2.0f, -1.0f), 0.0f);
}

TEST(Maths, AnglesSignedCounterClockwise) {
    struct Case {
        glm::vec2 from, to;
        float want;
    };
    // Opposite directions give +180 and not -180. Length does not matter, as (5, 0) shows, and a
    // zero vector gives 0 instead of NaN.
    const Case cases[] = {
        {{1, 0}, {0, 1}, 90},  {{1, 0}, {0, -1}, -90}, {{1, 0}, {1, 1}, 45},   {{1, 0}, {1, -1}, -45},
        {{1, 0}, {-1, 0}, 180}, {{1, 0}, {5, 0}, 0},   {{0, 1}, {1, 0}, -90},  {{1, 0}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        EXPECT_NEAR(signedAngle2D(c.from, c.to), c.want, 1e-3f);
    }
    EXPECT_NEAR(angle({1, 0, 0}, {0, 0, 2}), 90.0f, 1e-3f);
    EXPECT_NEAR(angle({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-3f);
    EXPECT_NEAR(angle({1, 1, 0}, {1, 1, 0}), 0.0f, 1e-2f);
    // A zero-length vector has no direction, and the answer is defined as 0.
    EXPECT_EQ(angle({0, 0, 0}, {1, 0, 0}), 0.0f);
}

TEST(Maths, RotateAroundTurnsPositionAndRotation) {
    Runtime rt;
    auto& o = rt.create("o");
    o.setPosition({3, 1, 0});
    // The offset from the pivot is (1, 0, 0) and turns into (0, 0, -1), which puts the object at
    // (2, 1, -1). Its own facing turns by the same 90 degrees, from +z to +x.
    rotateAround(o, {2, 0, 0}, {0, 1, 0}, 90.0f);
    expectVec(o.position(), {2, 1, -1});  // about y, +x goes to -z
    expectVec(o.forward(), {1, 0, 0});
    rotateAround(o, {2, 0, 0}, {0, 0, 0}, 45.0f);  // no axis: nothing happens
    expectVec(o.position(), {2, 1, -1});
    // A child keeps following its parent.
    auto& parent = rt.create("parent");
    parent.setPosition({0, 0, 5});
    auto& child = rt.create("child", &parent);
    child.setPosition({1, 0, 5});
    // Pivot and positions are in world space: the child is 1 unit to the +x side of its parent and
    // ends 1 unit to the -x side, although its parent is not at the origin.
    rotateAround(child, {0, 0, 5}, {0, 1, 0}, 180.0f);
    expectVec(child.position(), {-1, 0, 5});
    expectVec(child.forward(), {0, 0, -1});
}

TEST(Maths, RotateOwnTurnsAboutTheObjectsAxes) {
    Runtime rt;
    auto& o = rt.create("o");
    o.setRotation(fromEulerDegrees({0, 90, 0}));
    rotateOwn(o, {0, 0, 90});  // roll about its own forward (+x), not the world's z
    expectVec(o.forward(), {1, 0, 0});
    // Own up tips towards own left. After the yaw of 90 own right is -z, so left is +z; a roll
    // about the world's z would have turned forward away from +x.
    expectVec(o.up(), {0, 0, 1});
    auto& p = rt.create("p");
    // 45 turns of 2 degrees make 90. Rounding adds up over the steps, so the check below allows a
    // wider tolerance.
    for (int i = 0; i < 45; ++i) rotateOwn(p, {0, 2, 0});
    expectVec(p.forward(), {1, 0, 0}, 1e-3f);
}
