// The models built in code: well formed near and far, wound to face out, seen the right way
// round in the left-handed world; the ripple frames and the halved pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/maths.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/meshes.h"
#include "platform/render/scene_renderer.h"

namespace pw {
namespace {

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

TEST(HalveImage, AveragesEachTwoByTwoAndKeepsOddEdges) {
    // 3 x 2, two channels: the odd last column halves into nothing of its own.
    const std::vector<uint8_t> px = {0, 10, 100, 20, 7, 7, 200, 30, 100, 40, 9, 9};
    const auto half = halveImage(px, 3, 2, 2);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0], 100);  // (0 + 100 + 200 + 100) / 4
    EXPECT_EQ(half[1], 25);   // (10 + 20 + 30 + 40) / 4
    EXPECT_EQ(halveImage({255, 255, 255, 255}, 1, 1, 4).size(), 4u) << "one pixel stays one pixel";
    EXPECT_EQ(halveImage({1, 2}, 4, 4, 4).size(), 16u) << "too short an input gives a blank, not a read past its end";
}

TEST(Meshes, EveryNamedModelIsWellFormedNearAndFar) {
    auto box = [](const MeshData& m, glm::vec3& lo, glm::vec3& hi) {
        lo = hi = m.vertices[0].position;
        for (const auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    };
    for (const auto& name : modelNames()) {
        if (name == "sky" || name == "girl") continue;  // drawn another way
        const MeshData near = buildModel(name), far = buildModel(name, Detail::Far);
        for (const MeshData* m : {&near, &far}) {
            ASSERT_FALSE(m->empty()) << name;
            EXPECT_EQ(m->indices.size() % 3, 0u) << name;
            for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size()) << name;
            for (const auto& v : m->vertices) {
                ASSERT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z)) << name;
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
            }
        }
        // Far: never more faces, and the same thing in the same place, about as large.
        EXPECT_LE(far.indices.size(), near.indices.size()) << name;
        glm::vec3 nlo, nhi, flo, fhi;
        box(near, nlo, nhi);
        box(far, flo, fhi);
        const glm::vec3 size = nhi - nlo;
        const float across = std::max({size.x, size.y, size.z});
        EXPECT_LE(glm::length((flo + fhi) - (nlo + nhi)) * 0.5f, across * 0.2f) << name;
        EXPECT_GE(std::max({fhi.x - flo.x, fhi.y - flo.y, fhi.z - flo.z}), across * 0.7f) << name;
    }
    for (const char* name : {"tree", "rock", "reed", "bush", "sphere"})
        EXPECT_LT(buildModel(name, Detail::Far).indices.size() * 4, buildModel(name).indices.size() * 3) << name;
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

// Where a world point lands on screen, in normalised device coordinates (y up).
glm::vec2 onScreen(const Camera& cam, glm::vec3 p) {
    const glm::vec4 c = cam.projection() * cam.view() * glm::vec4(p, 1.0f);
    return glm::vec2(c) / c.w;
}

TEST(LeftHandedView, PlusXIsRightLookingAlongPlusZ) {
    const glm::vec3 girl{2.0f, 0.0f, -3.0f};
    struct Case {
        const char* name;
        glm::vec3 eye, euler, step;  // euler in degrees; step from the girl
        glm::vec2 side;              // which way the step moves her on screen
    };
    const Case cases[] = {
        // The follow camera: behind her at +z, looking towards -z and a little down.
        {"follow, joystick right (-x)", {2, 6, 7}, {30, 180, 0}, {-1, 0, 0}, {1, 0}},
        {"follow, joystick left (+x)", {2, 6, 7}, {30, 180, 0}, {1, 0, 0}, {-1, 0}},
        {"follow, up is up", {2, 6, 7}, {30, 180, 0}, {0, 1, 0}, {0, 1}},
        {"looking along +z", {2, 1, -13}, {0, 0, 0}, {1, 0, 0}, {1, 0}},
        {"looking along +x, -z is right", {-8, 1, -3}, {0, 90, 0}, {0, 0, -1}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        auto& o = rt.create("camera");
        o.setPosition(c.eye);
        o.setRotation(fromEulerDegrees(c.euler));
        const Camera& cam = o.addPart<Camera>();
        const glm::vec2 at = onScreen(cam, girl), moved = onScreen(cam, girl + c.step);
        ASSERT_LT(std::abs(at.x), 1.0f);  // she is in view
        if (c.side.x != 0.0f) {
            EXPECT_GT((moved.x - at.x) * c.side.x, 0.05f);
        }
        if (c.side.y != 0.0f) {
            EXPECT_GT((moved.y - at.y) * c.side.y, 0.05f);
        }
    }
}

TEST(LeftHandedView, OutsideFacesWindClockwiseAndCardsReadFromBothSides) {
    // The letter card faces +z. Seen from its front it winds clockwise on screen, which the
    // renderer counts as front-facing; its glyph must then run left to right as drawn. From
    // behind it winds anticlockwise (back-facing), and the card shader turns u round, so u
    // must run right to left there.
    const MeshData card = buildModel("letter");
    ASSERT_GE(card.indices.size(), 3u);
    for (float yaw : {180.0f, 0.0f}) {
        SCOPED_TRACE(yaw);
        Runtime rt;
        auto& o = rt.create("camera");
        o.setPosition({0, 0, yaw == 180.0f ? 6.0f : -6.0f});
        o.setRotation(fromEulerDegrees({0, yaw, 0}));
        const Camera& cam = o.addPart<Camera>();
        const Vertex& a = card.vertices[card.indices[0]];
        const Vertex& b = card.vertices[card.indices[1]];
        const Vertex& c = card.vertices[card.indices[2]];
        const glm::vec2 pa = onScreen(cam, a.position), pb = onScreen(cam, b.position), pc = onScreen(cam, c.position);
        const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
        const bool frontFacing = area < 0.0f;  // clockwise
        EXPECT_EQ(frontFacing, yaw == 180.0f);
        // u against screen x over every vertex pair that differs in u.
        for (const Vertex& v : card.vertices)
            for (const Vertex& w : card.vertices) {
                if (v.uv.x >= w.uv.x) continue;
                const float dx = onScreen(cam, w.position).x - onScreen(cam, v.position).x;
                if (frontFacing) {
                    EXPECT_GT(dx, 0.0f);
                } else {
                    EXPECT_LT(dx, 0.0f);
                }
            }
    }
}

}  // namespace
}  // namespace pw
