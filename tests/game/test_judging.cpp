/*
 * Feeds letters to the game controller in a simulated scene and checks score, written word,
 * hearts, sounds and stored progress after each verdict. The usual order is to build a Pond from
 * stored settings, open a word with startLevel, set the girl running and then call chosenLetter,
 * because a letter counts only while she runs and the word's blanks are up. Delayed effects are
 * reached by stepping simulated time at 60 frames a second. After a win the tests call wordWinning
 * themselves to open the next word, then wait six seconds for its blanks. The controller, the word
 * holder Singltons and the stored settings each keep a word number, and the three may differ.
 */
#include <gtest/gtest.h>

#include "game/dictionary.h"
#include "tests/game/fixture.h"
#include "ui/ui_manager.h"

namespace pw::test {
namespace {

bool shown(const Pond& p, const std::string& name) { return p.obj(name).activeSelf(); }

TEST(Judging, SheWithOneWrongLetterBetween) {
    Pond p({{"curWordOrder", 20}, {"points", 100}});
    Globals& g = p.g();
    p.startLevel();
    p.setRunning(true);
    p.rt.log().clear();

    g.chosenLetter("s", p.looseLetter('s'));
    EXPECT_EQ(g.points, 110);
    EXPECT_EQ(g.points_txt->text, "110");
    // Written letters come first, then " _" for each one still missing, so "she" reads "s _ _"
    // after s and "sh _" after h.
    EXPECT_EQ(g.word_txt->text, "s _ _");
    EXPECT_EQ(p.logLines(), (std::vector<std::string>{"------True", "Correct Letter"}));
    int sparkles = 0;
    for (auto& o : p.rt.objects())
        if (o->alive() && o->templateName == "Sparkle") ++sparkles;
    EXPECT_EQ(sparkles, 1);
    // The pickup's own sound at once on the init source, the verdict a second later.
    EXPECT_EQ(p.part<AudioSource>("InitMusic").oneShots().size(), 1u);
    p.runFor(1.0);
    EXPECT_EQ(p.part<AudioSource>("GameController").clip, g.yesClip);

    g.chosenLetter("x", p.looseLetter('x'));
    EXPECT_EQ(g.points, 100);
    EXPECT_EQ(p.girlAnim().currentState(), "Falls");
    EXPECT_TRUE(shown(p, "RedFrame"));
    EXPECT_EQ(g.word_txt->text, "s _ _");
    // The flash lasts 0.1 s, which is six frames. curHeart is the index of the last heart lost, so
    // the first wrong letter moves it from -1 to 0.
    p.frames(5);
    EXPECT_TRUE(shown(p, "RedFrame"));
    p.frames(1);  // 0.1 s
    EXPECT_FALSE(shown(p, "RedFrame"));
    EXPECT_FALSE(shown(p, "Heart0"));
    EXPECT_TRUE(shown(p, "Heart1"));
    EXPECT_EQ(p.stored("curHeart"), 0);
    p.runFor(1.0);
    EXPECT_EQ(p.part<AudioSource>("GameController").clip, g.noClip);

    g.chosenLetter("h", p.looseLetter('h'));
    EXPECT_EQ(g.points, 110);
    EXPECT_EQ(g.word_txt->text, "sh _");
    EXPECT_FALSE(p.rt.log().contains("Wella you Win This Word"));
}

TEST(Judging, LettersCountOnlyWhileRunningAndWhileAWordIsOpen) {
    Pond p({{"curWordOrder", 20}, {"points", 50}});
    Globals& g = p.g();
    g.chosenLetter("s", p.looseLetter('s'));  // no word chosen yet
    EXPECT_EQ(p.logLines().back(), "------False");
    p.startLevel();
    // For word 20, "she", s is right and x is wrong. Neither may leave a trace while she stands
    // still: no points, no written letter, no heart.
    for (char c : std::string("sx")) {
        g.chosenLetter(std::string(1, c), p.looseLetter(c));
        EXPECT_EQ(g.points, 50);
        EXPECT_EQ(GlobalsProbe::writtenHolder(g), "");
        EXPECT_EQ(GlobalsProbe::curHeart(g), -1);
    }
    EXPECT_EQ(p.logLines().back(), "------False");
    EXPECT_FALSE(p.rt.log().contains("Correct Letter"));
    EXPECT_FALSE(p.rt.log().contains("Wrong Letter"));

    p.setRunning(true);
    for (char c : std::string("she")) g.chosenLetter(std::string(1, c), p.looseLetter(c));
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "she");
    int points = g.points;
    // q is not in "she", so judging it would cost ten points; a finished word has to shut out
    // wrong letters too.
    g.chosenLetter("q", p.looseLetter('q'));  // after the word is complete
    EXPECT_EQ(g.points, points);
    EXPECT_EQ(p.rt.log().count("Wrong Letter"), 0);
}

TEST(Judging, WinningAWordScoresMovesOnAndStartsTheNextWord) {
    SceneOptions o;
    o.withMenu = true;
    Pond p({{"curWordOrder", 3}, {"curTopLevel", 5}}, o);
    Globals& g = p.g();
    auto& menu = p.part<UIManager>("UIManager");
    // The buttons start disabled, so an enabled one was unlocked by the win. Index i is level i +
    // 1: winning word 3 must reach index 3, level 4.
    for (int i = 0; i < 6; ++i) {
        SceneObject& b = p.rt.create("Level" + std::to_string(i + 1));
        b.addPart<UiButton>().enabled = false;
        menu.levelBtns.push_back(Ref<SceneObject>(b));
    }
    p.startLevel();
    p.setRunning(true);
    g.chosenLetter("m", p.looseLetter('m'));  // a one-letter word
    // The menu unlocked the level buttons up to the next level.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(menu.levelBtns[size_t(i)]->getPart<UiButton>()->enabled, i <= 3) << i;
    EXPECT_TRUE(p.rt.log().contains("Wella you Win This Word"));
    // A win pays in two parts: ten points for the last letter at once, and a bonus of ten after
    // two seconds. The word number steps with the second part, so until then it still reads 3.
    EXPECT_EQ(g.points, 10);
    EXPECT_EQ(g.word_txt->text, "m");
    EXPECT_EQ(p.part<AudioSource>("GameController").clip, g.wawClip);
    EXPECT_EQ(g.curWordOrder, 3);
    p.frames(119);
    EXPECT_EQ(g.points, 10);
    p.frames(1);  // two seconds
    EXPECT_EQ(g.points, 20);
    EXPECT_EQ(p.part<AudioSource>("GameController").clip, g.winMusClip);
    EXPECT_EQ(p.girlAnim().currentState(), "Jump");
    EXPECT_FALSE(p.girlAnim().getBool("isRunning"));
    EXPECT_EQ(g.curWordOrder, 4);
    EXPECT_EQ(Singltons::instance->curWord, 4);
    EXPECT_FALSE(g.isGameOver);  // a won word does not hold the girl
    // Word 3 does not end a block of ten, so the win stores nothing and the key stays absent.
    EXPECT_FALSE(p.hasStored("points"));

    g.wordWinning();
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "o");
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "");

    // The next word's first second: she may still move, but its blanks are not up, so its
    // right letter neither scores nor wins the word by itself.
    ASSERT_FALSE(g.isGameOver);
    p.setRunning(true);
    g.chosenLetter("o", p.looseLetter('o'));
    EXPECT_EQ(p.rt.log().count("Wella you Win This Word"), 1);
    EXPECT_EQ(g.points, 20);
    p.runFor(6.0);
    EXPECT_EQ(GlobalsProbe::linesHolder(g), " _");
    p.setRunning(true);
    g.chosenLetter("o", p.looseLetter('o'));
    EXPECT_EQ(p.rt.log().count("Wella you Win This Word"), 2);
}

// The drivers report wins from the controller's own count: the word spelled, when its last
// letter lands, whatever word number a level chosen mid-word has put in curWordOrder.
TEST(Judging, AWonWordIsCountedWithTheWordSpelled) {
    // Word 3 is "m" and word 8 is "y", so one letter wins each. Points go from 40 to 50 when the
    // letter lands and to 60 with the bonus; the win record keeps the 50.
    Pond p({{"curWordOrder", 3}, {"curTopLevel", 10}, {"points", 40}});
    Globals& g = p.g();
    p.startLevel();
    p.setRunning(true);
    EXPECT_EQ(GlobalsProbe::chosenWordOrder(g), 3);
    EXPECT_EQ(GlobalsProbe::wordsWon(g), 0);
    g.curWordOrder = 7;  // as a click of level 7 in the list does
    g.chosenLetter("m", p.looseLetter('m'));
    EXPECT_EQ(GlobalsProbe::wordsWon(g), 1);
    EXPECT_EQ(GlobalsProbe::lastWon(g).order, 3);
    EXPECT_EQ(GlobalsProbe::lastWon(g).word, "m");
    EXPECT_EQ(GlobalsProbe::lastWon(g).points, 50);
    p.runFor(2.5);  // the win sequence: its bonus and its step are not a second win
    EXPECT_EQ(g.points, 60);
    // The step counts on from the 7 put into curWordOrder, not from the word spelled.
    EXPECT_EQ(g.curWordOrder, 8);
    EXPECT_EQ(GlobalsProbe::wordsWon(g), 1);

    // A letter after the word is complete wins nothing more.
    g.chosenLetter("m", p.looseLetter('m'));
    EXPECT_EQ(GlobalsProbe::wordsWon(g), 1);
    g.wordWinning();
    EXPECT_EQ(GlobalsProbe::chosenWordOrder(g), 8);
    p.runFor(6.0);
    p.setRunning(true);
    g.chosenLetter("y", p.looseLetter('y'));
    EXPECT_EQ(GlobalsProbe::wordsWon(g), 2);
    EXPECT_EQ(GlobalsProbe::lastWon(g).order, 8);
    EXPECT_EQ(GlobalsProbe::lastWon(g).word, "y");
}

// One row of the saving rule: the word won, the top level stored before it, and whether the win
// must write progress.
struct SaveCase {
    const char* label;
    int word, topLevel;
    bool stores;
};

// A win is stored when the word number ends in 9 and is itself above the top level. Equality is
// the edge: word 19 at top level 19 stores nothing, although the next number, 20, would be higher.
TEST(Judging, ProgressIsStoredOnlyAtTheEndOfABlockBeyondTheTopLevel) {
    const SaveCase cases[] = {
        {"word 9 from level 1", 9, 1, true},
        {"word 8", 8, 1, false},
        {"word 19 below the top level", 19, 20, false},
        {"word 19 at the top level", 19, 19, false},
        {"word 29 above the top level", 29, 20, true},
        {"word 99 from level 90", 99, 90, true},
        {"word 10", 10, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Pond p({{"curWordOrder", c.word}, {"curTopLevel", c.topLevel}, {"points", 30}});
        Globals& g = p.g();
        p.startLevel();
        p.setRunning(true);
        const std::string w = GlobalsProbe::chosenWordStr(g);
        for (char ch : w) g.chosenLetter(std::string(1, ch), p.looseLetter(ch));
        // Without this stop, a row that expects no storing would pass even if the word had not
        // been won.
        ASSERT_TRUE(p.rt.log().contains("Wella you Win This Word"));
        if (c.stores) {
            EXPECT_EQ(p.stored("curWordOrder"), c.word + 1);
            EXPECT_EQ(p.stored("curTopLevel"), c.word + 1);
            // The stored score holds ten points per letter but not the later bonus: word 99 has 13
            // letters, so 30 + 130 = 160.
            EXPECT_EQ(p.stored("points"), 30 + 10 * int(w.size()));
            EXPECT_EQ(g.curTopLevel, c.word + 1);
        } else {
            EXPECT_EQ(p.stored("curWordOrder"), c.word);
            EXPECT_EQ(p.stored("curTopLevel"), c.topLevel);
            EXPECT_EQ(p.stored("points"), 30);
            EXPECT_EQ(g.curTopLevel, c.topLevel);
        }
        EXPECT_EQ(g.curWordOrder, c.word);  // the win sequence moves it on later
    }
}

TEST(Judging, WordsOneToNineteenInTurnStoreTenThenTwenty) {
    Pond p;
    Globals& g = p.g();
    p.startLevel();
    std::vector<int> storedTops;
    for (int n = 1; n <= 19; ++n) {
        p.setRunning(true);
        const std::string w = GlobalsProbe::chosenWordStr(g);
        for (char ch : w) g.chosenLetter(std::string(1, ch), p.looseLetter(ch));
        // Read before the win sequence runs, so entry n - 1 is what winning word n stored by
        // itself: [8] belongs to word 9 and [18] to word 19.
        storedTops.push_back(p.stored("curTopLevel"));
        p.runFor(2.0);
        ASSERT_EQ(g.curWordOrder, n + 1);
        g.wordWinning();
        p.runFor(6.0);
    }
    EXPECT_EQ(storedTops[7], 1);
    EXPECT_EQ(storedTops[8], 10);
    EXPECT_EQ(storedTops[17], 10);
    EXPECT_EQ(storedTops[18], 20);
    EXPECT_EQ(p.stored("curWordOrder"), 20);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "she");

    // A replay of words 5 to 9 chosen from the level list stays below the top level.
    p.rt.settings().writeInt("curWordOrder", 5);
    // Starting takes the stored 5 although the holder stands at 20; wordWinning would have
    // preferred the holder.
    g.starting();
    p.runFor(6.0);
    p.frames(1);
    for (int n = 5; n <= 9; ++n) {
        p.setRunning(true);
        ASSERT_EQ(GlobalsProbe::chosenWordStr(g), dictionaryWords()[size_t(n)]);
        for (char ch : GlobalsProbe::chosenWordStr(g)) g.chosenLetter(std::string(1, ch), p.looseLetter(ch));
        p.runFor(2.0);
        g.wordWinning();
        p.runFor(6.0);
    }
    // 19 words in the first pass and 5 in the replay. Word 9 ends a block but lies below top level
    // 20, so the stored number stays at 5.
    EXPECT_EQ(p.rt.log().count("Wella you Win This Word"), 24);
    EXPECT_EQ(p.stored("curWordOrder"), 5);
    EXPECT_EQ(p.stored("curTopLevel"), 20);
    EXPECT_EQ(g.curTopLevel, 20);
}

// Winning word 30, "feel", moves the holder to 31 but stores nothing, as 30 does not end a block.
// The start button must therefore go back to 30.
TEST(Judging, AfterAGameOverStartTakesTheStoredWordNotTheOneReached) {
    Pond p({{"curWordOrder", 30}});
    p.startLevel();
    p.setRunning(true);
    for (char ch : std::string("feel")) p.g().chosenLetter(std::string(1, ch), p.looseLetter(ch));
    p.runFor(2.0);
    ASSERT_EQ(Singltons::instance->curWord, 31);
    p.g().wordWinning();
    p.runFor(6.0);
    ASSERT_EQ(GlobalsProbe::chosenWordStr(p.g()), "desk");
    for (int i = 0; i < 4; ++i) {
        p.setRunning(true);
        p.g().chosenLetter("z", p.looseLetter('z'));
        p.runFor(0.2);
    }
    p.runFor(3.0);
    ASSERT_EQ(p.rt.sceneLoads(), 2);
    EXPECT_EQ(Singltons::instance->curWord, 31);  // the holder kept the word reached

    p.g().startingButton->click();
    EXPECT_EQ(Singltons::instance->curWord, 30);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(p.g()), "feel");
}

TEST(Judging, WinSequenceRunByAnotherObjectEndsWithTheController) {
    Pond p({{"curWordOrder", 3}});
    p.startLevel();
    // Stepper owns the routine and outlives the controller, so the second run cannot end through
    // the loss of its owner. The first run shows that the sequence does step 3 to 4 from here;
    // otherwise the unchanged 4 at the end would prove nothing.
    SceneObject& stepper = p.rt.create("Stepper");
    Behaviour& steps = stepper.addPart<Behaviour>();
    p.frames(1);

    steps.launchOwnedBy(stepper, p.g().playWinWord(), "playWinWord");
    p.runFor(2.1);
    ASSERT_EQ(Singltons::instance->curWord, 4);

    steps.launchOwnedBy(stepper, p.g().playWinWord(), "playWinWord");
    p.rt.destroy(&p.g().object());
    p.runFor(2.1);
    EXPECT_FALSE(Globals::instance);
    EXPECT_EQ(Singltons::instance->curWord, 4);
}

// Word 99 ends a block above top level 90, so 100 is stored. That number is the list's closing
// marker, and opening it shows the panel in place of a word. The score is 500 + 13 x 10 + 10 =
// 640.
TEST(Judging, WinningWordNinetyNineLeadsToTheAllWordsWonPanel) {
    Pond p({{"curWordOrder", 99}, {"curTopLevel", 90}, {"points", 500}});
    Globals& g = p.g();
    p.startLevel();
    p.setRunning(true);
    for (char ch : std::string("communication")) g.chosenLetter(std::string(1, ch), p.looseLetter(ch));
    EXPECT_EQ(p.stored("curWordOrder"), 100);
    EXPECT_EQ(p.stored("curTopLevel"), 100);
    p.runFor(2.0);
    EXPECT_EQ(g.points, 500 + 130 + 10);
    g.wordWinning();
    EXPECT_TRUE(p.rt.log().contains("Wella you Win All Game"));
    EXPECT_TRUE(shown(p, "WinAllPannel"));
    EXPECT_EQ(g.finalScoresTxt->text, "640");
    EXPECT_TRUE(g.isGameOver);
}

TEST(Judging, FourthWrongLetterEndsTheGameAndReloads) {
    Pond p({{"curWordOrder", 30}, {"points", 40}});
    Globals& g = p.g();
    p.startLevel();
    // Kept to show that the reload replaces the controller but leaves this same holder in place.
    Singltons* holder = Singltons::instance.get();
    ASSERT_EQ(holder->curWord, 30);
    for (int i = 0; i < 3; ++i) {
        p.setRunning(true);
        g.chosenLetter("z", p.looseLetter('z'));
        p.runFor(0.2);
        EXPECT_EQ(GlobalsProbe::curHeart(g), i);
        EXPECT_EQ(p.stored("curHeart"), i);
        EXPECT_FALSE(shown(p, "Heart" + std::to_string(i)));
    }
    p.setRunning(true);
    g.chosenLetter("z", p.looseLetter('z'));
    p.frames(6);  // the flash ends: game over
    EXPECT_TRUE(p.rt.log().contains("Game Over"));
    // The heart index is stored as -1 again at the game over, so the reloaded scene starts with
    // its three hearts.
    EXPECT_EQ(p.stored("curHeart"), -1);
    EXPECT_EQ(g.chosenWord_txt->text, "Game Over !!!");
    EXPECT_EQ(g.meaningText->text, "\xd9\x84\xd9\x82\xd8\xaf \xd8\xae\xd8\xb3\xd8\xb1\xd8\xaa !!!");
    EXPECT_FLOAT_EQ(g.chosenWord_txt->fontSize, 100.0f);
    EXPECT_TRUE(shown(p, "ChosenWordBg"));
    EXPECT_FALSE(shown(p, "FindWordTxt"));
    EXPECT_TRUE(g.isGameOver);
    EXPECT_FALSE(p.girlAnim().getBool("isRunning"));
    EXPECT_EQ(p.girlAnim().currentState(), "Idle");

    Ref<Globals> old(&g);
    p.frames(179);
    EXPECT_EQ(p.rt.sceneLoads(), 1);
    p.frames(1);  // three seconds after the flash ended
    EXPECT_EQ(p.rt.sceneLoads(), 2);
    p.frames(1);
    EXPECT_FALSE(old);
    EXPECT_TRUE(Globals::instance);
    EXPECT_EQ(Singltons::instance.get(), holder);
    EXPECT_EQ(holder->curWord, 30);
    EXPECT_EQ(p.g().points, 40);  // the last stored score
    EXPECT_EQ(GlobalsProbe::curHeart(p.g()), -1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown(p, "Heart" + std::to_string(i)));
}

// The second letter lands before the first flash has ended, and each still takes its own heart.
// The score has no floor at zero: two wrong letters from 0 give -20.
TEST(Judging, TwoQuickWrongLettersTakeTwoHearts) {
    Pond p({{"curWordOrder", 30}});
    Globals& g = p.g();
    p.startLevel();
    p.setRunning(true);
    g.chosenLetter("z", p.looseLetter('z'));
    g.chosenLetter("y", p.looseLetter('y'));
    p.runFor(0.2);
    EXPECT_EQ(GlobalsProbe::curHeart(g), 1);
    EXPECT_FALSE(shown(p, "Heart0"));
    EXPECT_FALSE(shown(p, "Heart1"));
    EXPECT_EQ(g.points, -20);
}

TEST(Judging, MissingHeartsAndLetterPartsAreSafe) {
    Pond p({{"curWordOrder", 30}});
    Globals& g = p.g();
    // With one entry left in the list, hearts 1 and 2 have no object to hide. The count must still
    // advance, so that the fourth wrong letter ends the game.
    g.hearts.resize(1);
    g.parts = nullptr;
    p.startLevel();
    p.setRunning(true);
    SceneObject& bare = p.rt.create("f bare");  // no pickup behaviour: no letter sound
    g.chosenLetter("f", bare);
    for (int i = 0; i < 4; ++i) {
        g.chosenLetter("z", p.looseLetter('z'));
        p.runFor(0.2);
    }
    EXPECT_TRUE(p.rt.log().contains("Game Over"));
    EXPECT_EQ(GlobalsProbe::writtenHolder(g), "f");
}

}  // namespace
}  // namespace pw::test
