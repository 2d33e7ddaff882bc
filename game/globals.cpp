/*
 * Sets up the play scene's controller, restores saved progress and holds the small helpers the
 * other Globals methods share. created claims the single instance and reads the word numbers;
 * firstFrame gathers the place lists, restores hearts and score, and connects the buttons. From
 * there the start button leads to starting, and the hint button to wordShowing. Scene references
 * may be empty, so the code tests them before use.
 */
#include "game/globals.h"

#include <algorithm>
#include <climits>

#include "game/dictionary.h"
#include "game/singltons.h"
#include "player/voices.h"
#include "ui/ui_manager.h"

namespace pw {

Ref<Globals> Globals::instance;
Ref<Singltons> Globals::_Singltons;
bool Globals::m_ShuttingDown = false;

Globals::Globals() {
    // The two lists are paired by index and must be equally long: wordChosing checks a word number
    // against the words only, then reads both.
    wordsDictionary = dictionaryWords();
    meaningsDictionary1 = dictionaryMeanings();
}

// ---------------------------------------------------------------- calls from the runtime

void Globals::created() {
    runtime().setTargetFrameRate(60);
    // A second controller removes its own object and returns before it touches settings or exposes
    // entry points, so the first stays in charge.
    if (instance && instance.get() != this) {
        runtime().destroy(&object());
        return;
    }
    if (!instance) instance = Ref<Globals>(this);

    SettingsStore& st = runtime().settings();
    if (st.hasKey("curWordOrder")) {
        curWordOrder = st.readInt("curWordOrder");
        curTopLevel = st.readInt("curTopLevel");
    } else {
        // With nothing saved, both numbers start at 1, which also replaces the member default of
        // 30 for curTopLevel.
        st.writeInt("curWordOrder", 1);
        st.writeInt("curTopLevel", 1);
        curWordOrder = 1;
        curTopLevel = 1;
    }

    // Entry points for the scene's controls and animation events.
    expose("starting", [this] { starting(); });
    expose("wordWinning", [this] { wordWinning(); });
    exposeRoutine("playWinWord", [this] { return playWinWord(); });
}

void Globals::firstFrame() {
    levelsInMoving(true);
    if (showWordBtn) showWordBtn->object().hide();
    if (playBtn) playBtn->object().hide();

    // The groups must be in kittyPlacesAll before distributingKitties runs below, because it draws
    // from that list and removes what it used.
    kittyPlacesAll.push_back(kittyPlaces1);
    kittyPlacesAll.push_back(kittyPlaces2);
    kittyPlacesAll.push_back(kittyPlaces3);
    kittyPlacesAll.push_back(kittyPlaces4);
    allBirsPlaces.push_back(birdsPlacesG1);
    allBirsPlaces.push_back(birdsPlacesG2);
    allBirsPlaces.push_back(birdsPlacesG3);
    allBirsPlaces.push_back(birdsPlacesG4);

    SettingsStore& st = runtime().settings();
    if (st.hasKey("curHeart")) {
        // Only -1..2 are ever written; a corrupt value is read as the nearest of them so
        // that the hearts shown always match the losses left.
        curHeart = std::clamp(st.readInt("curHeart"), -1, 2);
        // curHeart is the index of the last heart lost: -1 means none, and a saved 1 hides hearts
        // 0 and 1.
        for (int i = 0; i <= curHeart; ++i) hideHeart(i);
    }

    points = st.readInt("points");
    showPoints();

    distributingKitties();
    // wordChosing and playWinWord use this static reference. The member _singltons is separate and
    // is filled later, by starting or lettersDestributing.
    _Singltons = Singltons::instance;
    anim = theGirl ? Ref<AnimationController>(theGirl->getPart<AnimationController>()) : Ref<AnimationController>();

    // The handlers hold a Ref and test it at each click, so a click after the controller is gone
    // does nothing.
    Ref<Globals> self(this);
    if (startingButton)
        startingButton->addClickHandler([self] {
            if (self) self->starting();
        });
    if (showWordBtn)
        showWordBtn->addClickHandler([self] {
            if (self) self->wordShowing();
        });

    _voices = std::make_shared<Voices>();
}

void Globals::frameTick() {
    if (runtime().input().keyDown("escape")) runtime().requestQuit();
}

void Globals::applicationQuit() { m_ShuttingDown = true; }

void Globals::destroying() {
    runtime().log("App destroyed");
    m_ShuttingDown = true;
}

// ---------------------------------------------------------------- shared operations

int Globals::stateLoading(const std::string& _key) { return runtime().settings().readInt(_key); }

void Globals::stateSaving(const std::string& _key, int _value) { runtime().settings().writeInt(_key, _value); }

void Globals::levelsInMoving(bool _bol) {
    runtime().log("Scroll Go");
    if (!levelsSlider) return;
    if (auto* a = levelsSlider->getPart<AnimationController>()) a->setBool("isScrollIn", _bol);
}

// Replaces the clip on the controller's own source, which the countdown, verdict, win and run
// clips all share.
void Globals::playSingle(const ClipRef& audioClip) {
    AudioSource* src = ownSource();
    if (!src) return;
    src->clip = audioClip;
    src->volume = 5.0f;
    src->play();
}

// Puts up to two kitties in two different groups, each at one of the group's first two places.
void Globals::distributingKitties() {
    for (int k = 0; k < 2; ++k) {
        if (kittyPlacesAll.empty()) return;  // the scene gave fewer than two groups
        int g = runtime().random().range(0, int(kittyPlacesAll.size()));
        int p = runtime().random().range(0, 2);
        const auto& group = kittyPlacesAll[size_t(g)];
        if (size_t(p) < group.size() && group[size_t(p)]) {
            glm::vec3 at = group[size_t(p)]->position();
            if (Ref<SceneObject> copy = runtime().copy(kitty)) copy->setPosition(at);
        }
        // The group goes even if nothing was placed. With four groups and g = 2, the second pass
        // draws from the remaining three.
        kittyPlacesAll.erase(kittyPlacesAll.begin() + g);
    }
}

// ---------------------------------------------------------------- helpers

AudioSource* Globals::ownSource() const { return object().getPart<AudioSource>(); }

// The member UIManager hides the class of the same name inside Globals, so the type needs the pw::
// prefix.
pw::UIManager* Globals::menu() const { return UIManager ? UIManager->getPart<pw::UIManager>() : nullptr; }

AnimationController* Globals::girlAnim() const { return theGirl ? theGirl->getPart<AnimationController>() : nullptr; }

void Globals::showPoints() {
    if (points_txt) points_txt->text = std::to_string(points);
}

// Only negatives are replaced: -4 gives 1, while 0 and 12 pass unchanged. The upper end is checked
// in wordChosing.
int Globals::storedWordOrder() {
    int w = runtime().settings().readInt("curWordOrder");
    // Word numbers start at 1; a negative stored value would index before the dictionary.
    return w < 0 ? 1 : w;
}

void Globals::hideHeart(int index) {
    if (index >= 0 && size_t(index) < hearts.size() && hearts[size_t(index)]) hearts[size_t(index)]->hide();
}

}  // namespace pw
