// The posed figures: the girl's and the animals' states move their own parts, her parts turn
// about their joints, any state or time stays finite; the splash and the splat of the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/creature_poses.h"

namespace pw {
namespace {

TEST(GirlPose, StatesMoveTheLimbsTheirOwnWay) {
    const GirlPose idle = girlPose("Idle", 0.3f, 1.0);
    EXPECT_FLOAT_EQ(idle.lift, 0.0f);
    EXPECT_FLOAT_EQ(idle.lean, 0.0f);

    // Running: legs swing against each other and swap over half a cycle.
    const GirlPose a = girlPose("Run", 0.25f, 0), b = girlPose("Run", 0.75f, 0);
    // Bounds the stride: swings of 0.9 and -0.9 multiply to -0.81 and pass, 1.1 and -1.1 give
    // -1.21 and fail. The upper bound of zero on the next line needs opposite signs, and a leg
    // that hangs still fails it too.
    EXPECT_GT(a.legLeft * a.legRight, -1.0f);
    EXPECT_LT(a.legLeft * a.legRight, 0.0f);
    EXPECT_LT(a.legLeft * b.legLeft, 0.0f);
    EXPECT_LT(a.armLeft * a.legLeft, 0.0f);  // arm against leg

    const GirlPose takeOff = girlPose("Jump", 0.0f, 0), top = girlPose("Jump", 0.5f, 0);
    EXPECT_GT(top.lift, takeOff.lift + 0.3f);
    EXPECT_GT(top.armLeft, 1.0f);  // arms up

    // One clip holds both the fall and the getting up: she lies at half time and is upright again
    // at its end. That is the lean of the idle pose, so going back to idle makes no jump in lean.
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

TEST(GirlPose, PartsTurnAboutTheirJointsWhereverSheStands) {
    const auto parts = buildGirlParts();
    // The loop below and the size_t casts use a GirlPart as an index into the parts, so there must
    // be one part for each value below Count. ASSERT stops the test before a wrong size is copied
    // into joints.
    ASSERT_EQ(parts.size(), size_t(GirlPart::Count));
    GirlJoints joints{};
    for (size_t i = 0; i < parts.size(); ++i) joints[i] = parts[i].joint;
    // A turn as well as a move, so an offset added along the world's axes instead of hers would
    // miss the joint. With the identity such a mix-up would go unseen. The turn acts first: (0,
    // 0.5, 0) lies on its axis and ends at (4, 0.5, -2).
    const glm::mat4 world = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(4, 0, -2)), 1.2f, glm::vec3(0, 1, 0));
    auto at = [](const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); };
    // Standing still, every joint is where the figure has it, moved with her.
    const GirlPlacement rest = posedGirl(GirlPose{}, world, joints);
    // These parts are modelled about their own joint, so their local origin has to land on it. The
    // body is left out and checked by a point of its own below, because its local space is already
    // the figure's.
    for (GirlPart p : {GirlPart::Head, GirlPart::ArmLeft, GirlPart::ArmRight, GirlPart::LegLeft, GirlPart::LegRight}) {
        const glm::vec3 j = at(rest[size_t(p)], glm::vec3(0.0f)), expected = at(world, joints[size_t(p)]);
        EXPECT_NEAR(glm::length(j - expected), 0.0f, 1e-5f) << int(p);
    }
    EXPECT_NEAR(glm::length(at(rest[size_t(GirlPart::Body)], glm::vec3(0, 0.5f, 0)) - at(world, {0, 0.5f, 0})), 0.0f, 1e-5f)
        << "the body is built in place";
    // One change at a time, against standing still, in her own space: which part moves where.
    struct Case {
        const char* what;
        GirlPose pose;
        GirlPart part;
        glm::vec3 point, direction;  // part-local point; figure-space direction
        // The least way the point must go along direction. The directions in the table have length
        // one, so the dot product below is a distance in the figure's own units.
        float atLeast;
    };
    auto with = [](auto change) {
        GirlPose p;
        change(p);
        return p;
    };
    // The bounds leave room below what a plain turn gives: a leg turned by 0.6 radians takes a
    // point 0.5 under its joint 0.5 * sin 0.6 = 0.28 forward, and 0.2 is asked. Mind the sides:
    // her left arm spreads towards +x, while the bird's left wing in EachStateMovesItsOwnParts
    // spreads towards -x.
    const Case cases[] = {
        {"a leg swung forward puts its foot ahead", with([](GirlPose& p) { p.legLeft = 0.6f; }), GirlPart::LegLeft, {0, -0.5f, 0}, {0, 0, 1}, 0.2f},
        {"the other leg swung back", with([](GirlPose& p) { p.legRight = -0.6f; }), GirlPart::LegRight, {0, -0.5f, 0}, {0, 0, -1}, 0.2f},
        {"an arm swung forward", with([](GirlPose& p) { p.armRight = 1.0f; }), GirlPart::ArmRight, {0, -0.4f, 0}, {0, 0, 1}, 0.25f},
        {"arms spread out to her sides", with([](GirlPose& p) { p.armSpread = 0.8f; }), GirlPart::ArmLeft, {0, -0.4f, 0}, {1, 0, 0}, 0.2f},
        {"lifted whole", with([](GirlPose& p) { p.lift = 0.5f; }), GirlPart::LegRight, {0, -0.5f, 0}, {0, 1, 0}, 0.49f},
        {"leaning forward tips the head ahead", with([](GirlPose& p) { p.lean = 0.8f; }), GirlPart::Head, {0, 0.15f, 0}, {0, 0, 1}, 0.5f},
        {"breathing in raises the head", with([](GirlPose& p) { p.breathe = 1.1f; }), GirlPart::Head, {0, 0, 0}, {0, 1, 0}, 0.03f},
        {"a nod dips the face", with([](GirlPose& p) { p.headNod = 0.5f; }), GirlPart::Head, {0, 0.15f, 0.15f}, {0, -1, 0}, 0.05f},
    };
    const GirlPlacement still = posedGirl(GirlPose{}, glm::mat4(1.0f), joints);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GirlPlacement moved = posedGirl(c.pose, glm::mat4(1.0f), joints);
        const glm::vec3 d = at(moved[size_t(c.part)], c.point) - at(still[size_t(c.part)], c.point);
        EXPECT_GT(glm::dot(d, c.direction), c.atLeast);
    }
}

TEST(Figures, EveryCreatureIsWellFormedAndPosable) {
    for (int i = 0; i < int(Creature::Count); ++i) {
        const auto c = Creature(i);
        SCOPED_TRACE(i);
        const auto parts = buildFigure(c);
        const auto far = buildFigure(c, Detail::Far);
        ASSERT_EQ(int(parts.size()), figurePartCount(c));
        ASSERT_LE(parts.size(), size_t(kMaxFigureParts));
        // The far figure: the same parts on the same joints, in the same place, with fewer faces.
        ASSERT_EQ(far.size(), parts.size());
        size_t nearFaces = 0, farFaces = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            for (const auto* p : {&parts[k], &far[k]}) {
                ASSERT_FALSE(p->mesh.empty());
                for (uint32_t v : p->mesh.indices) ASSERT_LT(v, p->mesh.vertices.size());
                for (const auto& v : p->mesh.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
            }
            // figurePose takes no level of detail, so one set of matrices serves both figures. A
            // joint that differed, even slightly, would shift the far part when the figure changes
            // over, hence the exact comparison.
            EXPECT_EQ(far[k].joint, parts[k].joint);
            // Starts from the first vertex, so it must not be called with an empty mesh; the
            // ASSERT_FALSE above sees to that.
            auto box = [](const MeshData& m, glm::vec3& lo, glm::vec3& hi) {
                lo = hi = m.vertices[0].position;
                for (const auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
            };
            glm::vec3 nlo, nhi, flo, fhi;
            box(parts[k].mesh, nlo, nhi);
            box(far[k].mesh, flo, fhi);
            // The sums of the corners are twice the centres, hence the half. A near part from 0 to
            // 2 and a far one from 0 to 2.4 have their centres at 1 and 1.2, a shift of 0.2.
            const glm::vec3 centreShift = glm::abs((flo + fhi) - (nlo + nhi)) * 0.5f, size = nhi - nlo;
            // The longest side sets the tolerance for the three axes, so a thin part such as a
            // wing is not held to a quarter of its thickness.
            const float across = std::max({size.x, size.y, size.z});
            for (int a = 0; a < 3; ++a) EXPECT_LE(centreShift[a], across * 0.25f) << "part " << k;
            nearFaces += parts[k].mesh.indices.size() / 3;
            farFaces += far[k].mesh.indices.size() / 3;
        }
        // Fewer than two thirds of the faces, in whole numbers: 300 near faces allow 199 far ones,
        // since 597 < 600, and 200 would fail.
        EXPECT_LT(farFaces * 3, nearFaces * 2);
        // Any state, any time, even none: finite matrices, one per part.
        for (const char* state : {"", "Idle", "Jump", "kitRun", "fly", "fly 0", "Smashed", "no such"})
            for (float nt : {0.0f, 0.5f, 1.0f, 37.25f, 1e9f, -2.0f, std::nanf("")}) {
                const FigurePose pose = figurePose(c, state, nt);
                ASSERT_EQ(pose.count, figurePartCount(c));
                for (int k = 0; k < pose.count; ++k)
                    for (int col = 0; col < 4; ++col)
                        for (int row = 0; row < 4; ++row)
                            ASSERT_TRUE(std::isfinite(pose.parts[size_t(k)][col][row])) << state << " " << nt;
            }
    }
    Creature c;
    for (const char* model : {"frog", "kitty", "bird", "butterfly"}) EXPECT_TRUE(creatureFor(model, c)) << model;
    EXPECT_FALSE(creatureFor("girl", c));
    EXPECT_FALSE(creatureFor("Frog", c));
}

TEST(Figures, EachStateMovesItsOwnParts) {
    // A point on one part, posed in a state, against the same point in a reference pose.
    struct Case {
        const char* name;
        Creature creature;
        const char* state;
        float nt;
        const char* refState;
        float refNt;
        int part;
        glm::vec3 point, direction;  // part-local point; figure-space direction
        float atLeast;
    };
    // Some bounds prove more than the name says. Flattening alone could lower the smashed frog's
    // point, 0.075 above its joint, by no more than 0.075, so asking for over 0.1 means the body
    // comes down as well. Landing is held against flying, where the legs are tucked back, so the
    // reach forward is measured from there.
    const Case cases[] = {
        {"frog leaps", Creature::Frog, "Jump", 0.55f, "Idle", 0.0f, frog::Body, {0, 0, 0}, {0, 1, 0}, 0.15f},
        {"frog's tongue shoots out", Creature::Frog, "Tongue", 0.5f, "Idle", 0.0f, frog::Tongue, {0, 0, 1}, {0, 0, 1}, 0.25f},
        {"frog sits low to swim", Creature::Frog, "Swim", 0.3f, "Idle", 0.0f, frog::Body, {0, 0, 0}, {0, -1, 0}, 0.04f},
        {"frog kicks while swimming", Creature::Frog, "Swim", 0.25f, "Swim", 0.75f, frog::HindLeft, {0, -0.075f, 0.09f}, {0, 0, -1}, 0.05f},
        {"smashed frog is flat", Creature::Frog, "Smashed", 1.0f, "Idle", 0.0f, frog::Body, {0, 0.075f, 0}, {0, -1, 0}, 0.1f},
        {"frog crawls, legs swap", Creature::Frog, "Crawl", 0.25f, "Crawl", 0.75f, frog::FrontLeft, {0, -0.07f, 0}, {0, 0, -1}, 0.03f},
        {"frog leans left into a left turn", Creature::Frog, "TurnLeft", 0.5f, "Idle", 0.0f, frog::Body, {0, 0.1f, 0}, {-1, 0, 0}, 0.01f},
        {"frog leans right into a right turn", Creature::Frog, "TurnRight", 0.5f, "Idle", 0.0f, frog::Body, {0, 0.1f, 0}, {1, 0, 0}, 0.01f},
        {"kitty jumps", Creature::Kitty, "kitJump", 0.5f, "kitIdle", 0.0f, kitty::Body, {0, 0, 0}, {0, 1, 0}, 0.2f},
        {"kitty runs, front legs swap", Creature::Kitty, "kitRun", 0.25f, "kitRun", 0.75f, kitty::FrontLeft, {0, -0.15f, 0}, {0, 0, 1}, 0.1f},
        {"kitty's tail sways", Creature::Kitty, "kitIdle", 0.25f, "kitIdle", 0.75f, kitty::Tail, {0, 0.3f, 0}, {-1, 0, 0}, 0.1f},
        {"bird pecks", Creature::Bird, "peck", 0.25f, "Idle", 0.0f, bird::Head, {0, 0.03f, 0.12f}, {0, -1, 0}, 0.04f},
        {"bird sings, beak up", Creature::Bird, "sing", 0.0f, "Idle", 0.0f, bird::Head, {0, 0.03f, 0.12f}, {0, 1, 0}, 0.03f},
        {"bird ruffles, puffed up", Creature::Bird, "ruffle", 0.5f, "Idle", 0.0f, bird::Body, {0, 0.06f, 0}, {0, 1, 0}, 0.005f},
        {"bird spreads its wings to fly", Creature::Bird, "fly", 0.0f, "Idle", 0.0f, bird::WingLeft, {-0.16f, 0, 0}, {-1, 0, 0}, 0.1f},
        {"bird flaps", Creature::Bird, "fly", 0.25f, "fly", 0.75f, bird::WingRight, {0.16f, 0, 0}, {0, 1, 0}, 0.15f},
        {"bird tucks its legs in flight", Creature::Bird, "fly", 0.0f, "Idle", 0.0f, bird::Legs, {0, -0.08f, 0}, {0, 0, -1}, 0.05f},
        {"bird reaches down to land", Creature::Bird, "landing", 0.1f, "fly", 0.0f, bird::Legs, {0, -0.08f, 0}, {0, 0, 1}, 0.05f},
        {"butterfly flaps", Creature::Butterfly, "fly 0", 0.25f, "fly 0", 0.75f, butterfly::WingLeft, {-0.1f, 0, 0}, {0, 1, 0}, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FigurePose a = figurePose(c.creature, c.state, c.nt), b = figurePose(c.creature, c.refState, c.refNt);
        const glm::vec3 pa(a.parts[size_t(c.part)] * glm::vec4(c.point, 1.0f));
        const glm::vec3 pb(b.parts[size_t(c.part)] * glm::vec4(c.point, 1.0f));
        EXPECT_GT(glm::dot(pa - pb, c.direction), c.atLeast);
    }
    // The tongue shows only while it is out; a state the figure does not know stands at rest.
    EXPECT_FALSE(figurePose(Creature::Frog, "Idle", 0.5f).shown(frog::Tongue));
    EXPECT_TRUE(figurePose(Creature::Frog, "Tongue", 0.5f).shown(frog::Tongue));
    // Hidden again at the very end of the clip, so the state that follows does not start with the
    // tongue still drawn.
    EXPECT_FALSE(figurePose(Creature::Frog, "Tongue", 1.0f).shown(frog::Tongue));
    EXPECT_TRUE(figurePose(Creature::Frog, "Idle", 0.5f).shown(frog::Body));
    // Jump is the frog's name for it, the kitty's is kitJump. It is asked at 0.5, where the
    // kitty's own jump is well off the ground, so a match by mistake would show.
    const FigurePose rest = figurePose(Creature::Kitty, "", 0.0f), odd = figurePose(Creature::Kitty, "Jump", 0.5f);
    for (int k = 0; k < rest.count; ++k) EXPECT_EQ(rest.parts[size_t(k)], odd.parts[size_t(k)]);
}

TEST(EffectLooks, SplashDropsRiseAndFallBackInAWideningRing) {
    for (int i = 0; i < kSplashDrops; ++i) {
        SCOPED_TRACE(i);
        SplashDrop start, middle, end, gone;
        // The return value tells whether there is a drop to draw: from age 0 up to, but not at,
        // the life given as the third argument. So 0.99 of 1.0 still has a drop and 1.0 has none.
        ASSERT_TRUE(splashDrop(i, 0.0f, 1.0f, start));
        ASSERT_TRUE(splashDrop(i, 0.5f, 1.0f, middle));
        ASSERT_TRUE(splashDrop(i, 0.99f, 1.0f, end));
        EXPECT_NEAR(start.offset.y, 0.0f, 1e-4f);
        EXPECT_GT(middle.offset.y, 0.2f);
        EXPECT_LT(end.offset.y, 0.03f);
        auto across = [](const SplashDrop& d) { return glm::length(glm::vec2(d.offset.x, d.offset.z)); };
        EXPECT_GT(across(middle), across(start));
        EXPECT_GT(across(end), across(middle));
        EXPECT_GT(middle.size, 0.0f);
        EXPECT_FALSE(splashDrop(i, 1.0f, 1.0f, gone));
        EXPECT_FALSE(splashDrop(i, -0.1f, 1.0f, gone));
        // With no life at all, the share of it gone by would be a division by zero. Not a number
        // needs care of its own: each ordering comparison with it is false, so a test like age >=
        // life would let it pass.
        EXPECT_FALSE(splashDrop(i, 0.1f, 0.0f, gone));
        EXPECT_FALSE(splashDrop(i, std::nanf(""), 1.0f, gone));
    }
    SplashDrop d;
    EXPECT_FALSE(splashDrop(kSplashDrops, 0.5f, 1.0f, d));
    EXPECT_FALSE(splashDrop(-1, 0.5f, 1.0f, d));

    GutsLook early, full, fading, over;
    ASSERT_TRUE(gutsLook(0.02f, 1.5f, early));
    ASSERT_TRUE(gutsLook(0.5f, 1.5f, full));
    ASSERT_TRUE(gutsLook(1.4f, 1.5f, fading));
    EXPECT_LT(early.spread, full.spread);
    EXPECT_FLOAT_EQ(full.spread, 1.0f);
    EXPECT_FLOAT_EQ(full.alpha, 1.0f);
    EXPECT_LT(fading.alpha, 0.5f);
    EXPECT_FALSE(gutsLook(1.5f, 1.5f, over));
    EXPECT_FALSE(gutsLook(0.1f, -1.0f, over));
}

}  // namespace
}  // namespace pw
