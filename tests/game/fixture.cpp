/*
 * Builds a small scene in memory round one Globals controller and steps it at a fixed frame time.
 * The Pond constructor prepares the log, random seed and stored settings, loads the scene through
 * buildScene and runs one frame, so a test starts with the first-frame work done. Tests then find
 * objects by the names given in buildScene, so renaming one there breaks the lookups. Time passes
 * only through frames and runFor, which makes waits exact to the frame.
 */
#include "tests/game/fixture.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/physics.h"
#include "ui/ui_manager.h"

namespace pw::test {

namespace {

// The first name becomes the default state, so the order of the list matters: {"Out", "In"} names
// Out as the default. An empty list leaves the default name empty instead of reading a missing
// front.
AnimationGraphRef makeGraph(const std::vector<std::string>& states, const std::vector<std::string>& bools) {
    auto g = std::make_shared<AnimationGraph>();
    for (auto& s : states) g->states.push_back(AnimationState{s, 1.0f, true, 1.0f, {}});
    g->defaultState = states.empty() ? "" : states.front();
    g->bools = bools;
    return g;
}

template <class T>
T& labelOn(Runtime& rt, const std::string& name, SceneObject* parent = nullptr) {
    return rt.create(name, parent).addPart<T>();
}

// Runs on every scene load, a reload included, so it must build the whole scene from nothing but
// the options each time.
void buildScene(Runtime& rt, const SceneOptions& o) {
    if (o.withHolder) rt.create("Holder").addPart<Singltons>();

    SceneObject& ctl = rt.create("GameController");
    ctl.addPart<AudioSource>();
    Globals& g = ctl.addPart<Globals>();
    // Numbering starts at 2, so the first extra is "GameController 2". Extras get a sound source
    // but none of the labels, buttons or lists that are wired into g below.
    for (int i = 0; i < o.extraControllers; ++i) {
        SceneObject& extra = rt.create("GameController " + std::to_string(i + 2));
        extra.addPart<AudioSource>();
        extra.addPart<Globals>();
    }

    SceneObject& slider = rt.create("LevelsSlider");
    slider.addPart<AnimationController>().graph = makeGraph({"Out", "In"}, {"isScrollIn"});
    g.levelsSlider = slider;
    g.scrlView = rt.create("ScrollView", &slider);

    g.word_txt = labelOn<UiLabel>(rt, "WordTxt");
    g.findWordTxt = labelOn<UiLabel>(rt, "FindWordTxt");
    UiLabel& pts = labelOn<UiLabel>(rt, "PointsTxt");
    pts.object().addPart<AnimationController>().graph = makeGraph({"Still", "points_anim", "points_anim 0"}, {});
    g.points_txt = pts;
    SceneObject& bg = rt.create("ChosenWordBg");
    g.chosenWord_bg = bg;
    g.chosenWord_txt = labelOn<UiLabel>(rt, "ChosenWordTxt", &bg);
    bg.hide();
    g.meaningText = labelOn<UiRtlLabel>(rt, "MeaningText");
    SceneObject& winAll = rt.create("WinAllPannel");
    g.winAllPannel = winAll;
    g.finalScoresTxt = labelOn<UiStyledLabel>(rt, "FinalScoresTxt", &winAll);
    winAll.hide();

    g.startingButton = rt.create("StartingButton").addPart<UiButton>();
    g.showWordBtn = rt.create("ShowWordBtn").addPart<UiButton>();
    g.playBtn = rt.create("PlayBtn").addPart<UiButton>();
    for (int i = 0; i < 3; ++i) g.hearts.push_back(Ref<SceneObject>(rt.create("Heart" + std::to_string(i))));
    g.redFrame = rt.create("RedFrame");
    g.redFrame->hide();
    g.joyStick = rt.create("JoyStick");
    g.joyStick->hide();

    g.bgMusicSource = rt.create("BgMusic").addPart<AudioSource>();
    g.initMusicSource = rt.create("InitMusic").addPart<AudioSource>();
    g.wawClip = makeSilentClip("waw", 1.0f);
    g.countDownClip = makeSilentClip("countDown", 1.0f);
    g.noClip = makeSilentClip("no", 1.0f);
    g.yesClip = makeSilentClip("yes", 1.0f);
    g.runClip = makeSilentClip("run", 1.0f);
    g.winMusClip = makeSilentClip("winMus", 4.0f);
    g.parts = makeTemplate("Sparkle", nullptr);

    SceneObject& girl = rt.create("Girl");
    girl.addPart<AnimationController>().graph = makeGraph({"Idle", "Run", "Jump", "Falls"}, {"isRunning"});
    girl.addPart<CharacterMover>();
    Shape& body = girl.addPart<Shape>();
    body.kind = ShapeKind::Capsule;
    g.theGirl = girl;

    for (char c : o.letters) {
        std::string name(1, c);
        // The name is captured by value because the loop's string is gone after this round, while
        // the template may still need it when it builds a copy.
        g.Letters.push_back(makeTemplate(name, [name](SceneObject& root) {
            root.addPart<LetterController>().letterSound = makeSilentClip("letter " + name, 0.5f);
            Shape& box = root.addPart<Shape>();
            box.kind = ShapeKind::Box;
            box.isTrigger = true;
        }));
    }
    // Places on a ring round the girl, at the height where pickups bob.
    for (int i = 0; i < o.letterPlaces; ++i) {
        // The radius grows with the angle, so the places form a spiral: place 0 is at radius 3.0
        // and place 59 at 17.75. A full turn takes about nine steps of 0.7 radians, by which time
        // the radius has grown by about 2.25, so places in line with each other stay apart.
        float a = float(i) * 0.7f;
        float r = 3.0f + float(i) * 0.25f;
        SceneObject& p = rt.create("LetterPlace" + std::to_string(i));
        p.setPosition({r * std::cos(a), 0.9f, r * std::sin(a)});
        g.LettersPlaces.push_back(Ref<SceneObject>(p));
    }

    g.kitty = makeTemplate("kitty", nullptr);
    std::vector<Ref<SceneObject>>* groups[4] = {&g.kittyPlaces1, &g.kittyPlaces2, &g.kittyPlaces3, &g.kittyPlaces4};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < o.kittyGroupSize; ++i) {
            SceneObject& p = rt.create("KittyPlace" + std::to_string(k) + "_" + std::to_string(i));
            // The position encodes where the place belongs, x for the group and z for the index:
            // group 2, place 1 is at (300, 0, 1). The kitty tests read the group back from x, so
            // keep the two in step.
            p.setPosition({100.0f * float(k + 1), 0.0f, float(i)});
            groups[k]->push_back(Ref<SceneObject>(p));
        }
    std::vector<Ref<SceneObject>>* birds[4] = {&g.birdsPlacesG1, &g.birdsPlacesG2, &g.birdsPlacesG3, &g.birdsPlacesG4};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            (*birds[k])[size_t(i)] = rt.create("BirdPlace" + std::to_string(k) + "_" + std::to_string(i));

    SceneObject& menuObj = rt.create("UIManager");
    g.UIManager = menuObj;
    // Without the option the object still exists and is wired to the controller, but carries no
    // menu part.
    if (o.withMenu) {
        menuObj.addPart<AudioSource>();
        auto& menu = menuObj.addPart<UIManager>();
        // One clip for each dictionary entry, indices 0 to 100.
        for (int i = 0; i < 101; ++i) menu.sndClips.push_back(makeSilentClip("word " + std::to_string(i), 1.0f));
    }
}

}  // namespace

// Seed and stored values must be in place before loadScene, because the controller reads settings
// and draws random places while starting. The scene builder keeps this pointer for later reloads,
// so a Pond must stay at its address.
Pond::Pond(const std::map<std::string, int>& stored, SceneOptions opts, uint64_t seed) : options(std::move(opts)) {
    rt.log().toMemory();
    rt.random().reseed(seed);
    for (auto& [k, v] : stored) rt.settings().writeInt(k, v);
    rt.setSceneBuilder([this](Runtime& r) { buildScene(r, options); });
    rt.loadScene();
    frames(1);  // first-frame calls
}

// Shutting down in the body happens while options still exists. As a member declared after rt, it
// is destroyed before rt is, and the scene builder refers to it.
Pond::~Pond() { rt.shutdown(); }

void Pond::frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
}

// Rounding keeps a quotient that lands just under a whole number from losing a frame: 0.8 seconds
// gives 48 frames, never 47.
void Pond::runFor(double seconds) { frames(int(std::lround(seconds / kFrame))); }

// Looks the instance up on each call, so after a reload it gives the new controller; a reference
// kept from before the reload must not be used.
Globals& Pond::g() const {
    Globals* g = Globals::instance.get();
    if (!g) throw std::runtime_error("no live game controller");
    return *g;
}

SceneObject& Pond::obj(const std::string& name) const {
    SceneObject* o = rt.findByName(name);
    if (!o) throw std::runtime_error("no scene object " + name);
    return *o;
}

std::map<char, int> Pond::pickupCounts() const {
    std::map<char, int> out;
    // Empty references are skipped, so only pickups that still exist count. The key is the first
    // character of the object's name, and at() throws on an empty name.
    for (auto& l : g().sceneLetters)
        if (l) ++out[l->name.at(0)];
    return out;
}

SceneObject& Pond::looseLetter(char letter) {
    // The name starts with the letter, as in "s loose". It gets no Shape, and nothing here adds it
    // to sceneLetters.
    SceneObject& o = rt.create(std::string(1, letter) + " loose");
    o.addPart<LetterController>().letterSound = makeSilentClip(std::string("letter ") + letter, 0.5f);
    return o;
}

std::vector<std::string> Pond::logLines() {
    std::vector<std::string> out;
    for (auto& l : rt.log().lines()) out.push_back(l.text);
    return out;
}

void Pond::startLevel() {
    g().startingButton->click();
    runFor(6.0);
    // One frame beyond the six seconds, so that work falling due right on the boundary has been
    // done before the test looks.
    frames(1);
}

}  // namespace pw::test
