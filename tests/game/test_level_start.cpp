/*
 * Checks what opening a level does: it chooses the word, holds the girl during a timed preview,
 * shows the hearts and lays out the letter pickups. The start button takes the stored word number,
 * while wordWinning prefers the holder's number when that is above zero. Several layout tests set
 * the holder's number and call lettersDestributing directly, so that one scene can lay many words.
 * The layout draws a candidate letter and then a place, uses neither twice, and finally moves the
 * pickup nearest the girl aside. The expected results are worked out separately here, by counting
 * candidates or by repeating the random draws.
 */
#include <climits>
#include <set>

#include <gtest/gtest.h>

#include "game/dictionary.h"
#include "tests/game/fixture.h"

namespace pw::test {
namespace {

// Reads the object's own flag, so a label under a hidden panel still counts as shown.
bool shown(const Pond& p, const std::string& name) { return p.obj(name).activeSelf(); }

TEST(LevelStart, StartingSetsUpTheLevelAtOnce) {
    Pond p({{"curWordOrder", 20}, {"curTopLevel", 20}});
    Globals& g = p.g();
    // Starting from a stopped clock shows that the click itself sets the time scale back to 1. The
    // two sources below are really playing for the same reason: their stop can then be seen.
    p.rt.setTimeScale(0.0f);
    p.part<AudioSource>("BgMusic").clip = makeSilentClip("bg", 10.0f);
    p.part<AudioSource>("BgMusic").play();
    p.part<AudioSource>("InitMusic").clip = makeSilentClip("init", 10.0f);
    p.part<AudioSource>("InitMusic").play();

    g.startingButton->click();
    EXPECT_EQ(p.rt.time().timeScale, 1.0f);
    EXPECT_FALSE(p.part<AnimationController>("LevelsSlider").getBool("isScrollIn"));
    EXPECT_EQ(Singltons::instance->curWord, 20);
    EXPECT_EQ(GlobalsProbe::singltons(g).get(), Singltons::instance.get());
    EXPECT_FALSE(p.part<AudioSource>("BgMusic").isPlaying());
    EXPECT_FALSE(p.part<AudioSource>("InitMusic").isPlaying());
    EXPECT_EQ(p.part<AudioSource>("GameController").clip, g.countDownClip);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "she");
    EXPECT_EQ(g.chosenWord_txt->text, "she");
    EXPECT_EQ(g.meaningText->text, "\xd9\x87\xd9\x8a");  // هي
    EXPECT_TRUE(shown(p, "ChosenWordBg"));
    EXPECT_TRUE(shown(p, "JoyStick"));
    EXPECT_FALSE(shown(p, "StartingButton"));
    EXPECT_FALSE(g.sceneLetters.empty());
}

TEST(LevelStart, PreviewHoldsTheGirlFromOneToSixSeconds) {
    SceneOptions o;
    o.withMenu = true;
    Pond p({{"curWordOrder", 23}}, o);
    Globals& g = p.g();
    auto& menuSource = p.part<AudioSource>("UIManager");
    auto& own = p.part<AudioSource>("GameController");
    g.isGameOver = false;  // as after a won word: the first second keeps the earlier value

    g.startingButton->click();
    // Shown by hand first, so that its hiding at one second is a visible change.
    g.showWordBtn->object().show();
    p.frames(59);  // one frame short of a second
    EXPECT_FALSE(g.isGameOver);
    EXPECT_FALSE(menuSource.clip);
    EXPECT_TRUE(shown(p, "ShowWordBtn"));
    p.frames(1);
    EXPECT_TRUE(g.isGameOver);
    ASSERT_TRUE(menuSource.clip);
    EXPECT_EQ(menuSource.clip->name, "word 23");
    EXPECT_FALSE(shown(p, "ShowWordBtn"));
    EXPECT_FALSE(shown(p, "PlayBtn"));

    // 60 + 299 = 359 frames, one short of six seconds. The hold, the word panel and the empty
    // blanks must all last until frame 360.
    p.frames(299);  // one frame short of six seconds
    EXPECT_TRUE(g.isGameOver);
    EXPECT_TRUE(shown(p, "ChosenWordBg"));
    EXPECT_EQ(g.word_txt->text, "");
    p.frames(1);
    EXPECT_FALSE(g.isGameOver);
    EXPECT_FALSE(shown(p, "ChosenWordBg"));
    EXPECT_TRUE(shown(p, "ChosenWordTxt"));  // the label stays; its panel hides it
    EXPECT_TRUE(shown(p, "MeaningText"));
    EXPECT_TRUE(shown(p, "ShowWordBtn"));
    EXPECT_TRUE(shown(p, "PlayBtn"));
    EXPECT_EQ(own.clip, g.runClip);
    EXPECT_FLOAT_EQ(own.volume, 5.0f);
    EXPECT_EQ(g.word_txt->text, " _ _ _");  // "car"
    EXPECT_EQ(GlobalsProbe::linesHolder(g), " _ _ _");
    EXPECT_EQ(GlobalsProbe::randomWordLength(g), 3);
}

// One stored word number and the word it must open.
struct ChoiceCase {
    const char* label;
    int stored;
    std::string word;  // empty: the all-words-won panel
};

// Numbers 1 to 99 open their word and 100 or more open the panel. Zero is a real entry of the
// list, "a", while a negative number falls back to word 1. The INT_MAX and INT_MIN rows hold the
// same rules at the ends of the range.
TEST(LevelStart, StoredWordNumberChoosesTheWordOrThePanel) {
    const auto meanings = dictionaryMeanings();
    const ChoiceCase cases[] = {
        {"first word", 1, "s"},
        {"last word", 99, "communication"},
        {"closing marker", 100, ""},
        {"beyond the list", 150, ""},
        {"largest", INT_MAX, ""},
        {"word zero", 0, "a"},
        {"negative falls back to the first word", -3, "s"},
        {"smallest", INT_MIN, "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Pond p({{"curWordOrder", c.stored}, {"points", 42}});
        Globals& g = p.g();
        g.startingButton->click();
        if (c.word.empty()) {
            EXPECT_TRUE(p.rt.log().contains("Wella you Win All Game"));
            EXPECT_TRUE(shown(p, "WinAllPannel"));
            EXPECT_EQ(g.finalScoresTxt->text, "42");
            EXPECT_TRUE(g.isGameOver);
            EXPECT_FALSE(shown(p, "ChosenWordBg"));
            // Seven seconds outlast a full preview. If the panel path had started one, its end
            // would have released the girl and put up blanks.
            p.runFor(7.0);
            EXPECT_TRUE(g.isGameOver);
            EXPECT_EQ(g.word_txt->text, "");
        } else {
            EXPECT_FALSE(shown(p, "WinAllPannel"));
            EXPECT_EQ(g.chosenWord_txt->text, c.word);
            p.runFor(6.0);
            EXPECT_FALSE(g.isGameOver);
            // Each blank is two characters, " _", so a word of 3 letters gives 6.
            EXPECT_EQ(g.word_txt->text.size(), 2 * c.word.size());
        }
    }
    // The two ends of the list with their meanings.
    {
        // Globals::instance and Singltons::instance are shared by the whole program, so each Pond
        // ends with its own block before the next is built.
        Pond first({{"curWordOrder", 1}});
        first.g().startingButton->click();
        EXPECT_EQ(first.g().meaningText->text, meanings[1]);
        EXPECT_EQ(first.g().meaningText->text, "\xd8\xb3");  // س
    }
    {
        Pond last({{"curWordOrder", 99}});
        last.g().startingButton->click();
        EXPECT_EQ(last.g().meaningText->text, "\xd8\xa7\xd8\xaa\xd8\xb5\xd8\xa7\xd9\x84");  // اتصال
    }
}

TEST(LevelStart, HolderWordWinsOverTheStoredOneWhenAboveZero) {
    Pond p({{"curWordOrder", 7}});
    Globals& g = p.g();
    // Zero in the holder means no word there, so the stored 7 is used; 42 then wins over it.
    Singltons::instance->curWord = 0;
    g.wordWinning();  // next-word trigger without the start button
    EXPECT_EQ(g.curWordOrder, 7);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "w");
    Singltons::instance->curWord = 42;
    g.wordWinning();
    EXPECT_EQ(g.curWordOrder, 42);
    EXPECT_EQ(GlobalsProbe::chosenWordStr(g), "clean");
    // The layout took the holder's word although start was never pressed.
    EXPECT_EQ(GlobalsProbe::singltons(g).get(), Singltons::instance.get());
    auto counts = p.pickupCounts();
    // Each letter of the word has its template plus at least one added copy.
    for (char c : std::string("clean")) EXPECT_GE(counts[c], 2) << c;
}

TEST(LevelStart, HeartsReturnOnStartOnlyWhenNoneIsLost) {
    {
        Pond p;
        // With no heart lost, a heart hidden by hand comes back on start. A stored curHeart of 1
        // means that hearts 0 and 1 are gone, and start has to leave them hidden.
        p.obj("Heart1").hide();
        p.g().startingButton->click();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown(p, "Heart" + std::to_string(i)));
    }
    {
        Pond p({{"curHeart", 1}});
        p.g().startingButton->click();
        EXPECT_FALSE(shown(p, "Heart0"));
        EXPECT_FALSE(shown(p, "Heart1"));
        EXPECT_TRUE(shown(p, "Heart2"));
    }
}

// Candidates per letter with one template each: the template, one more when the word holds
// the letter, one more for "c", and position 26 repeats the first letter appended.
std::map<char, int> expectedCandidates(const std::string& letters, const std::string& w) {
    std::map<char, int> out;
    // The repeated letter is the first match in template order, not in the word. For "she" that is
    // e, which ends at 1 + 1 + 1 = 3, while s and h have 2.
    char first = 0;
    for (char c : letters) {
        out[c] += 1;
        if (w.find(c) != std::string::npos) {
            out[c] += (c == 'c') ? 2 : 1;
            if (!first) first = c;
        }
    }
    if (first) out[first] += (first == 'c') ? 2 : 1;
    return out;
}

TEST(LetterLayout, EveryWordGetsItsCandidatesOnDistinctPlaces) {
    const auto words = dictionaryWords();
    std::set<std::string> cannotBeSpelled;
    // The candidate counts depend only on the word, so they must hold for every seed; only the
    // places change.
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u}) {
        Pond p({}, {}, seed);
        Globals& g = p.g();
        g.startingButton->click();
        for (int n = 0; n < 100; ++n) {
            SCOPED_TRACE(words[size_t(n)]);
            Singltons::instance->curWord = n;
            GlobalsProbe::lettersDestributing(g);
            auto counts = p.pickupCounts();
            auto want = expectedCandidates(p.options.letters, words[size_t(n)]);
            for (auto& [c, k] : want) EXPECT_EQ(counts[c], k) << c;

            std::set<const SceneObject*> placesUsed;
            int moved = 0;
            for (auto& l : g.sceneLetters) {
                EXPECT_EQ(l->localScale, glm::vec3(0.4f, 0.4f, 1.0f));
                for (auto& place : g.LettersPlaces) {
                    glm::vec3 d = l->position() - place->position();
                    if (glm::length(d) < 1e-5f) placesUsed.insert(place.get());
                    // This offset marks the pickup that was moved aside. It still occupies the
                    // place it was laid on, so that place counts as used.
                    if (glm::length(d - glm::vec3(0.4f, 0.0f, 0.5f)) < 1e-5f) {
                        placesUsed.insert(place.get());
                        ++moved;
                    }
                }
            }
            // As many distinct places as pickups means that no place was given out twice.
            EXPECT_EQ(placesUsed.size(), g.sceneLetters.size());
            EXPECT_EQ(moved, 1);

            std::map<char, int> need;
            for (char c : words[size_t(n)]) ++need[c];
            for (auto& [c, k] : need)
                if (counts[c] < k) cannotBeSpelled.insert(words[size_t(n)]);
        }
    }
    // These words need some letter three times but get it twice. In "delete" the repeated letter
    // is d, the first match in template order, so e has only its template and one copy.
    EXPECT_EQ(cannotBeSpelled, (std::set<std::string>{"attention", "sentence", "generate", "delete", "transformers"}));
}

TEST(LetterLayout, DrawsTheCandidateBeforeThePlace) {
    Pond p;
    Globals& g = p.g();
    g.theGirl->setPosition({1000.0f, 0.0f, 0.0f});  // far away: the last place is the nearest
    Singltons::instance->curWord = 20;               // "she"
    // The test draws from its own copy, which leaves the scene's generator at the same starting
    // point for the real layout.
    Random r = p.rt.random();
    // The 26 templates are followed by the word's letters in template order, then by e again: the
    // scan reaches position 26, where the first appended letter sits, and matches it once more.
    std::string candidates = p.options.letters + "ehs" + "e";
    std::vector<int> places;
    for (int i = 0; i < p.options.letterPlaces; ++i) places.push_back(i);
    std::vector<std::pair<char, int>> want;
    // The size is fixed before the loop because candidates shrinks with each draw; testing the
    // live size would stop halfway.
    const size_t n = candidates.size();
    for (size_t k = 0; k < n; ++k) {
        // The order of the two draws matters: the same seed with the place drawn first would give
        // another layout.
        int a = r.range(0, int(candidates.size()));
        int b = r.range(0, int(places.size()));
        want.push_back({candidates[size_t(a)], places[size_t(b)]});
        candidates.erase(size_t(a), 1);
        places.erase(places.begin() + b);
    }
    GlobalsProbe::lettersDestributing(g);
    ASSERT_EQ(g.sceneLetters.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g.sceneLetters[i]->name[0], want[i].first) << i;
        glm::vec3 place = g.LettersPlaces[size_t(want[i].second)]->position();
        glm::vec3 d = g.sceneLetters[i]->position() - place;
        EXPECT_TRUE(glm::length(d) < 1e-5f || glm::length(d - glm::vec3(0.4f, 0.0f, 0.5f)) < 1e-5f) << i;
    }
}

TEST(LetterLayout, NearestPickupToTheGirlIsMovedAside) {
    Pond p;
    Globals& g = p.g();
    p.obj("Girl").setPosition({3.0f, 0.0f, 0.0f});  // next to place 0
    g.startingButton->click();
    Ref<SceneObject> nearest;
    float best = 1e9f;
    for (auto& l : g.sceneLetters) {
        glm::vec3 at = l->position();
        bool onPlace = false;
        for (auto& place : g.LettersPlaces) onPlace |= glm::length(at - place->position()) < 1e-5f;
        if (!onPlace) {
            // Distances are compared as they were before the move, since the offset could make
            // another pickup the nearest.
            at -= glm::vec3(0.4f, 0.0f, 0.5f);  // where it was laid
            EXPECT_FALSE(nearest) << "only one pickup moves";
            nearest = l;
        }
        best = std::min(best, glm::distance(at, glm::vec3(3.0f, 0.0f, 0.0f)));
    }
    ASSERT_TRUE(nearest);
    EXPECT_NEAR(glm::distance(nearest->position() - glm::vec3(0.4f, 0.0f, 0.5f), glm::vec3(3.0f, 0.0f, 0.0f)), best, 1e-5f);

    // Ties go to the first in list order; absent entries are passed over.
    SceneObject& a = p.rt.create("TieA");
    a.setPosition({3.0f, 0.0f, 1.0f});
    SceneObject& b = p.rt.create("TieB");
    b.setPosition({3.0f, 0.0f, -1.0f});
    EXPECT_EQ(GlobalsProbe::closest(g, {nullptr, Ref<SceneObject>(a), Ref<SceneObject>(b)}).get(), &a);
    EXPECT_EQ(GlobalsProbe::closest(g, {Ref<SceneObject>(b), Ref<SceneObject>(a)}).get(), &b);
    // An empty list, or a missing girl, gives an empty Ref.
    EXPECT_FALSE(GlobalsProbe::closest(g, {}));
    g.theGirl = nullptr;
    EXPECT_FALSE(GlobalsProbe::closest(g, {Ref<SceneObject>(a)}));
}

TEST(LetterLayout, NextLayoutDestroysEveryEarlierPickup) {
    Pond p;
    Globals& g = p.g();
    g.startingButton->click();
    // The next layout refills sceneLetters, so the old Refs are copied first; each reads as empty
    // once its pickup is destroyed.
    auto before = g.sceneLetters;
    ASSERT_FALSE(before.empty());
    before[0]->hide();  // a collected one goes too
    Singltons::instance->curWord = 21;
    GlobalsProbe::lettersDestributing(g);
    for (auto& l : before) EXPECT_FALSE(l);
    EXPECT_EQ(g.sceneLetters.size(), 26u + 3u + 1u);  // "box": b, o, x and b again at position 26
}

// Template letters, number of places and word number for one layout, with the number of pickups it
// must leave.
struct ShortSceneCase {
    const char* label;
    std::string letters;
    int places;
    int curWord;
    size_t pickups;
};

// The scan covers positions 0 to 26 and also reads what it appends. With templates "she" and the
// word "she" each of the 27 positions matches and adds one, so 3 + 27 = 30. With "xyz" and the
// word "s" nothing matches and 3 remain. Ten places cap 30 candidates at 10.
TEST(LetterLayout, ShortListsAndOddWordNumbersAreSafe) {
    const ShortSceneCase cases[] = {
        {"more candidates than places", "abcdefghijklmnopqrstuvwxyz", 10, 20, 10},
        {"no places", "abcdefghijklmnopqrstuvwxyz", 0, 20, 0},
        {"fewer templates than the scan reads", "xyz", 40, 1, 3},
        {"matching short list keeps growing", "she", 40, 20, 30},
        {"no templates", "", 40, 20, 0},
        {"word number below the list", "abcdefghijklmnopqrstuvwxyz", 40, -1, 0},
        {"word number above the list", "abcdefghijklmnopqrstuvwxyz", 40, 101, 0},
        {"closing marker matches no template", "abcdefghijklmnopqrstuvwxyz", 40, 100, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SceneOptions o;
        o.letters = c.letters;
        o.letterPlaces = c.places;
        Pond p({}, o);
        Globals& g = p.g();
        // The click lays a first word, so the rows with numbers -1 and 101 also show that the
        // earlier pickups leave the list.
        g.startingButton->click();
        Singltons::instance->curWord = c.curWord;
        GlobalsProbe::lettersDestributing(g);
        EXPECT_EQ(g.sceneLetters.size(), c.pickups);
    }
}

TEST(LetterLayout, MissingTemplatesAndPlacesLeaveGaps) {
    Pond p;
    Globals& g = p.g();
    // The empty entry shifts the later templates up by one, so list position and letter no longer
    // agree from d onwards.
    g.Letters.insert(g.Letters.begin() + 3, TemplateRef());
    g.LettersPlaces[5] = nullptr;
    Singltons::instance->curWord = 20;
    GlobalsProbe::lettersDestributing(g);
    for (auto& l : g.sceneLetters) EXPECT_TRUE(l);
    // Which draw meets the empty template or the empty place depends on the seed, so the count is
    // only bounded, from 28 to 30. Gaps are left out of sceneLetters, not kept as empty entries.
    EXPECT_LE(g.sceneLetters.size(), 26u + 3u + 1u);
    EXPECT_GE(g.sceneLetters.size(), 26u + 3u - 1u);
}

}  // namespace
}  // namespace pw::test
