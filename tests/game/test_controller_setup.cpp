/*
 * Checks how the controller starts, reloads and shuts down, by making a Pond with chosen settings,
 * options or seed and reading the controller back, through GlobalsProbe where a member is not
 * open. The Pond has already run its first frame, so the checks see the finished setup. The
 * controller instance, the holder and the shutdown mark are static and outlive a single Pond,
 * which is why the shutdown test resets the mark before using it.
 */
#include <climits>
#include <set>
#include <type_traits>

#include <gtest/gtest.h>

#include "player/voices.h"
#include "tests/game/fixture.h"

namespace pw::test {
namespace {

// Throws when no object has the name, so a misspelt name fails the test and is not taken for a
// hidden object.
bool shown(const Pond& p, const std::string& name) { return p.obj(name).activeSelf(); }

// The scene hands the splash over as a particle effect, not as a bare object.
static_assert(std::is_same_v<decltype(Globals::partSplash), Ref<ParticleEffect>>);

// With nothing stored, word and level are written as 1 at once, while points stay 0 in memory and
// no key is made for them.
TEST(ControllerSetup, FirstRunWritesWordAndLevelOne) {
    Pond p;
    EXPECT_EQ(p.stored("curWordOrder"), 1);
    EXPECT_EQ(p.stored("curTopLevel"), 1);
    EXPECT_FALSE(p.hasStored("points"));
    EXPECT_EQ(p.g().curWordOrder, 1);
    EXPECT_EQ(p.g().curTopLevel, 1);
    EXPECT_EQ(p.g().points, 0);
    EXPECT_EQ(p.g().points_txt->text, "0");
    EXPECT_EQ(GlobalsProbe::curHeart(p.g()), -1);
    EXPECT_TRUE(p.g().isGameOver);
    EXPECT_EQ(p.rt.time().targetFrameRate, 60);
}

// curHeart is the index of the last heart lost, with -1 for none: 1 means hearts 0 and 1 are
// hidden and heart 2 is still shown.
struct StoredCase {
    const char* label;
    std::map<std::string, int> stored;
    int wordOrder, topLevel, points, curHeart;
    std::vector<bool> heartsShown;
};

// The word key decides whether this is a first run. A stored word 34 without a top level gives top
// level 0, while a top level of 50 without a word is replaced by 1. Hearts are clamped to -1..2,
// so 7 becomes 2 and -5 becomes -1; word, level and points are taken as they are, even at the
// integer limits.
TEST(ControllerSetup, RestoresStoredProgressTakingCorruptValuesSafely) {
    const StoredCase cases[] = {
        {"word without top level", {{"curWordOrder", 34}}, 34, 0, 0, -1, {true, true, true}},
        {"word, top, points", {{"curWordOrder", 20}, {"curTopLevel", 20}, {"points", -35}}, 20, 20, -35, -1, {true, true, true}},
        {"top level only", {{"curTopLevel", 50}}, 1, 1, 0, -1, {true, true, true}},
        {"no heart lost", {{"curHeart", -1}}, 1, 1, 0, -1, {true, true, true}},
        {"one heart lost", {{"curHeart", 0}}, 1, 1, 0, 0, {false, true, true}},
        {"two hearts lost", {{"curHeart", 1}}, 1, 1, 0, 1, {false, false, true}},
        {"three hearts lost", {{"curHeart", 2}}, 1, 1, 0, 2, {false, false, false}},
        {"heart beyond the three", {{"curHeart", 7}}, 1, 1, 0, 2, {false, false, false}},
        {"largest heart", {{"curHeart", INT_MAX}}, 1, 1, 0, 2, {false, false, false}},
        {"negative heart", {{"curHeart", -5}}, 1, 1, 0, -1, {true, true, true}},
        {"smallest heart", {{"curHeart", INT_MIN}}, 1, 1, 0, -1, {true, true, true}},
        {"extreme word and points", {{"curWordOrder", INT_MIN}, {"curTopLevel", INT_MAX}, {"points", INT_MAX}},
         INT_MIN, INT_MAX, INT_MAX, -1, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Pond p(c.stored);
        EXPECT_EQ(p.g().curWordOrder, c.wordOrder);
        EXPECT_EQ(p.g().curTopLevel, c.topLevel);
        EXPECT_EQ(p.g().points, c.points);
        EXPECT_EQ(p.g().points_txt->text, std::to_string(c.points));
        EXPECT_EQ(GlobalsProbe::curHeart(p.g()), c.curHeart);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(p, "Heart" + std::to_string(i)), c.heartsShown[size_t(i)]) << i;
    }
}

TEST(ControllerSetup, FirstFrameSetsTheSceneUp) {
    Pond p;
    Globals& g = p.g();
    EXPECT_TRUE(p.part<AnimationController>("LevelsSlider").getBool("isScrollIn"));
    EXPECT_EQ(p.logLines().front(), "Scroll Go");
    EXPECT_FALSE(shown(p, "ShowWordBtn"));
    EXPECT_FALSE(shown(p, "PlayBtn"));
    ASSERT_EQ(g.allBirsPlaces.size(), 4u);
    // Picking one place out of the middle pins the order of both indices: group 2, then place 3.
    EXPECT_EQ(g.allBirsPlaces[2][3].get(), &p.obj("BirdPlace2_3"));
    EXPECT_EQ(g.kittyPlacesAll.size(), 2u);  // two groups used by the kitties
    EXPECT_EQ(Globals::_Singltons.get(), Singltons::instance.get());
    EXPECT_EQ(GlobalsProbe::anim(g).get(), &p.girlAnim());
    // A count of one shows that the handler was added, and not twice.
    EXPECT_EQ(g.startingButton->handlerCount(), 1u);
    EXPECT_EQ(g.showWordBtn->handlerCount(), 1u);
    ASSERT_TRUE(GlobalsProbe::voices(g));
    EXPECT_FALSE(GlobalsProbe::voices(g)->laugh);
}

TEST(ControllerSetup, KittiesLandInTwoGroupsOnTheirFirstTwoPlaces) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Pond p({}, {}, seed);
        std::set<int> groups;
        int kitties = 0;
        for (auto& o : p.rt.objects()) {
            // The object list can still hold dead objects, so each is checked for life before it
            // counts.
            if (!o->alive() || o->templateName != "kitty") continue;
            ++kitties;
            glm::vec3 at = o->position();
            // Turns x back into the group index: 300 / 100 - 1 is group 2.
            int group = int(std::lround(at.x / 100.0f)) - 1;
            groups.insert(group);
            EXPECT_TRUE(at.z == 0.0f || at.z == 1.0f);
        }
        EXPECT_EQ(kitties, 2);
        EXPECT_EQ(groups.size(), 2u);

        // Drawn group first, then place, for each kitty in turn.
        Random r(seed);
        // Replays the controller's draws with a second generator of the same seed. The upper bound
        // is exclusive and a used group is erased: drawing 1 first takes group 1 and leaves {0, 2,
        // 3}, so drawing 1 again means group 2. Any extra, missing or reordered draw during setup
        // breaks the match.
        std::vector<int> left = {0, 1, 2, 3};
        std::vector<glm::vec3> want;
        for (int k = 0; k < 2; ++k) {
            int gi = r.range(0, int(left.size()));
            int pi = r.range(0, 2);
            want.push_back({100.0f * float(left[size_t(gi)] + 1), 0.0f, float(pi)});
            left.erase(left.begin() + gi);
        }
        std::vector<glm::vec3> got;
        for (auto& o : p.rt.objects())
            if (o->alive() && o->templateName == "kitty") got.push_back(o->position());
        // Order counts too: the kitties must appear in the object list in the order they were
        // drawn.
        EXPECT_EQ(got, want);
    }
}

// The place index may be drawn as 0 or 1 even when the group is smaller. With one place, a draw of
// 1 puts no kitty there, so the number of kitties varies with the seed and only an upper limit can
// be checked. Both groups still count as used.
TEST(ControllerSetup, KittyGroupsTooSmallPlaceNoKittyThere) {
    SceneOptions one;
    one.kittyGroupSize = 1;
    SceneOptions none;
    none.kittyGroupSize = 0;
    for (const auto& o : {one, none}) {
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            Pond p({}, o, seed);
            int kitties = 0;
            for (auto& obj : p.rt.objects())
                if (obj->alive() && obj->templateName == "kitty") {
                    ++kitties;
                    EXPECT_EQ(obj->position().z, 0.0f);
                }
            EXPECT_LE(kitties, o.kittyGroupSize * 2);
            EXPECT_EQ(p.g().kittyPlacesAll.size(), 2u);
        }
    }
}

// The single handler on the start button shows that the extra controller did not hook itself up as
// well, and the single log line is its own removal.
TEST(ControllerSetup, SecondControllerRemovesItselfAndTheFirstKeepsWorking) {
    SceneOptions o;
    o.extraControllers = 1;
    Pond p({}, o);
    EXPECT_EQ(&p.g().object(), &p.obj("GameController"));
    EXPECT_EQ(p.rt.findByName("GameController 2"), nullptr);
    EXPECT_EQ(p.g().startingButton->handlerCount(), 1u);
    EXPECT_EQ(p.rt.log().count("App destroyed"), 1);
}

TEST(ControllerSetup, ReloadMakesTheNewControllerTheInstanceAndKeepsTheFirstHolder) {
    Pond p({{"curWordOrder", 12}, {"curTopLevel", 20}, {"points", 70}});
    Ref<Globals> before(&p.g());
    Singltons* holder = Singltons::instance.get();
    holder->curWord = 14;
    // This value is never saved, so finding 70 after the reload proves that points came from the
    // settings and not from the old controller.
    p.g().points = 999;
    p.rt.requestReload();
    // The reload is carried out during a frame, not by the request, and g belongs to the old
    // controller from then on, so the checks below fetch it afresh.
    p.frames(2);
    EXPECT_FALSE(before);  // the old one is gone, the static names the new one
    EXPECT_TRUE(Globals::instance);
    EXPECT_EQ(p.g().points, 70);
    EXPECT_EQ(Singltons::instance.get(), holder);
    EXPECT_EQ(holder->curWord, 14);
    EXPECT_EQ(Globals::_Singltons.get(), holder);
    int holders = 0;
    for (auto& o : p.rt.objects())
        if (o->alive() && o->getPart<Singltons>()) ++holders;
    // The reload runs the scene builder again, which makes a second holder; one left means the
    // newcomer gave way to the first.
    EXPECT_EQ(holders, 1);
}

TEST(ControllerSetup, SharedOperations) {
    Pond p;
    Globals& g = p.g();
    g.levelsInMoving(false);
    EXPECT_FALSE(p.part<AnimationController>("LevelsSlider").getBool("isScrollIn"));
    EXPECT_EQ(p.logLines().back(), "Scroll Go");

    auto& own = p.part<AudioSource>("GameController");
    // Set to another value first, so that 5.0 afterwards can only come from playSingle.
    own.volume = 0.2f;
    g.playSingle(g.noClip);
    EXPECT_EQ(own.clip, g.noClip);
    EXPECT_FLOAT_EQ(own.volume, 5.0f);
    EXPECT_TRUE(own.isPlaying());

    g.stateSaving("someKey", -12);
    EXPECT_EQ(g.stateLoading("someKey"), -12);
    EXPECT_EQ(g.stateLoading("absentKey"), 0);
}

TEST(ControllerSetup, EscapeQuitsAtAnyTime) {
    Pond p;
    p.g().startingButton->click();
    p.runFor(2.0);  // inside the word preview
    EXPECT_FALSE(p.rt.quitRequested());
    p.rt.input().pressKey("escape");
    p.frames(1);
    EXPECT_TRUE(p.rt.quitRequested());
}

// The mark must be cleared after each Pond is built and before the step under test, or one left by
// earlier work would make the check pass for nothing. The inner block ends the first Pond before
// the second starts, so two controllers never compete for the static instance.
TEST(ControllerSetup, QuitAndDestroyMarkTheShutdown) {
    {
        Pond quitting;
        GlobalsProbe::setShuttingDown(false);
        quitting.rt.shutdown();
        EXPECT_TRUE(GlobalsProbe::shuttingDown());
    }
    Pond destroyed;
    GlobalsProbe::setShuttingDown(false);
    destroyed.rt.destroy(&destroyed.g().object());
    // The object goes away during the next frame, so the mark is read only after it.
    destroyed.frames(1);
    EXPECT_TRUE(GlobalsProbe::shuttingDown());
    EXPECT_EQ(destroyed.rt.log().count("App destroyed"), 1);
}

TEST(ControllerSetup, SceneWithoutHolderMenuOrGirlStillPlays) {
    SceneOptions o;
    o.withHolder = false;
    Pond p({}, o);
    Globals& g = p.g();
    // Cleared after the first frame, so setup still saw both objects and only the play that
    // follows has to do without them.
    g.theGirl = nullptr;
    g.UIManager = nullptr;
    p.startLevel();
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "s");
    EXPECT_FALSE(g.isGameOver);
    g.chosenLetter("s", p.looseLetter('s'));  // no girl: not running, nothing judged
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "");
    p.rt.log().clear();
    g.launch(g.playWinWord(), "playWinWord");
    // The win sequence runs as a timed routine; by 2.1 seconds, 126 frames, it must have moved
    // from word 1 to word 2.
    p.runFor(2.1);
    EXPECT_EQ(g.curWordOrder, 2);
}

}  // namespace
}  // namespace pw::test
