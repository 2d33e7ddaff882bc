/*
 * Starts a word: picks its number, scatters the letters, previews the word, then puts up the
 * blanks and lets play begin. starting, from the start button, and wordWinning, for a following
 * word, both launch wordChosing, which calls lettersDestributing first. The number travels in the
 * holder's curWord, so that must be set before the launch. chosenWordStr and linesHolder are left
 * ready for chosenLetter to judge against.
 */
#include <limits>

#include "game/globals.h"
#include "game/singltons.h"
#include "ui/ui_manager.h"

namespace pw {

void Globals::starting() {
    runtime().setTimeScale(1.0f);
    // Returns to the saved word number and copies it to the holder, so the letters laid out and
    // the word shown agree.
    curWordOrder = storedWordOrder();
    levelsInMoving(false);
    if (_Singltons) _Singltons->curWord = curWordOrder;
    if (bgMusicSource) bgMusicSource->stop();
    playSingle(countDownClip);
    if (initMusicSource) initMusicSource->stop();
    _singltons = Singltons::instance;
    launch(wordChosing(), "wordChosing");
    // Once a heart is lost, the hearts stay as firstFrame and redFraming left them.
    if (curHeart < 0)
        for (int i = 0; i < 3; ++i)
            if (size_t(i) < hearts.size() && hearts[size_t(i)]) hearts[size_t(i)]->show();
}

// Skips starting, so the number playWinWord put in the holder is kept instead of the saved one.
void Globals::wordWinning() { launch(wordChosing(), "wordChosing"); }

Routine Globals::wordChosing() {
    lettersDestributing();

    curWordOrder = storedWordOrder();
    // A holder value of 0 counts as not set, and the stored number stands.
    if (_Singltons && _Singltons->curWord > 0) curWordOrder = _Singltons->curWord;
    // With both holders empty, chosenLetter judges nothing until the blanks are added at the end.
    linesHolder.clear();
    writtenHolder.clear();

    // The last entry is the closing marker: with 101 entries, 99 is the last word played and 100
    // ends the game.
    if (curWordOrder < int(wordsDictionary.size()) - 1) {
        chosenWordStr = wordsDictionary[size_t(curWordOrder)];
        chosenWordOrder = curWordOrder;
        if (chosenWord_txt) chosenWord_txt->text = chosenWordStr;
        if (meaningText) meaningText->text = meaningsDictionary1[size_t(curWordOrder)];
        if (chosenWord_txt) chosenWord_txt->object().show();
        if (meaningText) meaningText->object().show();
        if (chosenWord_bg) chosenWord_bg->show();
        if (joyStick) joyStick->show();
        if (startingButton) startingButton->object().hide();
        co_await wait(1.0);
    } else {
        runtime().log("Wella you Win All Game");
        if (finalScoresTxt) finalScoresTxt->text = std::to_string(points);
        if (winAllPannel) winAllPannel->show();
        isGameOver = true;
        co_return;
    }

    // The girl stands still while the word is previewed.
    isGameOver = true;
    if (bgMusicSource) bgMusicSource->stop();
    if (pw::UIManager* m = menu()) m->clipPlaying();
    // Hidden during the preview, so no hint can be bought while the word is in view.
    if (showWordBtn) showWordBtn->object().hide();
    if (playBtn) playBtn->object().hide();
    co_await wait(waitingToHideWord);

    if (showWordBtn) showWordBtn->object().show();
    if (playBtn) playBtn->object().show();
    if (chosenWord_bg) chosenWord_bg->hide();
    isGameOver = false;
    if (AudioSource* src = ownSource()) {
        src->clip = runClip;
        src->volume = 5.0f;
        src->play();
    }
    if (bgMusicSource) bgMusicSource->play();
    // " _" must stay two characters wide, because chosenLetter removes blanks two characters at a
    // time.
    for (size_t i = 0; i < chosenWordStr.size(); ++i) {
        linesHolder += " _";
        ++randomWordLength;
    }
    if (word_txt) word_txt->text = linesHolder;
}

void Globals::lettersDestributing() {
    if (!sceneLetters.empty()) {
        // Letters already picked up are only hidden by contactBegan, so they are still in this
        // list and go here too.
        for (auto& l : sceneLetters) runtime().destroy(l.get());
        sceneLetters.clear();
    }
    // Working copies, because both lists are used up below and the scene's own are needed for the
    // next word.
    std::vector<TemplateRef> candidates = Letters;
    std::vector<Ref<SceneObject>> places = LettersPlaces;

    // A level start reached without the start button (a win sequence started by a
    // control) has not taken the holder yet.
    if (!_singltons) _singltons = Singltons::instance;
    int curWord = _singltons ? _singltons->curWord : 0;
    if (curWord < 0 || size_t(curWord) >= wordsDictionary.size()) return;
    const std::string& w = wordsDictionary[size_t(curWord)];

    // The list grows while it is scanned: later positions may hold entries appended here.
    for (size_t j = 0; j < 27 && j < candidates.size(); ++j) {
        TemplateRef c = candidates[j];
        if (!c) continue;
        if (w.find(c->name) != std::string::npos) {
            // Letters of the word get extra copies, "c" two. For "cat" and 26 templates named a to
            // z, four are appended; position 26 then holds the extra "a", which adds one more,
            // making 31.
            candidates.push_back(c);
            if (c->name == "c") candidates.push_back(c);
        }
    }

    // Counted beforehand because the list shrinks. With 31 candidates and 20 places, the last 11
    // passes do nothing.
    const size_t n = candidates.size();
    for (size_t k = 0; k < n; ++k) {
        if (candidates.empty() || places.empty()) continue;
        int a = runtime().random().range(0, int(candidates.size()));
        int b = runtime().random().range(0, int(places.size()));
        const Ref<SceneObject>& place = places[size_t(b)];
        if (place) {
            if (Ref<SceneObject> copy = runtime().copy(candidates[size_t(a)])) {
                copy->localScale = glm::vec3(0.4f, 0.4f, 1.0f);
                copy->setPosition(place->position());
                sceneLetters.push_back(copy);
            }
        }
        // Erased only after the copy is placed, since place refers into the list. An empty place
        // still uses up its candidate.
        candidates.erase(candidates.begin() + a);
        places.erase(places.begin() + b);
    }

    if (!sceneLetters.empty()) {
        if (Ref<SceneObject> closest = GetClosestEnemy(sceneLetters))
            closest->setPosition(closest->position() + glm::vec3(0.4f, 0.0f, 0.5f));
    }
}

// Returns an empty reference without a girl or a usable entry; on equal distances the earlier
// entry wins.
Ref<SceneObject> Globals::GetClosestEnemy(const std::vector<Ref<SceneObject>>& enemies) {
    if (!theGirl) return {};
    glm::vec3 p = theGirl->position();
    float best = std::numeric_limits<float>::infinity();
    Ref<SceneObject> result;
    for (const auto& e : enemies) {
        if (!e) continue;
        float d = glm::distance(e->position(), p);
        if (d < best) {
            result = e;
            best = d;
        }
    }
    return result;
}

}  // namespace pw
