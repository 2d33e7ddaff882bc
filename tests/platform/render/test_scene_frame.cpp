// What a frame draws, worked out without GL: each mesh name's kind, what the camera keeps and
// drops, the order of the draws, the still squares, the letter atlas's cells, the stream of
// moving models; the frustum, the sky test, the far meadow's cut, the letter cards, a figure's
// controller and tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation.h"
#include "engine/maths.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/meshes.h"
#include "platform/render/scene_frame.h"

namespace pw {
namespace {

TEST(Frustum, KeepsWhatTheCameraCanSeeAndSpheresOnTheEdge) {
    // Half the view is tan 30 * 16/9 = 1.026 wide per unit of depth, so 10.3 at depth 10. A centre
    // at x = -12 is outside by 1.7 sideways, and nearer still to the slanted side plane, so a
    // radius of 5 reaches in. At -40 a radius of 1 does not.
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

// A wrong yes would leave the screen without sky where it should show, while a wrong no only costs
// a draw, so doubtful views must answer no.
TEST(Sky, SkippedOnlyWhenTheGroundFillsEveryRayNearerThanTheDome) {
    // lookAt crosses the view direction with the up vector, which gives zero when they are
    // parallel; that is why the straight up and the far below case aim slightly off along z.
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
    // The first view is pitched down 45 degrees; its shallowest corner ray falls about 0.19 per
    // unit and meets the ground some 103 away, nearer than the dome at 450. From 400 up the middle
    // ray meets it at 400, but the corner rays only at about 618, so the dome would show there.
    for (const auto& c : cases)
        EXPECT_EQ(groundHidesSky(view(c.eye, c.at), glm::vec3(0), c.groundRadius, 450.0f), c.hidden) << c.what;
}

TEST(FarMeadow, CutWhereTheDistanceAlongEachEdgeReachesTheFogAndOnlyWhatIsInView) {
    // Looking down -z from the origin; faces on the ground plane y = -1, fog from 10 on.
    const Frustum f(glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                    glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
    // One white face with zero uv, so a distance found in uv.x afterwards was put there by
    // cutPast.
    auto face = [](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        MeshData m;
        for (glm::vec3 p : {a, b, c}) m.vertices.push_back({p, {0, 1, 0}, glm::vec4(1.0f), {0, 0}});
        m.indices = {0, 1, 2};
        return m;
    };
    struct Case {
        const char* what;
        MeshData mesh;
        // What is left of the one triangle. Cutting off two corners leaves a triangle, cutting off
        // one leaves four corners, which take two faces sharing an edge.
        size_t corners, faces;
    } cases[] = {
        {"wholly nearer", face({-1, -1, -2}, {1, -1, -2}, {0, -1, -5}), 0, 0},
        {"wholly past, kept whole", face({-1, -1, -20}, {1, -1, -20}, {0, -1, -30}), 3, 1},
        {"one corner past: a smaller face", face({-1, -1, -5}, {1, -1, -5}, {0, -1, -20}), 3, 1},
        {"two corners past: four corners in two faces", face({-1, -1, -5}, {1, -1, -20}, {-1, -1, -20}), 4, 2},
        {"past but behind the eye", face({-1, -1, 20}, {1, -1, 20}, {0, -1, 30}), 0, 0},
        {"a corner out of range is skipped", face({-1, -1, -20}, {1, -1, -20}, {0, -1, -30}), 0, 0},
    };
    // Otherwise the same face as the one kept whole above, so the empty result is due to the index
    // 7 among three vertices.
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
            // The true distance is held only against corners that were not cut. On the edge from
            // (-1, -1, -5) to (0, -1, -20) the distances run from 5.20 to 20.02; taking them to
            // grow evenly puts the value 10 at 0.324 of the way, a point really 9.93 from the eye.
            if (std::abs(v.uv.x - 10.0f) > 1e-4f) {
                EXPECT_NEAR(v.uv.x, d, 1e-4f) << c.what;
            }
            EXPECT_NEAR(v.position.y, -1.0f, 1e-5f) << c.what;
        }
        for (uint32_t i : out.indices) EXPECT_LT(i, out.vertices.size()) << c.what;
    }
    // Placed by its world transform: moved 15 along -z, the nearer face is wholly past the fog.
    MeshData out;
    // In its own space this face is nearer than 10, and case 0 drops it. It is kept here, so the
    // distance has to be measured after the world transform.
    cutPast(cases[0].mesh, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -15)), glm::vec3(0), 10.0f, f, out);
    EXPECT_EQ(out.vertices.size(), 3u);
}

TEST(LetterCards, FrontAndBackReadTheRightWayInsideTheirCell) {
    const MeshData card = buildModel("letter");
    MeshData out;
    // Corner in x and y, size in z and w: u runs from 0.25 to 0.375 and v from 0.5 to 0.625. A
    // card reaching outside would show part of a neighbouring letter.
    const glm::vec4 cell(0.25f, 0.5f, 0.125f, 0.125f);
    addCard(out, card, glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)), glm::vec4(1, 0.5f, 0, 1), cell);
    ASSERT_EQ(out.vertices.size(), card.vertices.size() * 2);
    ASSERT_EQ(out.indices.size(), card.indices.size() * 2);
    // The first n vertices are the front, the next n the back in the same order, so i and i + n
    // are the two sides of one corner.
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
    // As far from the left edge of the cell in front as from the right edge behind: u 0.25 on one
    // side answers to 0.375 on the other.
    EXPECT_NEAR(out.vertices[0].uv.x - cell.x, cell.x + cell.z - out.vertices[n].uv.x, 1e-3f);
    // Positive when the corners run round the stored normal the way the cross product expects; the
    // back needs its indices in the other order for that, as its normal is turned round.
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

TEST(MeshKinds, EveryModelNameHasItsOwnKindAndAnyOtherDrawsTheCube) {
    // Every name the meshes know: a kind of its own that builds that very model.
    std::set<MeshKind> seen;
    for (const std::string& name : modelNames()) {
        const MeshKind k = meshKindFor(name);
        EXPECT_NE(k, MeshKind::Unknown) << name;
        EXPECT_TRUE(seen.insert(k).second) << name << " shares a kind";
        EXPECT_EQ(modelNameOf(k), name);
    }
    // Together with the checks in the loop this ties the enum to the names: the kinds are
    // distinct, none is Unknown, and there are as many as there are values below Unknown, so a
    // kind added with no model name fails here.
    EXPECT_EQ(seen.size(), size_t(MeshKind::Unknown)) << "a kind no model name reaches";
    for (const char* name : {"", "dragon", "Frog", "tree ", "water0"}) {
        EXPECT_EQ(meshKindFor(name), MeshKind::Unknown) << name;
    }
    EXPECT_STREQ(modelNameOf(MeshKind::Unknown), "cube");
    EXPECT_STREQ(modelNameOf(MeshKind::Count), "cube") << "out of range: the cube, not a read past the table";
    // What each kind is drawn as: merged scenery, a posed figure, or neither.
    struct Case {
        const char* name;
        bool still;
        bool creature;
        Creature which;
    } cases[] = {
        {"tree", true, false, {}},       {"rock", true, false, {}},   {"reed", true, false, {}},
        {"bush", true, false, {}},       {"lilypad", true, false, {}}, {"cube", true, false, {}},
        {"sphere", true, false, {}},     {"cylinder", true, false, {}}, {"no such", true, false, {}},
        {"ground", false, false, {}},    {"water", false, false, {}},  {"sky", false, false, {}},
        {"girl", false, false, {}},      {"letter", false, false, {}}, {"sparkle", false, false, {}},
        {"frog", false, true, Creature::Frog},   {"kitty", false, true, Creature::Kitty},
        {"bird", false, true, Creature::Bird},   {"butterfly", false, true, Creature::Butterfly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshKind k = meshKindFor(c.name);
        EXPECT_EQ(isStillKind(k), c.still);
        // Count is no creature, so a creatureOf that answers yes without setting its result is
        // caught below.
        Creature creature = Creature::Count;
        EXPECT_EQ(creatureOf(k, creature), c.creature);
        if (c.creature) {
            EXPECT_EQ(creature, c.which);
        }
    }
}

// A camera at the origin, a metre up, looking along +z, and what the frame's steps make of
// the renderers in front of it and around it.
class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& eye = rt.create("camera");
        eye.setPosition({0, 1, 0});
        eye.addPart<Camera>();
        models.buildFigures();
    }
    Renderer& add(const std::string& name, const std::string& mesh, glm::vec3 at, float scale = 1.0f) {
        SceneObject& o = rt.create(name);
        o.setPosition(at);
        o.localScale = glm::vec3(scale);
        Renderer& r = o.addPart<Renderer>();
        r.mesh = mesh;
        return r;
    }
    // The steps up to the sorted lists, as prepare takes them.
    void sortedLists() {
        startFrame(f, rt, {1280, 720});
        // ASSERT inside a helper ends only the helper; the test that called it goes on with the
        // lists as they are.
        ASSERT_TRUE(placeCamera(f, rt));
        // Still scenery is handed to the batcher here and waits there. After update, keepUnbatched
        // adds to the lists what the batcher has not merged, so the near to far sort has to come
        // last or that scenery would stand out of order.
        sortRenderers(f, rt, kinds, models, still);
        still.update();
        keepUnbatched(f, still, models);
        sortNearToFar(f);
    }
    static bool holds(const std::vector<SceneItem>& list, const Renderer& r) {
        return std::any_of(list.begin(), list.end(), [&](const SceneItem& i) { return i.r == &r; });
    }
    Runtime rt;
    SceneFrame f;
    // Kept, like the batcher, from one sortedLists to the next, so a test that calls it twice sees
    // what carries over between frames.
    MeshKinds kinds;
    SceneModels models;
    StillBatcher still;
};

TEST_F(FrameFixture, CullingKeepsWhatTheCameraSeesAndDropsWhatItCannot) {
    enum List { Solid, Cards, Sparkles, Dropped };
    struct Case {
        const char* what;
        const char* mesh;
        glm::vec3 at;
        float scale;
        List list;
    };
    // The places single out one reason each. The huge rock has its centre 5 behind the eye, yet at
    // scale 30 it reaches in front; the ground's middle is 300 behind and it stays, and so does
    // the sparkle, which is not judged by the view.
    const Case cases[] = {
        {"a frog ahead", "frog", {0, 0, 10}, 1.0f, Solid},
        {"a frog behind", "frog", {0, 0, -10}, 1.0f, Dropped},
        {"the girl far off to the side", "girl", {200, 0, 10}, 1.0f, Dropped},
        {"the girl ahead", "girl", {1, 0, 6}, 1.0f, Solid},
        {"a rock ahead", "rock", {-2, 0, 20}, 1.0f, Solid},
        {"a rock behind", "rock", {-2, 0, -20}, 1.0f, Dropped},
        {"a huge rock whose centre is behind", "rock", {0, 0, -5}, 30.0f, Solid},
        {"an unknown model, drawn as the cube, ahead", "chest", {3, 0, 12}, 1.0f, Solid},
        {"a letter ahead", "letter", {0, 1, 8}, 1.0f, Cards},
        {"a letter behind", "letter", {0, 1, -8}, 1.0f, Dropped},
        {"a letter past the far plane", "letter", {0, 1, 900}, 1.0f, Dropped},
        {"a sparkle behind still shines", "sparkle", {0, 1, -3}, 1.0f, Sparkles},
        {"the ground, wherever its middle", "ground", {0, 0, -300}, 1.0f, Solid},
        {"the sky is the renderer's own", "sky", {0, 0, 10}, 1.0f, Dropped},
    };
    std::vector<const Renderer*> added;
    for (const auto& c : cases) added.push_back(&add(c.what, c.mesh, c.at, c.scale));
    Renderer& off = add("a frog switched off", "frog", {0, 0, 5});
    off.enabled = false;
    sortedLists();
    int dropped = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const Renderer& r = *added[i];
        EXPECT_EQ(holds(f.solid, r), c.list == Solid);
        EXPECT_EQ(holds(f.cards, r), c.list == Cards);
        EXPECT_EQ(holds(f.sparkles, r), c.list == Sparkles);
        if (c.list == Dropped && c.mesh != std::string("sky")) ++dropped;
    }
    EXPECT_FALSE(holds(f.solid, off));
    // Five here: the frog, the rock and the letter behind, the girl far off and the letter past
    // the far plane.
    EXPECT_EQ(f.culled, dropped) << "each renderer left out is counted, the sky and what is off are not";
}

TEST_F(FrameFixture, SolidDrawsRunNearToFarWithTheGroundLastUnderThemAll) {
    // Added far to near, with the ground among them and scenery that is judged after the rest.
    const float distances[] = {40.0f, 7.0f, 25.0f, 3.0f, 12.0f};
    // Its origin is 1 from the eye, nearer than any of the others, so a plain sort by the objects'
    // distance would put it first. Drawn last, the ground is hidden wherever something nearer
    // already covers it.
    add("ground", "ground", {0, 0, 0});
    for (float d : distances) add("frog", "frog", {0, 0, d});
    add("a bush", "bush", {0, 0, 18});
    add("the girl", "girl", {0, 0, 5});
    sortedLists();
    ASSERT_EQ(f.solid.size(), std::size(distances) + 3);
    // An index into solid. Checked first, because a negative one cast to size_t would become a
    // huge number.
    ASSERT_GE(f.ground, 0);
    EXPECT_EQ(size_t(f.ground), f.solid.size() - 1);
    EXPECT_EQ(f.solid.back().kind, MeshKind::Ground);
    for (size_t i = 1; i < f.solid.size(); ++i) {
        EXPECT_LE(f.solid[i - 1].distance, f.solid[i].distance) << i;
        // The ground is last and left out: it has to carry a distance no smaller than the others,
        // so not that of its own origin. For the frog 7 ahead the eye, one up, is sqrt(50) = 7.07
        // away.
        if (i + 1 < f.solid.size()) {
            // Each draw's distance is its object's from the eye.
            EXPECT_NEAR(f.solid[i].distance, glm::length(glm::vec3(f.solid[i].world[3]) - glm::vec3(0, 1, 0)), 1e-3f);
        }
    }
    EXPECT_EQ(f.solid.front().kind, MeshKind::Frog) << "the nearest, 3 m off";
}

TEST_F(FrameFixture, ARenamedMeshIsDrawnAsItsNewKindFromTheNextFrame) {
    Renderer& r = add("pickup", "letter", {0, 1, 8});
    EXPECT_EQ(kinds.of(r), MeshKind::Letter);
    EXPECT_EQ(kinds.of(r), MeshKind::Letter) << "asked again: the same";
    sortedLists();
    EXPECT_TRUE(holds(f.cards, r));
    struct Step {
        const char* mesh;
        MeshKind kind;
        bool solid, card, sparkle;
    } steps[] = {
        {"sparkle", MeshKind::Sparkle, false, false, true},
        {"frog", MeshKind::Frog, true, false, false},
        {"a name nobody knows", MeshKind::Unknown, true, false, false},
        {"sky", MeshKind::Sky, false, false, false},
        {"letter", MeshKind::Letter, false, true, false},
    };
    // The renderer stays in view at the same place, so what changes its list is the kind alone.
    // sortedLists runs before the kind is asked, so the frame itself must notice the new name.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mesh);
        r.mesh = s.mesh;
        sortedLists();
        EXPECT_EQ(kinds.of(r), s.kind);
        EXPECT_EQ(holds(f.solid, r), s.solid);
        EXPECT_EQ(holds(f.cards, r), s.card);
        EXPECT_EQ(holds(f.sparkles, r), s.sparkle);
    }
    // Renderers no longer asked about are forgotten once they far outnumber those that are.
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 300; ++i) crowd.push_back(&rt.create("reed"));
    for (SceneObject* o : crowd) o->addPart<Renderer>().mesh = "reed";
    sortedLists();
    EXPECT_GE(kinds.size(), crowd.size());
    // Switched off, not destroyed: the renderers still exist, but the next frame does not ask for
    // their kinds.
    for (SceneObject* o : crowd) o->setActive(false);
    sortedLists();
    EXPECT_LT(kinds.size(), 100u);
    EXPECT_EQ(kinds.of(r), MeshKind::Letter);
}

TEST(StillSquares, InViewNearToFarAndTheFarOnesWithFewerFaces) {
    Runtime rt;
    SceneObject& eye = rt.create("camera");
    eye.addPart<Camera>();
    SceneFrame f;
    startFrame(f, rt, {1280, 720});
    ASSERT_TRUE(placeCamera(f, rt));
    struct Case {
        const char* what;
        StillPieceBounds piece;
        bool shown, far;
    } cases[] = {
        {"ahead, far off, with a far version", {{0, 0, 300}, 8.0f, true}, true, true},
        {"ahead, near", {{0, 0, 20}, 8.0f, true}, true, false},
        {"behind", {{0, 0, -40}, 8.0f, true}, false, false},
        {"ahead, far off, with no far version", {{5, 0, 250}, 8.0f, false}, true, false},
        {"round the eye", {{0, 0, -2}, 8.0f, true}, true, false},
    };
    std::vector<StillPieceBounds> pieces;
    for (const auto& c : cases) pieces.push_back(c.piece);
    cullStillPieces(f, pieces);
    EXPECT_EQ(f.culled, 1);
    ASSERT_EQ(f.piecesInView.size(), 4u);
    for (size_t i = 1; i < f.piecesInView.size(); ++i)
        EXPECT_LE(f.piecesInView[i - 1].distance, f.piecesInView[i].distance);
    // piece is the place in the list handed in, so it leads back to the case after the sort. far
    // needs both distance and a far version: 300 off gets it, 20 off does not, and 250 off without
    // one stays near.
    for (const PieceInView& p : f.piecesInView) {
        ASSERT_LT(p.piece, std::size(cases));
        SCOPED_TRACE(cases[p.piece].what);
        EXPECT_TRUE(cases[p.piece].shown);
        EXPECT_EQ(p.far, cases[p.piece].far);
    }
}

TEST(LetterCells, FreeCellsFirstThenTheOneSeenLongestAgo) {
    LetterCells cells(2, 2);
    auto cell = [&](const std::string& text, bool& fresh) {
        int index = -1;
        const glm::vec4 rect = cells.cellFor(text, index, fresh);
        EXPECT_EQ(rect, cells.rectOf(index)) << text;
        return index;
    };
    bool fresh = false;
    std::set<int> used;
    for (const char* t : {"a", "b", "c", "d"}) {
        used.insert(cell(t, fresh));
        EXPECT_TRUE(fresh) << t;
    }
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3}));
    const int a = cell("a", fresh);
    EXPECT_FALSE(fresh) << "drawn already";
    // Age goes by frames. In the first a to d were seen, in the second only b, c and d, so a is
    // the oldest when e comes.
    cells.nextFrame();
    const int b = cell("b", fresh);
    for (const char* t : {"c", "d"}) cell(t, fresh);
    // Full: "a" was seen longest ago and gives way; then "b", seen next.
    EXPECT_EQ(cell("e", fresh), a);
    EXPECT_TRUE(fresh);
    cells.nextFrame();
    // Third frame: c, d and e are seen again, b was last seen in the second, so a takes the cell
    // of b.
    for (const char* t : {"c", "d", "e"}) cell(t, fresh);
    EXPECT_EQ(cell("a", fresh), b);
    EXPECT_TRUE(fresh) << "come back after giving way: drawn again";
    EXPECT_EQ(cells.rectOf(3), glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
    LetterCells none(0, 4);
    int index = -1;
    EXPECT_EQ(none.cellFor("a", index, fresh), none.rectOf(0)) << "no room: one cell, never drawn into";
    // fresh was true from the call before, so cellFor has to set it to false itself.
    EXPECT_FALSE(fresh);
}

TEST_F(FrameFixture, EachNewTextIsDrawnIntoTheAtlasOnceAndEveryCardGoesInTheStream) {
    for (float x : {-1.0f, 0.0f, 1.0f}) add("pickup", "letter", {x, 1, 8}).text = x < 0.5f ? "b" : "q";
    LetterCells cells(8, 4);
    sortedLists();
    placeLetterCards(f, cells, models);
    ASSERT_EQ(f.cells.size(), 3u);
    ASSERT_EQ(f.newLetters.size(), 2u) << "two texts, one card each";
    EXPECT_EQ(f.newLetters[0].text, "b");
    EXPECT_EQ(f.newLetters[1].text, "q");
    EXPECT_EQ(f.cells[0], f.cells[1]) << "the same text, the same cell";
    EXPECT_NE(f.cells[0], f.cells[2]);
    const size_t card = models.model(MeshKind::Letter).mesh->vertices.size();
    EXPECT_EQ(f.cardStream.vertices.size(), card * 2 * 3) << "front and back of each";
    // The lists start anew, but cells is the same object and still knows both texts.
    sortedLists();
    placeLetterCards(f, cells, models);
    EXPECT_TRUE(f.newLetters.empty()) << "the next frame draws none again";
}

TEST_F(FrameFixture, MovingModelsGoInOneStreamFacingTheEyeAndTheMeadowAndPondDoNot) {
    add("ground", "ground", {0, 0, 0});
    add("pond", "water", {0, 0.01f, 10}, 5.0f);
    sortedLists();
    streamMovingModels(f, models);
    EXPECT_TRUE(f.solidStream.empty()) << "the meadow and the pond are drawn with the scenery";

    add("the girl", "girl", {1, 0, 6});
    add("a frog", "frog", {-1, 0, 4});
    add("a butterfly", "butterfly", {0, 1, 3});
    sortedLists();
    streamMovingModels(f, models);
    ASSERT_FALSE(f.solidStream.empty());
    // Its vertices are already in world space, so they are compared with the eye and with the
    // objects' places without a matrix.
    const MeshData& s = f.solidStream;
    for (uint32_t i : s.indices) ASSERT_LT(i, s.vertices.size());
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        const glm::vec3 a = s.vertices[s.indices[t]].position, b = s.vertices[s.indices[t + 1]].position,
                        c = s.vertices[s.indices[t + 2]].position;
        // The cross product points out of the face; its dot product with the way to the eye is
        // positive when the eye is on the outer side. Faces turned away, or seen edge on, must
        // have been left out of the stream.
        ASSERT_GT(glm::dot(glm::cross(b - a, c - a), f.camPos - a), 0.0f) << "a face turned from the eye, " << t;
    }
    // Each figure is in the stream where its object stands.
    for (glm::vec3 at : {glm::vec3(1, 0, 6), glm::vec3(-1, 0, 4), glm::vec3(0, 1, 3)})
        EXPECT_TRUE(std::any_of(s.vertices.begin(), s.vertices.end(),
                                [&](const Vertex& v) { return glm::length(v.position - at) < 0.3f; }))
            << at.x << "," << at.z;
}

}  // namespace
}  // namespace pw
