#pragma once
// The game controller of the play scene: word state, score, hearts, the word game's
// interface elements, clips and sources, and the scene's lists of places.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/effects.h"
#include "engine/runtime.h"
#include "engine/ui.h"

namespace pw {

class Singltons;
class UIManager;
class Voices;

// A word won by spelling its last letter: its word number, the word, and the score then
// (before the win sequence's bonus).
struct WonWord {
    int order = -1;
    std::string word;
    int points = 0;
};

class Globals : public Behaviour {
public:
    Globals();

    // ---- fields, in declared order ----
    Ref<SceneObject> scrlView;
    Ref<SceneObject> noHelpsImage;  // kept in the record for the scene; nothing reads it
    Ref<SceneObject> levelsSlider;
    Ref<UiStyledLabel> finalScoresTxt;
    Ref<SceneObject> winAllPannel;
    bool isFrog1 = false;
    bool isFrog2 = false;
    Ref<SceneObject> splasher;
    std::vector<Ref<SceneObject>> SidesBflyPlaces1;
    std::vector<Ref<SceneObject>> SidesBflyPlaces2;
    Ref<ParticleEffect> partSplash;
    Ref<SceneObject> outtt;  // kept in the record for the scene; nothing reads it
    Ref<AudioSource> bgMusicSource;
    Ref<AudioSource> initMusicSource;

private:
    std::shared_ptr<Voices> _voices;

public:
    Ref<UiRtlLabel> meaningText;

private:
    std::vector<std::string> wordsDictionary;
    std::vector<std::string> meaningsDictionary1;
    Ref<Singltons> _singltons;

public:
    Ref<UiButton> showWordBtn;
    bool isGameOver = true;
    int points = 0;
    std::vector<int> answersList;  // kept in the record; nothing reads it

private:
    std::string chosenWordStr;
    std::string WrittenWordStr;
    int waitingToHideWord = 5;

public:
    // Private to the game's design but set by the scene.
    Ref<UiLabel> word_txt;
    Ref<UiLabel> findWordTxt;
    Ref<UiLabel> points_txt;
    Ref<UiLabel> chosenWord_txt;
    Ref<SceneObject> chosenWord_bg;

    TemplateRef parts;
    Ref<SceneObject> mainCam;
    std::vector<Ref<SceneObject>> hearts;
    Ref<SceneObject> redFrame;
    Ref<SceneObject> joyStick;

private:
    int curHeart = -1;
    Ref<AnimationController> anim;
    static bool m_ShuttingDown;

public:
    std::string wantedLetter;
    Ref<UiButton> startingButton;
    std::vector<TemplateRef> Letters;
    std::vector<Ref<SceneObject>> LettersPlaces;
    std::vector<Ref<SceneObject>> sceneLetters;
    Ref<SceneObject> theGirl;
    static Ref<Globals> instance;
    static Ref<Singltons> _Singltons;
    ClipRef wawClip;
    ClipRef countDownClip;
    ClipRef noClip;
    ClipRef yesClip;
    ClipRef runClip;
    ClipRef winMusClip;
    ClipRef youAreRightClip;
    ClipRef helloClip;
    ClipRef yohoClip;
    ClipRef loveYouClip;
    ClipRef coolClip;
    ClipRef bestBodyClip;
    TemplateRef kitty;
    std::vector<Ref<SceneObject>> kittyPlaces1;
    std::vector<Ref<SceneObject>> kittyPlaces2;
    std::vector<Ref<SceneObject>> kittyPlaces3;
    std::vector<Ref<SceneObject>> kittyPlaces4;
    std::vector<std::vector<Ref<SceneObject>>> kittyPlacesAll;
    Ref<UiButton> playBtn;
    std::vector<Ref<SceneObject>> birdsPlacesG1 = std::vector<Ref<SceneObject>>(4);
    std::vector<Ref<SceneObject>> birdsPlacesG2 = std::vector<Ref<SceneObject>>(4);
    std::vector<Ref<SceneObject>> birdsPlacesG3 = std::vector<Ref<SceneObject>>(4);
    std::vector<Ref<SceneObject>> birdsPlacesG4 = std::vector<Ref<SceneObject>>(4);
    std::vector<std::vector<Ref<SceneObject>>> allBirsPlaces;
    Ref<SceneObject> UIManager;
    int curWordOrder = 1;
    int curTopLevel = 30;

private:
    std::string linesHolder;
    std::string writtenHolder;
    int randomWordLength = 0;

    // For the drivers, who must not take a word step (a win sequence with nothing spelled)
    // or a level chosen mid-word for a win: the word number of chosenWordStr, and the
    // words won by spelling in this load of the scene.
    int chosenWordOrder = -1;
    int wordsWonHere = 0;
    WonWord lastWon;

public:
    // ---- calls from the runtime ----
    void created() override;
    void firstFrame() override;
    void frameTick() override;
    void applicationQuit() override;
    void destroying() override;

    // ---- game controller ----
    int stateLoading(const std::string& _key);
    void stateSaving(const std::string& _key, int _value);
    void levelsInMoving(bool _bol);
    void playSingle(const ClipRef& audioClip);

    // ---- level start and letter layout ----
    void starting();
    void wordWinning();

    // ---- letter judging and scoring ----
    void chosenLetter(const std::string& theLetter, SceneObject& letterObject);
    Routine playWinWord();

private:
    void distributingKitties();
    Routine wordChosing();
    void lettersDestributing();
    Ref<SceneObject> GetClosestEnemy(const std::vector<Ref<SceneObject>>& enemies);
    Routine playFromAssets(ClipRef audioClip, Ref<SceneObject> letterObject);
    Routine redFraming();
    void wordShowing();
    Routine wordShowingTimer();
    Routine noHelping();

    // Small guarded helpers: the scene may leave any of these references empty.
    AudioSource* ownSource() const;
    pw::UIManager* menu() const;
    AnimationController* girlAnim() const;
    void showPoints();
    int storedWordOrder();
    void hideHeart(int index);

    friend struct GlobalsProbe;
};

// Read access to the controller's private state for the drivers and the tests.
struct GlobalsProbe {
    static const std::vector<std::string>& words(const Globals& g) { return g.wordsDictionary; }
    static const std::vector<std::string>& meanings(const Globals& g) { return g.meaningsDictionary1; }
    static const std::string& chosenWordStr(const Globals& g) { return g.chosenWordStr; }
    static const std::string& writtenHolder(const Globals& g) { return g.writtenHolder; }
    static const std::string& linesHolder(const Globals& g) { return g.linesHolder; }
    static int curHeart(const Globals& g) { return g.curHeart; }
    static int randomWordLength(const Globals& g) { return g.randomWordLength; }
    static int chosenWordOrder(const Globals& g) { return g.chosenWordOrder; }
    static int wordsWon(const Globals& g) { return g.wordsWonHere; }
    static const WonWord& lastWon(const Globals& g) { return g.lastWon; }
    static int waitingToHideWord(const Globals& g) { return g.waitingToHideWord; }
    static const Ref<Singltons>& singltons(const Globals& g) { return g._singltons; }
    static bool shuttingDown() { return Globals::m_ShuttingDown; }
    static void setShuttingDown(bool on) { Globals::m_ShuttingDown = on; }
    static void wordShowing(Globals& g) { g.wordShowing(); }
    static void lettersDestributing(Globals& g) { g.lettersDestributing(); }
    static Ref<SceneObject> closest(Globals& g, const std::vector<Ref<SceneObject>>& e) { return g.GetClosestEnemy(e); }
    static void distributingKitties(Globals& g) { g.distributingKitties(); }
    static const std::shared_ptr<Voices>& voices(const Globals& g) { return g._voices; }
    static const Ref<AnimationController>& anim(const Globals& g) { return g.anim; }
};

}  // namespace pw
