// Scenery merged once it stands still: who joins and leaves, the merged pieces, and the faces
// turned from the eye left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/meshes.h"
#include "platform/render/still_batch.h"

namespace pw {
namespace {

TEST(StillBatch, JoinsAfterStillFramesLeavesAtOnceWhenMovedOrGone) {
    StillBatcher b;
    int a = 0, c = 0;  // two renderers' addresses
    const StillMember first{&a, "bush", glm::mat4(1.0f), glm::vec3(1)};
    const StillMember second{&c, "rock", glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)), glm::vec3(1)};
    bool rebuilt = false;
    for (int f = 0; f <= StillBatcher::kFramesToJoin; ++f) {
        EXPECT_FALSE(b.contains(&a));
        b.offer(first);
        b.offer(second);
        rebuilt = b.update();
    }
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(b.contains(&a) && b.contains(&c));
    b.offer(first);
    b.offer(second);
    EXPECT_FALSE(b.update()) << "nothing changed: no rebuild";
    // Moved: out of the batch in the same frame, so it is never drawn where it was.
    StillMember moved = second;
    moved.world = glm::translate(glm::mat4(1.0f), glm::vec3(6, 0, 0));
    b.offer(first);
    b.offer(moved);
    EXPECT_TRUE(b.update());
    EXPECT_FALSE(b.contains(&c));
    EXPECT_TRUE(b.contains(&a));
    // Recoloured counts as changed too; gone (not offered) leaves as well.
    StillMember recoloured = first;
    recoloured.colour = glm::vec3(0.5f);
    b.offer(recoloured);
    EXPECT_TRUE(b.update());
    EXPECT_TRUE(b.members().empty());

    // One leaves in the frame another joins: as many members as before, but not the same.
    StillBatcher swap;
    for (int f = 0; f <= StillBatcher::kFramesToJoin; ++f) {
        swap.offer(first);
        swap.update();
    }
    for (int f = 0; f < StillBatcher::kFramesToJoin; ++f) {
        swap.offer(first);
        swap.offer(second);
        EXPECT_FALSE(swap.update());
    }
    swap.offer(second);
    EXPECT_TRUE(swap.update());
    EXPECT_TRUE(swap.contains(&c));
    EXPECT_FALSE(swap.contains(&a));
}

TEST(StillBatch, MergedInWorldSpaceWithTheTintBakedAndSplitIntoSquares) {
    MeshData model = makeBox(tinted());
    model.vertices[0].colour = fixedColour({0.2f, 0.2f, 0.2f});
    const StillMember east{nullptr, "box", glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), glm::vec3(1, 0, 0)};
    const StillMember west{nullptr, "box", glm::translate(glm::mat4(1.0f), glm::vec3(-10, 0, 0)), glm::vec3(0, 1, 0)};
    StillMember nearEast = east;
    nearEast.world = glm::translate(glm::mat4(1.0f), glm::vec3(11, 0, 1));
    const auto pieces =
        mergeStill({east, west, nearEast}, 8.0f, [&](const std::string&) -> const MeshData& { return model; });
    ASSERT_EQ(pieces.size(), 2u) << "the two in one square share a piece";
    EXPECT_NE(stillPiece({10, 0, 0}, 8.0f), stillPiece({-10, 0, 0}, 8.0f));
    EXPECT_EQ(stillPiece({10, 0, 0}, 8.0f), stillPiece({11, 5, 1}, 8.0f));
    EXPECT_EQ(stillPiece({1e30f, 0, NAN}, 8.0f), stillPiece({1e29f, 0, NAN}, 8.0f)) << "no overflow";
    const MeshData& e = pieces[0].vertices.size() > model.vertices.size() ? pieces[0] : pieces[1];
    ASSERT_EQ(e.vertices.size(), model.vertices.size() * 2);
    EXPECT_NEAR(e.vertices[1].position.x, model.vertices[1].position.x + 10.0f, 1e-5f);
    EXPECT_EQ(e.vertices[1].colour, glm::vec4(1, 0, 0, 0)) << "tinted part takes the tint, then no more";
    EXPECT_EQ(e.vertices[0].colour, glm::vec4(0.2f, 0.2f, 0.2f, 0)) << "fixed colours stay";
}

TEST(StillBatch, FacesTurnedFromTheEyeAreLeftOutAsCullingWould) {
    // A unit box seen from off a corner shows three sides, two faces each.
    const MeshData box = makeBox();
    const glm::vec3 eye(10, 3, 4);
    MeshData seen = box;
    dropFacesTurnedAway(seen, 0, eye);
    const std::vector<uint32_t>& kept = seen.indices;
    ASSERT_EQ(kept.size(), 18u);
    for (size_t t = 0; t < kept.size(); t += 3) {
        const glm::vec3 a = box.vertices[kept[t]].position, b = box.vertices[kept[t + 1]].position,
                        c = box.vertices[kept[t + 2]].position;
        // The side a kept face lies on is one the eye is outside of.
        const glm::vec3 centre = (a + b + c) / 3.0f;
        const int axis = std::abs(centre.x) > 0.4f ? 0 : std::abs(centre.y) > 0.4f ? 1 : 2;
        EXPECT_GT(centre[axis] * eye[axis], 0.0f) << t;
    }
    // In place, from a first index on: what came before stays, a face with a corner out of
    // range goes, and a back copy shows the sides the front hides.
    MeshData m;
    StillMember placed;
    appendStill(m, box, placed);
    const size_t first = m.indices.size();
    appendStillBack(m, box, placed);
    m.indices.insert(m.indices.end(), {0u, 1u, 999u});
    dropFacesTurnedAway(m, first, eye);
    EXPECT_EQ(m.indices.size(), first + 18u);
    std::vector<uint32_t> front(m.indices.begin(), m.indices.begin() + std::ptrdiff_t(first));
    EXPECT_EQ(front, box.indices);
    const std::set<uint32_t> frontKept(kept.begin(), kept.end());
    for (size_t i = first; i < m.indices.size(); ++i)
        EXPECT_EQ(frontKept.count(m.indices[i] - uint32_t(box.vertices.size())), 0u) << "the back of a hidden side";
}

}  // namespace
}  // namespace pw
