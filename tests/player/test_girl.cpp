/*
 * Steers a girl object through simulated frames and checks how she turns, moves, animates, sounds
 * her footsteps and speaks. The fixture builds a scene with globals, a voice set, a joystick and
 * the girl, runs one frame so her controller can look up its partners, then clears the game-over
 * flag that would hold her still. A test then sets the joystick, steps the runtime and reads the
 * result back from the shared scene objects. Two tests build a barer scene of their own, for the
 * choice of footsteps source and for missing partners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/runtime.h"
#include "game/globals.h"
#include "player/girl_controller.h"
#include "player/voices.h"

using namespace pw;

namespace {

constexpr double kDt = 0.02;  // one physics step per frame

// Googletest makes a new fixture for each test, so each one starts from its own runtime. The
// pointers refer to objects and parts living in `rt` and are valid only as long as it is.
struct GirlScene : ::testing::Test {
    Runtime rt;
    Globals* g = nullptr;
    SceneObject* girl = nullptr;
    GirlController* ctl = nullptr;
    AnimationController* anim = nullptr;
    AudioSource* steps = nullptr;
    AudioSource* voice = nullptr;
    UiJoystick* joy = nullptr;
    Voices* voices = nullptr;

    void SetUp() override {
        auto& gObj = rt.create("Globals");
        g = &gObj.addPart<Globals>();
        g->loveYouClip = makeSilentClip("loveYou", 1.0f);
        g->coolClip = makeSilentClip("cool", 1.0f);
        g->bestBodyClip = makeSilentClip("bestBody", 1.0f);

        auto& vObj = rt.create("voices");
        voices = &vObj.addPart<Voices>();
        voices->laugh = makeSilentClip("laugh", 1.0f);
        voices->keepCool = makeSilentClip("keepCool", 1.0f);
        voices->singHamp = makeSilentClip("singHamp", 1.0f);
        voices->singPinko = makeSilentClip("singPinko", 1.0f);
        voices->amazing = makeSilentClip("amazing", 1.0f);

        auto& jObj = rt.create("joystick");
        joy = &jObj.addPart<UiJoystick>();

        girl = &rt.create("Girl");
        girl->addPart<CharacterMover>();
        anim = &girl->addPart<AnimationController>();
        steps = &girl->addPart<AudioSource>();
        steps->clip = makeSilentClip("footsteps", 0.5f);
        steps->loop = true;
        girl->addPart<RigidBody>();
        auto& cap = girl->addPart<Shape>();
        cap.kind = ShapeKind::Capsule;
        // The voice source sits on a child object, which leaves the footsteps as the only
        // AudioSource on the girl herself.
        auto& vSrc = rt.create("girlVoice", girl);
        voice = &vSrc.addPart<AudioSource>();

        ctl = &girl->addPart<GirlController>();
        ctl->voisesGO = &vObj;
        ctl->joystick = joy;
        ctl->rndWord = voice;

        rt.frame(kDt);  // first-frame calls
        // The movement step is skipped while this is set, so it has to be false before a test can
        // steer her. Clearing it after the first frame overrides whatever the first-frame calls
        // left there.
        g->isGameOver = false;
    }

    // Converts seconds to whole frames: 0.2 gives 10, 9.9 gives 495. Rounding matters because a
    // quotient just under a whole number would lose a frame if it were truncated.
    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) rt.frame(kDt);
    }
    bool running() const { return anim->getBool("isRunning"); }
    glm::vec3 facing() const { return girl->rotation() * glm::vec3(0, 0, 1); }
};

// Compares direction vectors instead of angles, so 180 and -180 degrees count as the same heading.
// A yaw of -90 expects forward (-1, 0, 0). The up vector is checked as well because forward alone
// would not show a roll.
void expectFacingYaw(const SceneObject& o, float yawDeg) {
    const glm::vec3 f = o.rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 u = o.rotation() * glm::vec3(0, 1, 0);
    const float y = glm::radians(yawDeg);
    EXPECT_NEAR(f.x, std::sin(y), 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
    EXPECT_NEAR(f.z, std::cos(y), 1e-4f);
    EXPECT_NEAR(u.y, 1.0f, 1e-4f) << "pitch and roll stay 0";
}

}  // namespace

TEST_F(GirlScene, FirstFrameFindsHerPartsAndTheVoiceSet) {
    EXPECT_EQ(GirlControllerProbe::steps(*ctl).get(), steps) << "the footsteps, not the voice source";
    EXPECT_EQ(GirlControllerProbe::voices(*ctl).get(), voices);
}

// Both sources are on the girl here, and the voice is assigned to each in turn. The footsteps must
// be the first one added even when that same source is also the voice.
TEST(GirlParts, FootstepsAreHerFirstAudioSourceWhicheverPlaysTheVoice) {
    for (int voiceAt : {0, 1}) {
        SCOPED_TRACE(voiceAt);
        Runtime rt;
        auto& girl = rt.create("Girl");
        AudioSource* own[2] = {&girl.addPart<AudioSource>(), &girl.addPart<AudioSource>()};
        auto& ctl = girl.addPart<GirlController>();
        ctl.rndWord = own[voiceAt];
        rt.frame(kDt);
        EXPECT_EQ(GirlControllerProbe::steps(ctl).get(), own[0]);
    }
}

TEST_F(GirlScene, FacesHerDirectionOfTravel) {
    struct Case {
        float w, h, v, yaw;
    };
    // The expected yaw is the angle of (w*H, w*V), measured from +z towards +x. For w=-2, H=0.5,
    // V=-0.5 that is (-1, 1), hence -45. The cases share one girl, so a single frame must turn her
    // all the way from the previous heading.
    const Case cases[] = {
        {-1.0f, 1.0f, 0.0f, -90.0f},   // towards -x
        {-1.0f, 0.0f, 1.0f, 180.0f},   // towards -z
        {-1.0f, -1.0f, 0.0f, 90.0f},   // w*V is -0 here: still not negative
        {-1.0f, 0.0f, -1.0f, 0.0f},
        {1.0f, 1.0f, 0.0f, 90.0f},     // a positive walkDirection mirrors the motion
        {1.0f, 0.0f, 1.0f, 0.0f},
        {-2.0f, 0.5f, -0.5f, -45.0f},  // heading of (-1, 0, 1)
        {1.0f, -0.3f, -0.3f, -135.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "w=" << c.w << " H=" << c.h << " V=" << c.v);
        ctl->walkDirection = c.w;
        joy->set(c.h, c.v);
        rt.frame(kDt);
        expectFacingYaw(*girl, c.yaw);
        EXPECT_TRUE(running());
        EXPECT_TRUE(steps->isPlaying());
    }
}

// The first leg relies on the default walkDirection of -1: a full push on H for one second moves
// her -1 along x. With 3 and V=-1, half a second gives 3 * -1 * 0.5 = -1.5 along z.
TEST_F(GirlScene, SpeedIsWalkDirectionUnitsPerSecondAndGravityAlwaysActs) {
    const glm::vec3 p0 = girl->position();
    joy->set(1.0f, 0.0f);
    run(1.0);
    EXPECT_NEAR(girl->position().x - p0.x, -1.0f, 0.05f);
    EXPECT_NEAR(girl->position().z - p0.z, 0.0f, 1e-4f);

    ctl->walkDirection = 3.0f;
    joy->set(0.0f, -1.0f);
    const glm::vec3 p1 = girl->position();
    run(0.5);
    EXPECT_NEAR(girl->position().z - p1.z, -1.5f, 0.05f);

    // Held by the game: no joystick motion, but she still falls to the ground.
    g->isGameOver = true;
    // The joystick is still pushed to (0, -1) from the leg before, so an unchanged x and z shows
    // that the input is ignored and not merely absent.
    girl->setPosition(girl->position() + glm::vec3(0.0f, 3.0f, 0.0f));
    const glm::vec3 p2 = girl->position();
    run(2.0);
    EXPECT_NEAR(girl->position().x, p2.x, 1e-4f);
    EXPECT_NEAR(girl->position().z, p2.z, 1e-4f);
    EXPECT_LT(girl->position().y, p2.y - 2.0f);
}

TEST_F(GirlScene, AtRestKeepsFacingAndStopsFootsteps) {
    joy->set(1.0f, 0.0f);
    rt.frame(kDt);
    ASSERT_TRUE(running());
    joy->set(0.0f, 0.0f);
    rt.frame(kDt);
    EXPECT_FALSE(running());
    EXPECT_FALSE(steps->isPlaying());
    expectFacingYaw(*girl, -90.0f);
    // A push too small to count leaves her at rest too, and does not turn her.
    joy->set(0.0f, 1e-6f);
    rt.frame(kDt);
    EXPECT_FALSE(running());
    EXPECT_FALSE(steps->isPlaying());
    expectFacingYaw(*girl, -90.0f);
}

TEST_F(GirlScene, GameOverSkipsTheWholeMovementStep) {
    joy->set(0.0f, 1.0f);
    rt.frame(kDt);
    ASSERT_TRUE(running());
    g->isGameOver = true;
    joy->set(1.0f, 0.0f);
    run(0.2);
    // 180 comes from the first push, (0, 1). Had the second push been read, she would face -90.
    expectFacingYaw(*girl, 180.0f);
    EXPECT_TRUE(running());
    joy->set(0.0f, 0.0f);
    run(0.2);
    EXPECT_TRUE(running()) << "nothing changes while the game is over";
    EXPECT_TRUE(steps->isPlaying());
}

// Footsteps already playing mark her as under way, and the flag is raised only on the step that
// starts them. Clearing the flag from outside therefore lasts until a rest stops the footsteps and
// the next push starts both again.
TEST_F(GirlScene, RunningFlagClearedByOthersStaysOffUntilSheRests) {
    joy->set(1.0f, 0.0f);
    rt.frame(kDt);
    anim->setBool("isRunning", false);  // as the win sequence does
    run(0.2);
    EXPECT_FALSE(running()) << "footsteps still playing: the flag is left alone";
    joy->set(0.0f, 0.0f);
    rt.frame(kDt);
    EXPECT_FALSE(steps->isPlaying());
    joy->set(0.0f, -1.0f);
    rt.frame(kDt);
    EXPECT_TRUE(running());
}

TEST_F(GirlScene, FrozenTimeMovesNothing) {
    rt.setTimeScale(0.0f);
    joy->set(1.0f, 0.0f);
    // Twelve seconds is longer than the ten-second voice cycle, so a voice timer that ignored the
    // time scale would show up here.
    run(12.0);
    EXPECT_FALSE(running());
    EXPECT_FALSE(steps->isPlaying());
    EXPECT_FALSE(voice->isPlaying());
}

TEST_F(GirlScene, VoiceLineEveryTenSecondsOnlyWhileRunning) {
    // Standing still when the first cycle ends: nothing, and no retry before the next.
    run(9.9);
    // With the frame from SetUp, this goes from 9.92 to 10.12 seconds and so crosses the end of
    // the first cycle. The later runs reach 19.92 and then 20.12, where the second cycle ends
    // while she is running.
    run(0.2);
    EXPECT_FALSE(voice->isPlaying());
    joy->set(1.0f, 0.0f);
    run(9.8);
    EXPECT_FALSE(voice->isPlaying()) << "the first cycle was decided while she stood";
    run(0.2);
    EXPECT_TRUE(voice->isPlaying());
    voice->stop();
    joy->set(0.0f, 0.0f);
    run(10.0);
    EXPECT_FALSE(voice->isPlaying());
}

// A second generator with the same seed predicts the draw, which holds only if nothing else draws
// from the runtime's generator between the reseed and the voice line. Seeds are tried until all
// eight numbers have come up; 6 and 7 share a clip.
TEST_F(GirlScene, VoiceLineFollowsTheDrawnNumber) {
    const ClipRef table[8] = {g->loveYouClip,   g->coolClip,       g->bestBodyClip,   voices->laugh,
                              voices->keepCool, voices->singHamp, voices->singPinko, voices->singPinko};
    joy->set(1.0f, 0.0f);
    // Stopping short of the boundary puts exactly one cycle end inside each ten-second run below,
    // so each reseed is followed by one voice draw.
    run(9.5);  // just before the first cycle ends
    std::set<int> seen;
    for (uint64_t seed = 1; seen.size() < 8 && seed < 500; ++seed) {
        rt.random().reseed(seed);
        Random expected(seed);
        const int r = expected.range(0, 8);
        seen.insert(r);
        // Emptied so that a clip left from the previous seed cannot pass for a new choice.
        voice->clip = nullptr;
        run(10.0);
        ASSERT_TRUE(voice->clip) << "seed " << seed;
        EXPECT_EQ(voice->clip, table[r]) << "r=" << r;
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST_F(GirlScene, WordWinningHookStartsTheNextWordOnTheController) {
    rt.settings().writeInt("curWordOrder", 3);
    ASSERT_TRUE(ctl->callByName("wordWinning"));
    // The word is already chosen when the call returns, before another frame runs. The stored
    // order 3 is used directly as the index into the word list.
    EXPECT_EQ(GlobalsProbe::chosenWordStr(*g), GlobalsProbe::words(*g)[3]);
    // The routine belongs to the controller: hiding the girl does not cut it short.
    girl->hide();
    run(6.2);
    EXPECT_FALSE(g->isGameOver);
}

// She has no footsteps source, mover or voice source either. The 600 frames make 12 seconds,
// enough to pass the end of a voice cycle, and the main requirement is that nothing crashes; the
// hook must also still be found by name.
TEST(GirlAlone, NoControllerNoVoiceSetNoJoystick) {
    Runtime rt;
    auto& girl = rt.create("Girl");
    girl.addPart<AnimationController>();
    auto& ctl = girl.addPart<GirlController>();
    rt.frame(kDt);
    for (int i = 0; i < 600; ++i) rt.frame(kDt);
    ctl.moving();
    EXPECT_TRUE(ctl.callByName("wordWinning"));
}
