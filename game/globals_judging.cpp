/*
 * Judges each letter the girl runs into and plays out the result. LetterController::contactBegan
 * calls chosenLetter, which compares the letter with the next one in chosenWordStr. A right letter
 * moves the word from linesHolder to writtenHolder, and the last one starts playWinWord; a wrong
 * one starts redFraming, which takes a heart or ends the game. wordChosing must have laid out the
 * blanks first.
 */
#include <climits>

#include "game/globals.h"
#include "game/letter_controller.h"
#include "game/singltons.h"
#include "ui/ui_manager.h"

namespace pw {

namespace {
// Scores and word numbers come from stored settings; a corrupt value near the int32
// limits must not overflow.
int plusClamped(int v, int d) {
    long long r = (long long)v + d;
    if (r > INT_MAX) return INT_MAX;
    if (r < INT_MIN) return INT_MIN;
    return int(r);
}
}  // namespace

void Globals::chosenLetter(const std::string& theLetter, SceneObject& letterObject) {
    AnimationController* girl = girlAnim();
    bool running = girl && girl->getBool("isRunning");
    runtime().log(std::string("------") + (running ? "True" : "False"));

    // A fully written word is already won, so further letters are ignored until wordChosing clears
    // the holders.
    if (writtenHolder.size() >= chosenWordStr.size()) return;
    // In the second before a following word's preview holds the girl, its blanks are not
    // up yet: a right letter then would win the word at once, so nothing is judged.
    if (linesHolder.empty() && writtenHolder.empty()) return;
    // The length written so far is the index of the next letter: with "c" written of "cat", this
    // gives "a".
    std::string next = chosenWordStr.substr(writtenHolder.size(), 1);

    if (next == theLetter && running) {
        runtime().log("Correct Letter");
        launch(playFromAssets(yesClip, Ref<SceneObject>(letterObject)), "playFromAssets");
        points = plusClamped(points, 10);
        showPoints();
        if (Ref<SceneObject> effect = runtime().copy(parts)) effect->setPosition(letterObject.position());
        writtenHolder += theLetter;
        // Each blank is two characters, " _". For "cat" the line shrinks from 6 to 4 to 2 to 0,
        // and only at 0 does the code go on to the win.
        if (linesHolder.size() >= 2) linesHolder.erase(linesHolder.size() - 2);
        if (word_txt) word_txt->text = writtenHolder + linesHolder;
        if (!linesHolder.empty()) return;

        runtime().log("Wella you Win This Word");
        ++wordsWonHere;
        lastWon = WonWord{chosenWordOrder, chosenWordStr, points};
        // Progress is saved here only on word numbers ending in 9 beyond the top level. Winning
        // word 19 with a top level of 10 stores 20 for both; curWordOrder itself is raised later,
        // by playWinWord.
        if (curWordOrder > curTopLevel && curWordOrder % 10 == 9) {
            SettingsStore& st = runtime().settings();
            st.writeInt("curWordOrder", curWordOrder + 1);
            st.writeInt("curTopLevel", curWordOrder + 1);
            st.writeInt("points", points);
            curTopLevel = curWordOrder + 1;
        }
        if (pw::UIManager* m = menu()) m->WiningActivating();
        launch(playWinWord(), "playWinWord");
    } else if (next != theLetter && running) {
        runtime().log("Wrong Letter");
        launch(playFromAssets(noClip, Ref<SceneObject>(letterObject)), "playFromAssets");
        // girl cannot be null here, since running is true only when it was found.
        girl->play("Falls");
        // The score has no floor: 0 becomes -10, and wordShowing refuses hints until it is back to
        // 5.
        points = plusClamped(points, -10);
        showPoints();
        launch(redFraming(), "redFraming");
    }
}

// The letter's own sound plays at once and the verdict clip a second later. Both parameters are
// taken by value so that they last across the wait.
Routine Globals::playFromAssets(ClipRef audioClip, Ref<SceneObject> letterObject) {
    if (letterObject && initMusicSource) {
        if (auto* letter = letterObject->getPart<LetterController>()) initMusicSource->playOnce(letter->letterSound);
    }
    co_await wait(1.0);
    playSingle(audioClip);
}

Routine Globals::playWinWord() {
    // The word-step buttons run this sequence on their own object, so the controller
    // may be gone when the wait is over.
    Ref<Globals> self(this);
    if (AudioSource* src = ownSource()) {
        src->clip = wawClip;
        src->volume = 5.0f;
        src->play();
    }
    co_await wait(2.0);
    if (!self) co_return;

    if (AudioSource* src = ownSource()) {
        src->clip = winMusClip;
        src->volume = 5.0f;
        src->play();
    }
    points = plusClamped(points, 10);
    showPoints();
    if (anim) anim->play("Jump");
    curWordOrder = plusClamped(curWordOrder, 1);
    // wordChosing reads the holder before the stored number, so this is what moves play to the
    // next word.
    if (_Singltons) _Singltons->curWord = curWordOrder;
    if (anim) anim->setBool("isRunning", false);
}

Routine Globals::redFraming() {
    if (redFrame) redFrame->show();
    co_await wait(0.1);
    if (redFrame) redFrame->hide();

    // Three wrong letters take curHeart from -1 to 2, hiding one heart each; the fourth falls
    // through to the game over below.
    if (curHeart < 2) {
        ++curHeart;
        hideHeart(curHeart);
        runtime().settings().writeInt("curHeart", curHeart);
        co_return;
    }

    // Saved before the reload, so that firstFrame then hides no hearts.
    curHeart = -1;
    runtime().settings().writeInt("curHeart", -1);
    runtime().log("Game Over");
    if (chosenWord_txt) chosenWord_txt->text = "Game Over !!!";
    if (meaningText) meaningText->text = "لقد خسرت !!!";
    if (chosenWord_txt) chosenWord_txt->fontSize = 100.0f;
    if (chosenWord_txt) chosenWord_txt->object().show();
    if (findWordTxt) findWordTxt->object().hide();
    if (chosenWord_bg) chosenWord_bg->show();
    isGameOver = true;
    if (anim) {
        anim->setBool("isRunning", false);
        anim->play("Idle");
    }
    co_await wait(3.0);
    runtime().requestReload();
}

}  // namespace pw
