/*
 * Sells a hint: wordShowing takes 5 points and shows the chosen word for 5.8 seconds, or, below 5
 * points, only makes the score pulse in size.
 */
#include "game/globals.h"

namespace pw {

void Globals::wordShowing() {
    if (points < 5) {
        runtime().log("Not Enough Points");
        launch(noHelping(), "noHelping");
        return;
    }
    // Paid before the routine starts, so quick clicks are each checked against the reduced score:
    // 12 falls to 7, then 2, and the third is refused.
    points -= 5;
    launch(wordShowingTimer(), "wordShowingTimer");
}

Routine Globals::wordShowingTimer() {
    AnimationController* pulse = points_txt ? points_txt->object().getPart<AnimationController>() : nullptr;
    if (pulse) pulse->play("points_anim");
    showPoints();
    if (chosenWord_txt) chosenWord_txt->object().show();
    if (chosenWord_bg) chosenWord_bg->show();
    co_await wait(0.8);

    // Re-read: the label may have gone during the wait.
    pulse = points_txt ? points_txt->object().getPart<AnimationController>() : nullptr;
    if (pulse) pulse->play("points_anim 0");
    co_await wait(5.0);

    if (chosenWord_bg) chosenWord_bg->hide();
}

Routine Globals::noHelping() {
    // Leaves the size at 40 after 0.3 seconds.
    if (points_txt) points_txt->fontSize = 60.0f;
    co_await wait(0.1);
    if (points_txt) points_txt->fontSize = 80.0f;
    co_await wait(0.1);
    if (points_txt) points_txt->fontSize = 60.0f;
    co_await wait(0.1);
    if (points_txt) points_txt->fontSize = 40.0f;
}

}  // namespace pw
