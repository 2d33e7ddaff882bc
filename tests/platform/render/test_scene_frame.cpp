// What a frame draws, worked out without GL: the frustum, the sky test, the far meadow's cut,
// the letter cards, a figure's controller and tint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/meshes.h"
#include "platform/render/scene_renderer.h"

namespace pw {
namespace {

TEST(Frustum, KeepsWhatTheCameraCanSeeAndSpheresOnTheEdge) {
    const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                               glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    const Frustum f(viewProj);
    struct Case {
        glm::vec3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {{0, 0, -10}, 0.5f, true},     // straight ahead
        {{0, 0, 10}, 0.5f, false},     // behind
        {{0, 0, -150}, 1.0f, false},   // past the far plane
        {{-40, 0, -10}, 1.0f, false},  // far off to the left
        {{-12, 0, -10}, 5.0f, true},   // centre outside, edge inside
        {{0, 0, 1}, 2.0f, true},       // round the camera itself
    };
    for (const auto& c : cases) EXPECT_EQ(f.sees(c.centre, c.radius), c.seen) << c.centre.x << "," << c.centre.z;
}

TEST(Sky, SkippedOnlyWhenTheGroundFillsEveryRayNearerThanTheDome) {
    auto view = [](glm::vec3 eye, glm::vec3 at) {
        return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f) * glm::lookAt(eye, at, glm::vec3(0, 1, 0));
    };
    struct Case {
        const char* what;
        glm::vec3 eye, at;
        float groundRadius;
        bool hidden;
    } cases[] = {
        {"looking down at the meadow", {0, 20, -20}, {0, 0, 0}, 470.0f, true},
        {"looking at the horizon", {0, 2, -20}, {0, 2, 10}, 470.0f, false},
        {"straight up", {0, 2, 0}, {0, 50, 0.1f}, 470.0f, false},
        {"below the ground", {0, -1, -20}, {0, -5, 0}, 470.0f, false},
        {"past the edge of a small ground", {0, 20, -20}, {0, 0, 0}, 15.0f, false},
        {"the ground far below, met only beyond the dome", {0, 400, 0}, {0, 0, 1}, 2000.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groundHidesSky(view(c.eye, c.at), glm::vec3(0), c.groundRadius, 450.0f), c.hidden) << c.what;
}

TEST(FarMeadow, CutWhereTheDistanceAlongEachEdgeReachesTheFogAndOnlyWhatIsInView) {
    // Looking down -z from the origin; faces on the ground plane y = -1, fog from 10 on.
    const Frustum f(glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                    glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
    auto face = [](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        MeshData m;
        for (glm::vec3 p : {a, b, c}) m.vertices.push_back({p, {0, 1, 0}, glm::vec4(1.0f), {0, 0}});
        m.indices = {0, 1, 2};
        return m;
    };
    struct Case {
        const char* what;
        MeshData mesh;
        size_t corners, faces;
    } cases[] = {
        {"wholly nearer", face({-1, -1, -2}, {1, -1, -2}, {0, -1, -5}), 0, 0},
        {"wholly past, kept whole", face({-1, -1, -20}, {1, -1, -20}, {0, -1, -30}), 3, 1},
        {"one corner past: a smaller face", face({-1, -1, -5}, {1, -1, -5}, {0, -1, -20}), 3, 1},
        {"two corners past: four corners in two faces", face({-1, -1, -5}, {1, -1, -20}, {-1, -1, -20}), 4, 2},
        {"past but behind the eye", face({-1, -1, 20}, {1, -1, 20}, {0, -1, 30}), 0, 0},
        {"a corner out of range is skipped", face({-1, -1, -20}, {1, -1, -20}, {0, -1, -30}), 0, 0},
    };
    cases[5].mesh.indices = {0, 1, 7};
    const glm::mat4 world(1.0f);
    for (auto& c : cases) {
        MeshData out;
        out.vertices.push_back({});  // what was there goes
        cutPast(c.mesh, world, glm::vec3(0), 10.0f, f, out);
        ASSERT_EQ(out.vertices.size(), c.corners) << c.what;
        EXPECT_EQ(out.indices.size(), c.faces * 3) << c.what;
        for (const Vertex& v : out.vertices) {
            // Each corner carries its distance; a cut corner is exactly at the fog's start.
            const float d = glm::length(v.position);
            EXPECT_GE(v.uv.x, 10.0f - 1e-4f) << c.what;
            if (std::abs(v.uv.x - 10.0f) > 1e-4f) {
                EXPECT_NEAR(v.uv.x, d, 1e-4f) << c.what;
            }
            EXPECT_NEAR(v.position.y, -1.0f, 1e-5f) << c.what;
        }
        for (uint32_t i : out.indices) EXPECT_LT(i, out.vertices.size()) << c.what;
    }
    // Placed by its world transform: moved 15 along -z, the nearer face is wholly past the fog.
    MeshData out;
    cutPast(cases[0].mesh, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -15)), glm::vec3(0), 10.0f, f, out);
    EXPECT_EQ(out.vertices.size(), 3u);
}

TEST(LetterCards, FrontAndBackReadTheRightWayInsideTheirCell) {
    const MeshData card = buildModel("letter");
    MeshData out;
    const glm::vec4 cell(0.25f, 0.5f, 0.125f, 0.125f);
    addCard(out, card, glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)), glm::vec4(1, 0.5f, 0, 1), cell);
    ASSERT_EQ(out.vertices.size(), card.vertices.size() * 2);
    ASSERT_EQ(out.indices.size(), card.indices.size() * 2);
    const size_t n = card.vertices.size();
    for (size_t i = 0; i < out.vertices.size(); ++i) {
        const Vertex& v = out.vertices[i];
        EXPECT_GE(v.uv.x, cell.x);
        EXPECT_LE(v.uv.x, cell.x + cell.z);
        EXPECT_GE(v.uv.y, cell.y);
        EXPECT_LE(v.uv.y, cell.y + cell.w);
        EXPECT_NEAR(v.position.y, card.vertices[i % n].position.y + 2.0f, 1e-5f);
    }
    // The back: same corners, opposite normal, glyph mirrored, triangles wound the other way.
    EXPECT_NEAR(glm::dot(out.vertices[0].normal, out.vertices[n].normal), -1.0f, 1e-5f);
    EXPECT_NEAR(out.vertices[0].uv.x - cell.x, cell.x + cell.z - out.vertices[n].uv.x, 1e-3f);
    auto facing = [&](size_t t) {
        const glm::vec3 a = out.vertices[out.indices[t]].position, b = out.vertices[out.indices[t + 1]].position,
                        c = out.vertices[out.indices[t + 2]].position;
        return glm::dot(glm::cross(b - a, c - a), out.vertices[out.indices[t]].normal);
    };
    for (size_t t = 0; t < out.indices.size(); t += 3) EXPECT_GT(facing(t), 0.0f) << "each side wound to its normal";
}

TEST(Figures, ControllerIsFoundUpTheTree) {
    Runtime rt;
    auto graph = std::make_shared<AnimationGraph>();
    graph->defaultState = "Idle";
    graph->states.push_back({"Idle", 1.0f, true, 1.0f, {}});
    SceneObject& root = rt.create("frog");
    auto& own = root.addPart<AnimationController>();
    own.graph = graph;
    SceneObject& body = rt.create("frogsBody", &root);
    SceneObject& look = rt.create("look", &body);
    EXPECT_EQ(animationFor(look), &own);
    EXPECT_EQ(animationFor(root), &own);
    // The nearest one with a graph wins; one without a graph poses nothing.
    auto& empty = body.addPart<AnimationController>();
    EXPECT_EQ(animationFor(look), &own);
    empty.graph = graph;
    EXPECT_EQ(animationFor(look), &empty);
    EXPECT_EQ(animationFor(rt.create("alone")), nullptr);
}

TEST(Figures, SharedMaterialTintsTheRenderer) {
    Runtime rt;
    auto& r = rt.create("frogsBody").addPart<Renderer>();
    r.colour = {0.1f, 0.2f, 0.3f, 1.0f};
    EXPECT_EQ(tintOf(r), r.colour);
    r.sharedMaterial = makeMaterial("frogYellow", {1.0f, 0.9f, 0.2f, 1.0f});
    EXPECT_EQ(tintOf(r), glm::vec4(1.0f, 0.9f, 0.2f, 1.0f));
}

}  // namespace
}  // namespace pw
