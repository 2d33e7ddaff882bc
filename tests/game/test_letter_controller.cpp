/*
 * Checks how a letter pickup floats, turns to the girl and hands its letter to the controller when
 * she touches it. pickupAt copies a template into the scene, and the pickup's first frame starts
 * its motion, so the motion tests step one frame before they read it. Touches are made by calling
 * contactBegan directly. Their effect shows in the controller's written word, which needs an open
 * level and a running girl.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/physics.h"
#include "tests/game/fixture.h"

namespace pw::test {
namespace {

// The template is picked by its offset from 'a', so the letter must be lower case and the template
// list in alphabetical order.
SceneObject& pickupAt(Pond& p, char letter, glm::vec3 at) {
    Ref<SceneObject> o = p.rt.copy(p.g().Letters[size_t(letter - 'a')], at);
    return *o;
}

struct BobCase {
    const char* label;
    float startY;
    bool bobs;      // keeps turning round inside the band
    float restsAt;  // otherwise: the height where it comes to rest
};

// A start strictly between 0.85 and 0.95 keeps bobbing. Any other start in the table moves one
// wiggle distance of 0.1 and rests: 0.2 climbs to 0.3, 1.0 sinks to 0.9. The edge 0.85 counts as
// outside and ends at 0.95.
TEST(LetterPickup, BobsInsideTheBandOrComesToRest) {
    const BobCase cases[] = {
        {"inside the band", 0.9f, true, 0.0f},
        {"below the band", 0.8f, false, 0.9f},
        {"at the lower edge", 0.85f, false, 0.95f},
        {"above the band", 1.0f, false, 0.9f},
        {"far below", 0.2f, false, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Pond p;
        SceneObject& l = pickupAt(p, 's', {2.0f, c.startY, 0.0f});
        p.frames(1);
        auto& lc = *l.getPart<LetterController>();
        EXPECT_FLOAT_EQ(LetterControllerProbe::originalY(lc), c.startY);
        EXPECT_FLOAT_EQ(LetterControllerProbe::wiggleDistance(lc), 0.1f);
        float lo = 10, hi = -10;
        int turns = 0;
        bool down = LetterControllerProbe::isGoingDown(lc);
        for (int i = 0; i < 60 * 30; ++i) {
            p.frames(1);
            float y = l.position().y;
            // The first ten of the thirty seconds are left out, so the slow approach does not
            // widen the measured range.
            if (i > 60 * 10) lo = std::min(lo, y), hi = std::max(hi, y);
            if (LetterControllerProbe::isGoingDown(lc) != down) ++turns, down = !down;
            EXPECT_FLOAT_EQ(l.position().x, 2.0f);
        }
        if (c.bobs) {
            EXPECT_GT(turns, 10);
            EXPECT_NEAR(lo, 0.85f, 0.01f);
            EXPECT_NEAR(hi, 0.95f, 0.01f);
        } else {
            EXPECT_LE(turns, 1);
            EXPECT_NEAR(lo, c.restsAt, 1e-3f);
            EXPECT_NEAR(hi, c.restsAt, 1e-3f);
        }
    }
}

TEST(LetterPickup, FirstFrameRaisesItAndStepsRunTenTimesASecond) {
    Pond p;
    SceneObject& l = pickupAt(p, 's', {2.0f, 0.5f, 0.0f});
    p.frames(1);
    // 1 % towards 0.6, then the first step's 5 % towards 0.6.
    float y = 0.5f + 0.01f * 0.1f;
    // From 0.5 the first frame gives 0.501, then 5 % of the remaining 0.099 gives 0.50595. The
    // next step comes six frames later, so five frames change nothing.
    y += 0.05f * (0.6f - y);
    EXPECT_NEAR(l.position().y, y, 1e-6f);
    p.frames(5);
    EXPECT_NEAR(l.position().y, y, 1e-6f);
    p.frames(1);
    y += 0.05f * (0.6f - y);
    EXPECT_NEAR(l.position().y, y, 1e-6f);
}

TEST(LetterPickup, FacesTheGirlWithoutTilting) {
    Pond p;
    p.obj("Girl").setPosition({-4.0f, 0.0f, 3.0f});
    SceneObject& l = pickupAt(p, 's', {0.0f, 0.9f, 0.0f});
    p.frames(1);
    // The girl lies at (-4, 0, 3), a distance of 5, which gives (-0.8, 0, 0.6); the pickup's own
    // height of 0.9 must not tilt it.
    glm::vec3 f = l.forward();
    EXPECT_NEAR(f.x, -0.8f, 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
    EXPECT_NEAR(f.z, 0.6f, 1e-4f);
    // The girl right at the pickup gives no direction: the rotation stays as it was.
    p.obj("Girl").setPosition({0.0f, 0.0f, 0.0f});
    glm::quat before = l.rotation();
    // Straight above the girl the flattened direction has zero length, and normalizing it would
    // put NaN into the rotation.
    l.setPosition({0.0f, 0.9f, 0.0f});
    p.runFor(0.2);
    EXPECT_TRUE(std::isfinite(l.rotation().w));
    EXPECT_NEAR(glm::dot(before, l.rotation()), 1.0f, 1e-5f);
}

TEST(LetterPickup, OnlyTheGirlCollectsAndTheLetterIsItsNamesFirstCharacter) {
    Pond p({{"curWordOrder", 20}});
    Globals& g = p.g();
    p.startLevel();
    p.setRunning(true);
    SceneObject& l = pickupAt(p, 's', {5.0f, 0.9f, 5.0f});
    p.frames(1);
    Shape& box = *l.getPart<Shape>();
    // The lower-case "girl" shows that the name match is case-sensitive.
    for (const char* name : {"kitty copy", "Frog", "girl"}) {
        SceneObject& other = p.rt.create(name);
        l.getPart<LetterController>()->contactBegan(other);
        EXPECT_TRUE(l.activeSelf()) << name;
        EXPECT_TRUE(box.enabled);
    }
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "");

    l.getPart<LetterController>()->contactBegan(p.obj("Girl"));
    EXPECT_FALSE(l.activeSelf());
    EXPECT_FALSE(box.enabled);
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "s");
    EXPECT_EQ(p.part<AudioSource>("InitMusic").oneShots().back().clip->name, "letter s");
    p.runFor(1.0);  // the routine chain ended with the hide
    glm::vec3 at = l.position();
    p.runFor(1.0);
    EXPECT_EQ(l.position(), at);
}

// No frame runs between the copy and the touch, so delivery must not depend on anything the first
// frame sets up.
TEST(LetterPickup, TouchedBeforeItsFirstFrameStillReachesTheController) {
    Pond p({{"curWordOrder", 20}});
    Globals& g = p.g();
    p.startLevel();
    p.setRunning(true);
    SceneObject& l = pickupAt(p, 's', {5.0f, 0.9f, 5.0f});
    SceneObject& girl = p.obj("Girl");
    girl.name = "TheGirl";  // any name holding "Girl"
    l.getPart<LetterController>()->contactBegan(girl);
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "s");
}

}  // namespace
}  // namespace pw::test
