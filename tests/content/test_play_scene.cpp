// The pond scene as built: everything the game reads is there, and every word can be spelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "content/clips.h"
#include "content/play_scene.h"
#include "content/scene_effects.h"
#include "content/scene_layout.h"
#include "content/scene_names.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/visibility.h"
#include "game/dictionary.h"
#include "game/globals.h"
#include "game/letter_controller.h"
#include "game/singltons.h"
#include "player/cameras.h"
#include "player/girl_controller.h"
#include "player/voices.h"
#include "ui/ui_manager.h"

namespace pw {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class PlayScene : public ::testing::Test {
protected:
    void SetUp() override {
        rt.setSettings(std::make_unique<MemorySettings>());
        loadPlayScene(rt);
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
    void seconds(double s) { frames(int(std::ceil(s / kFrame))); }
    Globals& game() { return *Globals::instance; }
    SceneObject& named(const char* name) {
        SceneObject* o = rt.findByName(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return *o;
    }
    // The pickups still shown, by letter.
    std::map<char, int> shownLetters() {
        std::map<char, int> out;
        for (auto& l : game().sceneLetters)
            if (l && l->activeInHierarchy()) ++out[l->name[0]];
        return out;
    }

    Runtime rt;
};

TEST_F(PlayScene, ControllerAndHolderAreLiveWithEveryFieldSet) {
    ASSERT_TRUE(Globals::instance);
    ASSERT_TRUE(Singltons::instance);
    Globals& g = game();
    EXPECT_EQ(&g.object(), rt.findByName(names::kController));
    EXPECT_EQ(&Singltons::instance->object(), rt.findByName(names::kHolder));

    // Scene objects and interface parts.
    for (const Ref<SceneObject>* o : {&g.scrlView, &g.levelsSlider, &g.winAllPannel, &g.splasher, &g.chosenWord_bg,
                                      &g.mainCam, &g.redFrame, &g.joyStick, &g.theGirl, &g.UIManager})
        EXPECT_TRUE(*o);
    EXPECT_TRUE(g.finalScoresTxt && g.meaningText && g.word_txt && g.findWordTxt && g.points_txt && g.chosenWord_txt);
    EXPECT_TRUE(g.showWordBtn && g.startingButton && g.playBtn);
    EXPECT_TRUE(g.bgMusicSource && g.initMusicSource);
    EXPECT_TRUE(g.bgMusicSource->loop);
    EXPECT_NE(g.object().getPart<AudioSource>(), nullptr);
    for (const ClipRef* c : {&g.wawClip, &g.countDownClip, &g.noClip, &g.yesClip, &g.runClip, &g.winMusClip,
                             &g.youAreRightClip, &g.helloClip, &g.yohoClip, &g.loveYouClip, &g.coolClip, &g.bestBodyClip})
        EXPECT_TRUE(*c);
    EXPECT_TRUE(g.parts && g.kitty);

    // Counts the game relies on.
    ASSERT_EQ(g.hearts.size(), 3u);
    for (auto& h : g.hearts) EXPECT_TRUE(h && h->getPart<UiImage>());
    EXPECT_GE(g.Letters.size(), 27u);
    ASSERT_EQ(g.kittyPlacesAll.size(), 2u) << "two groups used by the two kitties";
    for (auto* group : {&g.kittyPlaces1, &g.kittyPlaces2, &g.kittyPlaces3, &g.kittyPlaces4}) {
        ASSERT_GE(group->size(), 2u);
        for (auto& p : *group) EXPECT_TRUE(p && layout::onOpenGround(p->position()));
    }
    ASSERT_EQ(g.allBirsPlaces.size(), 4u);
    std::vector<std::string> birdNames;
    for (auto& group : g.allBirsPlaces) {
        ASSERT_EQ(group.size(), 4u);
        for (auto& p : group) {
            ASSERT_TRUE(p);
            birdNames.push_back(p->name);
        }
    }
    for (auto& a : birdNames)
        for (auto& b : birdNames)
            if (&a != &b) {
                EXPECT_EQ(a.find(b), std::string::npos) << a << " holds " << b;
            }
    ASSERT_EQ(g.SidesBflyPlaces1.size(), 2u);
    ASSERT_EQ(g.SidesBflyPlaces2.size(), 2u);
    for (auto& p : g.SidesBflyPlaces1) EXPECT_TRUE(p);
    for (auto& p : g.SidesBflyPlaces2) EXPECT_TRUE(p);

    // The menu built its list and has a sound for every word.
    auto* menu = g.UIManager->getPart<pw::UIManager>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->sndClips.size(), 101u);
    EXPECT_EQ(menu->levelBtns.size(), 100u);
    EXPECT_NE(g.UIManager->getPart<AudioSource>(), nullptr);

    // The word's label lies inside its panel, so hiding the panel hides the word.
    EXPECT_EQ(g.chosenWord_txt->object().parent(), g.chosenWord_bg.get());
    EXPECT_FALSE(g.chosenWord_bg->activeSelf());
    EXPECT_FALSE(g.redFrame->activeSelf());
    EXPECT_FALSE(g.winAllPannel->activeSelf());
}

TEST_F(PlayScene, GirlCarriesWhatHerControllerAndThePickupsNeed) {
    SceneObject& girl = named(names::kGirl);
    EXPECT_NE(girl.name.find("Girl"), std::string::npos) << "pickups know her by name";
    EXPECT_NE(girl.getPart<CharacterMover>(), nullptr);
    auto* capsule = girl.getPart<Shape>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->kind, ShapeKind::Capsule);
    ASSERT_NE(girl.getPart<RigidBody>(), nullptr);
    EXPECT_TRUE(girl.getPart<RigidBody>()->kinematic);
    auto sources = girl.getParts<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->loop);
    auto* gc = girl.getPart<GirlController>();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(GirlControllerProbe::steps(*gc).get(), sources[0]);
    EXPECT_EQ(gc->rndWord.get(), sources[1]);
    ASSERT_TRUE(gc->joystick);
    EXPECT_EQ(&gc->joystick->object(), game().joyStick.get());
    ASSERT_TRUE(GirlControllerProbe::voices(*gc));
    const Voices& v = *GirlControllerProbe::voices(*gc);
    for (const ClipRef* c : {&v.laugh, &v.amazing, &v.byBy, &v.haveAniceDay, &v.kityKity, &v.relax, &v.seeYa,
                             &v.singPinko, &v.singHamp, &v.keepCool})
        EXPECT_TRUE(*c);
    auto* anim = girl.getPart<AnimationController>();
    ASSERT_NE(anim, nullptr);
    for (const char* s : {"Idle", "Jump", "Falls"}) EXPECT_TRUE(anim->hasState(s)) << s;
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(PlayScene, CamerasFollowAndTheFaceCameraWaits) {
    SceneObject& main = named(names::kMainCamera);
    SceneObject& face = named(names::kFaceCamera);
    ASSERT_NE(main.getPart<Camera>(), nullptr);
    ASSERT_NE(main.getPart<CameraController>(), nullptr);
    EXPECT_EQ(main.getPart<CameraController>()->player.get(), game().theGirl.get());
    ASSERT_NE(face.getPart<RotateCamFrog>(), nullptr);
    EXPECT_FALSE(face.activeSelf());
    // From behind and above, the girl is in the middle of the picture.
    const glm::vec3 toGirl = glm::normalize(game().theGirl->position() + glm::vec3(0, 0.8f, 0) - main.position());
    EXPECT_GT(glm::dot(toGirl, main.forward()), 0.99f);
}

// Switched on in the middle of a word, after she has run off and turned, the face camera
// shows her from the front; and again after she has run on with it switched off.
TEST_F(PlayScene, FaceCameraSwitchedOnMidWordFindsTheGirl) {
    Globals& g = game();
    SceneObject& face = named(names::kFaceCamera);
    Camera* faceCam = face.getPart<Camera>();
    Renderer* look = g.theGirl->getPart<Renderer>();
    UiButton* camBtn = named(names::kCameraButton).getPart<UiButton>();
    ASSERT_TRUE(faceCam && look && camBtn && g.joyStick);
    auto* stick = g.joyStick->getPart<UiJoystick>();
    ASSERT_NE(stick, nullptr);
    g.startingButton->click();
    seconds(6.1);
    ASSERT_FALSE(g.isGameOver);
    const glm::vec3 start = g.theGirl->position();

    struct Run {
        float h, v, secs;
    };
    const Run runs[] = {{1.0f, 0.0f, 1.5f}, {0.0f, -1.0f, 1.0f}, {-1.0f, 0.0f, 2.0f}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.h * 10 + r.v);
        stick->set(r.h, r.v);
        seconds(r.secs);
        stick->release();
        frames(2);
        camBtn->click();
        frames(1);
        ASSERT_TRUE(face.activeSelf());
        EXPECT_TRUE(rt.visibility().inView(*faceCam, *look));
        const glm::vec3 her = g.theGirl->position() + glm::vec3(0.0f, 1.2f, 0.0f);
        const glm::vec3 toHer = her - face.position();
        EXPECT_LT(glm::length(toHer), 5.0f);
        EXPECT_GT(glm::dot(glm::normalize(toHer), face.forward()), 0.95f) << "she is off the middle";
        EXPECT_LT(glm::dot(g.theGirl->forward(), toHer), 0.0f) << "not her face";
        camBtn->click();
        frames(1);
        ASSERT_FALSE(face.activeSelf());
    }
    EXPECT_GT(glm::distance(g.theGirl->position(), start), 3.0f) << "she hardly ran";
}

// The scene's three control buttons carry the icons that show their state.
TEST_F(PlayScene, ControlButtonIconsShowTheirState) {
    auto iconOf = [&](const char* button) -> UiImage* {
        for (SceneObject* child : named(button).children())
            if (auto* i = child->getPart<UiImage>()) return i;
        return nullptr;
    };
    UiImage* pause = iconOf(names::kPauseButton);
    UiImage* sound = iconOf(names::kSoundButton);
    UiImage* camera = iconOf(names::kCameraButton);
    ASSERT_TRUE(pause && sound && camera);
    EXPECT_EQ(pause->sprite, "icon-pause");
    EXPECT_EQ(sound->sprite, "icon-sound");
    EXPECT_EQ(camera->sprite, "icon-camera");
    for (const char* b : {names::kPauseButton, names::kSoundButton, names::kCameraButton})
        named(b).getPart<UiButton>()->click();
    frames(1);
    EXPECT_EQ(pause->sprite, "icon-play");
    EXPECT_EQ(sound->sprite, "icon-mute");
    EXPECT_EQ(camera->sprite, "icon-camera-face");
}

TEST(SceneLayout, PlacesAreOpenWellApartAndClearOfTheStart) {
    const auto places = layout::letterPlaces();
    const glm::vec3 shift(0.4f, 0.0f, 0.5f);  // the layout nudges the pickup nearest the girl
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(layout::onOpenGround(places[i])) << i;
        EXPECT_TRUE(layout::onOpenGround(places[i] + shift)) << i;
        EXPECT_GT(std::hypot(places[i].x, places[i].z), layout::kPondRadius + 1.5f);
        EXPECT_GT(glm::distance(places[i], layout::kGirlStart + glm::vec3(0, layout::kLetterHeight, 0)), 2.5f);
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_GE(glm::distance(places[i], places[j]), 1.5f + glm::length(shift)) << i << " " << j;
    }
    EXPECT_TRUE(layout::onOpenGround(layout::kGirlStart));
    EXPECT_FALSE(layout::onOpenGround({0, 0, 0}));
    EXPECT_FALSE(layout::onOpenGround({0, 0, layout::kFenceRadius}));
}

TEST(SceneLayout, TemplatesCoverLettersThatRepeatInAWord) {
    const auto letters = layout::letterTemplateLetters(dictionaryWords());
    ASSERT_GE(letters.size(), 27u);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(letters[size_t(i)], char('a' + i));
    std::map<char, int> count;
    for (char c : letters) ++count[c];
    // "attention", "sentence"/"generate"/"delete", "transformers" each need a third copy.
    EXPECT_EQ(count['t'], 2);
    EXPECT_EQ(count['e'], 2);
    EXPECT_EQ(count['r'], 2);
    EXPECT_EQ(count['c'], 1) << "c gets two candidates of its own";
    EXPECT_EQ(count['s'], 1);
}

// For every word and many seeds, the laid-out pickups hold each letter as often as the word
// does, and all stand on open ground, apart from one another.
TEST_F(PlayScene, EveryWordIsLaidOutCompletely) {
    Globals& g = game();
    g.startingButton->click();  // takes the holder, as the player's press does
    ASSERT_TRUE(GlobalsProbe::singltons(g));
    const auto words = dictionaryWords();
    for (int n = 1; n <= 99; ++n) {
        const std::string& word = words[size_t(n)];
        std::map<char, int> need;
        for (char c : word) ++need[c];
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            rt.random().reseed(seed * 7919u + uint64_t(n));
            Singltons::instance->curWord = n;
            GlobalsProbe::lettersDestributing(g);
            rt.frame(0.0);  // frees the last layout's pickups
            const auto shown = shownLetters();
            for (auto [c, k] : need)
                ASSERT_GE(shown.count(c) ? shown.at(c) : 0, k) << word << " seed " << seed << " letter " << c;
            std::vector<glm::vec3> at;
            for (auto& l : g.sceneLetters) {
                ASSERT_TRUE(l);
                ASSERT_TRUE(layout::onOpenGround(l->position())) << word << " " << l->name;
                at.push_back(l->position());
            }
            for (size_t i = 0; i < at.size(); ++i)
                for (size_t j = i + 1; j < at.size(); ++j) ASSERT_GE(glm::distance(at[i], at[j]), 1.5f) << word;
        }
    }
}

// Through the start button: the word shows, the pickups appear, and after the preview the
// blanks show and the girl is free.
TEST_F(PlayScene, StartButtonStartsTheStoredWord) {
    Globals& g = game();
    rt.ui().queueClick(g.startingButton.get());
    frames(2);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "s");
    EXPECT_TRUE(g.chosenWord_bg->activeInHierarchy());
    EXPECT_TRUE(g.joyStick->activeInHierarchy());
    EXPECT_FALSE(g.startingButton->object().activeInHierarchy());
    EXPECT_GE(shownLetters()['s'], 1);
    seconds(6.1);
    EXPECT_FALSE(g.isGameOver);
    EXPECT_FALSE(g.chosenWord_bg->activeInHierarchy());
    EXPECT_EQ(g.word_txt->text, " _");
    EXPECT_EQ(g.meaningText->text, "س");
}

// The girl, steered into the pickup the word needs, wins the word; the end of her jump
// starts the next one.
TEST_F(PlayScene, RunningIntoTheRightLetterWinsAndTheJumpBringsTheNextWord) {
    Globals& g = game();
    g.starting();
    seconds(6.1);
    ASSERT_FALSE(g.isGameOver);
    Ref<SceneObject> target;
    for (auto& l : g.sceneLetters)
        if (l && l->name[0] == 's') target = l;
    ASSERT_TRUE(target);
    // Stand her a little way off the pickup, on the side away from its nearest neighbour.
    glm::vec3 away(0.0f, 0.0f, 1.0f);
    float nearest = 1e9f;
    for (auto& l : g.sceneLetters) {
        if (!l || l == target) continue;
        glm::vec3 d = target->position() - l->position();
        d.y = 0.0f;
        if (glm::length(d) < nearest) {
            nearest = glm::length(d);
            away = glm::normalize(d);
        }
    }
    glm::vec3 start = target->position() + away * 1.2f;
    start.y = 0.0f;
    g.theGirl->setPosition(start);
    auto* stick = g.joyStick->getPart<UiJoystick>();
    const glm::vec3 dir = -away;  // walkDirection -1: the stick points against the move
    for (int i = 0; i < 180 && GlobalsProbe::writtenHolder(g).empty(); ++i) {
        stick->set(-dir.x, -dir.z);
        frames(1);
    }
    stick->set(0.0f, 0.0f);
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "s");
    EXPECT_FALSE(target->activeSelf());
    // The win sequence plays the jump two seconds on; its end starts word 2.
    seconds(2.0 + 1.2 + 0.3);
    EXPECT_EQ(g.curWordOrder, 2);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "f");
    EXPECT_TRUE(GlobalsProbe::writtenHolder(g).empty());
}

TEST_F(PlayScene, InterfaceMotionFollowsTheAnimationStates) {
    Globals& g = game();
    auto* slider = g.levelsSlider->getPart<UiRect>();
    auto* slide = g.levelsSlider->getPart<ListSlide>();
    ASSERT_TRUE(slider && slide);
    seconds(1.0);
    EXPECT_NEAR(slider->anchoredPosition.y, slide->inPosition.y, 1.0f) << "the list slides in at the first frame";
    g.starting();
    seconds(1.0);
    EXPECT_NEAR(slider->anchoredPosition.y, slide->outPosition.y, 1.0f) << "and out when a level starts";
    const UiRectArea out = slider->worldArea();
    EXPECT_LT(out.y + out.height, 0.0f) << "out of view";

    // The levels button calls it back.
    SceneObject& toggle = named(names::kLevelsButton);
    toggle.getPart<UiButton>()->click();  // the menu still thinks it is in: this press slides it out
    toggle.getPart<UiButton>()->click();
    seconds(1.0);
    EXPECT_NEAR(slider->anchoredPosition.y, slide->inPosition.y, 1.0f);

    // The hint swells the score label, then lets it settle.
    g.points = 20;
    GlobalsProbe::wordShowing(g);
    seconds(0.5);
    EXPECT_GT(g.points_txt->object().localScale.x, 1.1f);
    seconds(1.5);
    EXPECT_NEAR(g.points_txt->object().localScale.x, 1.0f, 0.02f);
}

TEST_F(PlayScene, SparkleRemovesItselfAfterASecond) {
    Ref<SceneObject> s = rt.copy(game().parts, glm::vec3(1, 1, 1));
    ASSERT_TRUE(s);
    seconds(0.8);
    EXPECT_TRUE(s);
    seconds(0.4);
    EXPECT_FALSE(s);
}

TEST_F(PlayScene, ReloadKeepsOneHolderAndRebuildsTheScene) {
    Singltons::instance->curWord = 7;
    Ref<Singltons> holder = Singltons::instance;
    Ref<Globals> before = Globals::instance;
    const size_t count = rt.objectCount();
    rt.requestReload();
    frames(3);
    EXPECT_FALSE(before);
    ASSERT_TRUE(Globals::instance);
    EXPECT_EQ(Singltons::instance, holder);
    EXPECT_EQ(Singltons::instance->curWord, 7);
    int holders = 0;
    for (auto& o : rt.objects())
        if (o->alive() && o->getPart<Singltons>()) ++holders;
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(rt.objectCount(), count);
}

// Pushed straight at the water or at the fence, the girl stops on the meadow.
TEST_F(PlayScene, GirlStaysOutOfThePondAndOnTheMeadow) {
    Globals& g = game();
    g.isGameOver = false;
    g.sceneLetters.clear();
    auto* stick = g.joyStick->getPart<UiJoystick>();
    struct Case {
        glm::vec3 from;
        glm::vec3 heading;  // world direction she is pushed in
    };
    const Case cases[] = {
        {{0, 0, 11}, {0, 0, -1}},   {{11, 0, 0}, {-1, 0, 0}},  {{-8, 0, -8}, {0.7f, 0, 0.7f}},
        {{0, 0, -11}, {0, 0, 1}},   {{0, 0, 20}, {0, 0, 1}},   {{-20, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        g.theGirl->setPosition(c.from);
        for (int i = 0; i < 60 * 12; ++i) {
            stick->set(-c.heading.x, -c.heading.z);  // walkDirection -1
            frames(1);
        }
        const glm::vec3 p = g.theGirl->position();
        // Pressed against the stones she may stand between two of them, but never in the
        // water; pressed against the fence, never beyond it.
        const float r = std::hypot(p.x, p.z);
        EXPECT_GT(r, layout::kPondRadius + 0.3f) << "from " << c.from.x << "," << c.from.z << " at " << p.x << "," << p.z;
        EXPECT_LT(r, layout::kFenceRadius - 0.3f) << "from " << c.from.x << "," << c.from.z << " at " << p.x << "," << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.05f);
    }
}

// The level list: level 1 shows at the top of the list once it has slid in, and the last
// level lies inside the content, so that scrolling reaches it.
TEST_F(PlayScene, LevelListShowsItsFirstLevelAndReachesItsLast) {
    seconds(1.0);
    auto* menu = game().UIManager->getPart<pw::UIManager>();
    ASSERT_EQ(menu->levelBtns.size(), 100u);
    auto* view = game().scrlView->getPart<UiScrollView>();
    ASSERT_TRUE(view && view->viewport && view->content);
    const UiRectArea port = view->viewport->getPart<UiRect>()->worldArea();
    const UiRectArea content = view->content->getPart<UiRect>()->worldArea();
    const UiRectArea first = menu->levelBtns.front()->getPart<UiRect>()->worldArea();
    const UiRectArea last = menu->levelBtns.back()->getPart<UiRect>()->worldArea();
    EXPECT_GT(port.y, 0.0f);
    EXPECT_LT(port.y + port.height, 1080.0f);
    EXPECT_TRUE(port.contains(first.center())) << first.center().x << "," << first.center().y;
    EXPECT_GT(first.y + first.height, port.y + port.height - 150.0f) << "near the top";
    EXPECT_GE(last.y, content.y);
    EXPECT_GE(first.x, port.x);
    EXPECT_LE(first.x + first.width, port.x + port.width);
    EXPECT_EQ(menu->levelBtns[9]->templateName, names::kLevelMain);
    EXPECT_EQ(menu->levelBtns[10]->templateName, names::kLevelSub);
}

// Buttons, the joystick and the level list (slid in) never overlap, and all lie on screen:
// a press always reaches the control under the finger.
TEST_F(PlayScene, ControlsDoNotOverlap) {
    seconds(1.0);
    struct Item {
        std::string name;
        UiRectArea area;
    };
    std::vector<Item> items;
    SceneObject* slider = game().levelsSlider.get();
    auto under = [](const SceneObject* o, const SceneObject* root) {
        for (; o; o = o->parent())
            if (o == root) return true;
        return false;
    };
    for (auto& o : rt.objects()) {
        if (!o->alive() || under(o.get(), slider)) continue;
        if (!o->getPart<UiButton>() && !o->getPart<UiJoystick>()) continue;
        if (auto* r = o->getPart<UiRect>()) items.push_back({o->name, r->worldArea()});
    }
    items.push_back({slider->name, slider->getPart<UiRect>()->worldArea()});
    ASSERT_GE(items.size(), 12u);
    for (size_t i = 0; i < items.size(); ++i) {
        const UiRectArea& a = items[i].area;
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 1920 && a.y + a.height <= 1080) << items[i].name;
        for (size_t j = i + 1; j < items.size(); ++j) {
            const UiRectArea& b = items[j].area;
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << items[i].name << " overlaps " << items[j].name;
        }
    }
}

// Her states: running follows "isRunning"; a fall plays once and returns to idle.
TEST_F(PlayScene, GirlAnimationRunsAndRecoversFromAFall) {
    auto* anim = game().theGirl->getPart<AnimationController>();
    anim->setBool("isRunning", true);
    frames(2);
    const std::string running = anim->currentState();
    EXPECT_NE(running, "Idle");
    anim->play("Falls");
    seconds(0.5);
    EXPECT_EQ(anim->currentState(), "Falls");
    seconds(0.6);
    EXPECT_EQ(anim->currentState(), running) << "back through idle to running";
    anim->setBool("isRunning", false);
    frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");
}

// A word in play with a pickup laid out right under the standing girl.
class PickupOnHer : public PlayScene {
protected:
    Ref<SceneObject> layPickupOnHer() {
        Globals& g = game();
        g.startingButton->click();
        seconds(6.1);  // the blanks are shown
        Singltons::instance->curWord = 20;  // "she"
        // Stand her where the layout nudges the pickup nearest to her.
        const glm::vec3 place = g.LettersPlaces[3]->position();
        spot = glm::vec3(place.x, 0.0f, place.z) + glm::vec3(0.4f, 0.0f, 0.5f);
        g.theGirl->setPosition(spot);
        Ref<SceneObject> onHer;
        for (uint64_t seed = 1; seed < 200 && !onHer; ++seed) {
            rt.random().reseed(seed);
            GlobalsProbe::lettersDestributing(g);
            for (auto& l : g.sceneLetters)
                if (l && glm::distance(glm::vec2(l->position().x, l->position().z), glm::vec2(spot.x, spot.z)) < 0.01f)
                    onHer = l;
        }
        if (!onHer) ADD_FAILURE() << "no layout put a pickup on her";
        return onHer;
    }
    // Her distance from the pickup on the ground.
    float apart(const SceneObject& pickup) {
        const glm::vec3 a = pickup.position(), b = game().theGirl->position();
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }
    glm::vec3 spot{0.0f};
};

// A pickup laid out on top of the standing girl is not taken until she has stepped off it.
TEST_F(PickupOnHer, LaidOnTheGirlWaitsUntilSheStepsOff) {
    Globals& g = game();
    Ref<SceneObject> onHer = layPickupOnHer();
    ASSERT_TRUE(onHer);
    frames(30);
    EXPECT_TRUE(onHer->activeSelf()) << "taken while she stood on it";
    auto* guard = onHer->getPart<ArmWhenClear>();
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->waiting());
    g.theGirl->setPosition(g.theGirl->position() + glm::vec3(0.0f, 0.0f, 1.5f));
    frames(2);
    EXPECT_FALSE(guard->waiting());
    EXPECT_TRUE(onHer->getPart<Shape>()->enabled);
    // Every other pickup was armed at once.
    for (auto& l : g.sceneLetters)
        if (l && l != onHer) {
            EXPECT_FALSE(l->getPart<ArmWhenClear>()->waiting()) << l->name;
        }
}

// She walks out of a pickup laid under her and straight back in: it is armed the moment
// she is out of it, whatever the distance, and taken when she comes back.
TEST_F(PickupOnHer, SteppingOutAndBackTakesIt) {
    rt.log().toMemory();
    Globals& g = game();
    Ref<SceneObject> onHer = layPickupOnHer();
    ASSERT_TRUE(onHer);
    auto* guard = onHer->getPart<ArmWhenClear>();
    auto* box = onHer->getPart<Shape>();
    auto* girl = g.theGirl->getPart<Shape>();
    ASSERT_TRUE(guard && box && girl && g.joyStick);
    auto* stick = g.joyStick->getPart<UiJoystick>();
    ASSERT_NE(stick, nullptr);
    frames(10);
    ASSERT_TRUE(guard->waiting());

    // Out along +x, away from the place the pickup was nudged from.
    stick->set(-1.0f, 0.0f);
    int n = 0;
    for (; n < 60 && guard->waiting(); ++n) frames(1);
    ASSERT_FALSE(guard->waiting()) << "still not takeable " << apart(*onHer) << " away";
    EXPECT_TRUE(box->enabled);
    EXPECT_FALSE(rt.physics().overlaps(*box, *girl));
    // One step of hers (four units a second) past touching it, not a fixed radius beyond.
    EXPECT_LT(apart(*onHer), 0.32f + girl->radius + 0.07f);
    EXPECT_TRUE(onHer->activeSelf());

    const int judged = rt.log().count("------True");
    stick->set(1.0f, 0.0f);
    for (n = 0; n < 30 && onHer->activeSelf(); ++n) frames(1);
    stick->release();
    EXPECT_FALSE(onHer->activeSelf()) << "not taken on the way back";
    EXPECT_EQ(rt.log().count("------True"), judged + 1) << "taken but not judged";
}

// In the second after a won word the girl may still run, but the next word's blanks are not
// there yet: its pickups wait for them, so that one letter cannot count as the whole word.
TEST_F(PlayScene, PickupsWaitForTheBlanks) {
    Globals& g = game();
    g.starting();
    seconds(6.1);
    g.isGameOver = false;
    g.wordWinning();  // what the end of the win jump calls
    frames(2);
    ASSERT_FALSE(g.sceneLetters.empty());
    for (auto& l : g.sceneLetters) {
        ASSERT_TRUE(l);
        EXPECT_FALSE(l->getPart<Shape>()->enabled) << l->name;
    }
    seconds(6.1);
    EXPECT_FALSE(GlobalsProbe::linesHolder(g).empty());
    int armed = 0;
    for (auto& l : g.sceneLetters) armed += l->getPart<Shape>()->enabled ? 1 : 0;
    EXPECT_GE(armed, int(g.sceneLetters.size()) - 1) << "all but one the girl may stand on";
}

}  // namespace
// The test ball follows its own small stick, not the girl's, and rises while the press
// button is held.
TEST_F(PlayScene, TestBallFollowsItsOwnStickAndRisesOnThePressButton) {
    frames(2);
    SceneObject* ball = rt.findByName("testBall");
    SceneObject* ballStick = rt.findByName("ballStick");
    SceneObject* jump = rt.findByName(names::kJumpButton);
    ASSERT_TRUE(ball && ballStick && jump);
    const glm::vec3 start = ball->position();
    game().joyStick->getPart<UiJoystick>()->set(0.0f, 1.0f);  // the girl's stick moves no ball
    ballStick->getPart<UiJoystick>()->set(1.0f, 0.0f);
    seconds(0.5);
    EXPECT_NEAR(ball->position().x - start.x, 5.0f, 0.5f);
    EXPECT_NEAR(ball->position().z, start.z, 0.01f);
    rt.ui().queuePointerDown(jump);
    seconds(0.5);
    EXPECT_GT(ball->position().y, 3.5f);
    rt.ui().queuePointerUp(jump);
    ballStick->getPart<UiJoystick>()->set(0.0f, 0.0f);
    seconds(3.0);
    EXPECT_NEAR(ball->position().y, 0.0f, 0.05f);
}

}  // namespace pw

TEST(Clips, TheStandInsSayWhatTheyAreToTheMix) {
    pw::SilentSceneClips p;  // the headless provider: silent clips
    EXPECT_EQ(p.word(3, "cat")->kind, pw::SoundKind::Speech);
    EXPECT_EQ(p.letter('c')->kind, pw::SoundKind::Speech);
    const std::pair<const char*, pw::SoundKind> named[] = {{"music", pw::SoundKind::Music},
                                                           {"initMusic", pw::SoundKind::Music},
                                                           {"winMusic", pw::SoundKind::Music},
                                                           {"no", pw::SoundKind::Effect},
                                                           {"countDown", pw::SoundKind::Effect}};
    for (const auto& [name, kind] : named) EXPECT_EQ(p.named(name)->kind, kind) << name;
}
