// Every text the game can show has a glyph for each of its characters: no missing-glyph box.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "content/play_scene.h"
#include "engine/animation.h"
#include "engine/runtime.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/visibility.h"
#include "game/dictionary.h"
#include "game/globals.h"
#include "platform/text/text.h"

extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace pw {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Every label's text and every letter card's glyph in the scene now, shown or not.
void collectShown(const Runtime& rt, std::set<std::string>& texts) {
    for (const auto& o : rt.objects()) {
        if (!o) continue;
        for (const auto& part : o->parts()) {
            if (const auto* l = dynamic_cast<const UiLabel*>(part.get()); l && !l->text.empty()) texts.insert(l->text);
            if (const auto* r = dynamic_cast<const Renderer*>(part.get()); r && !r->text.empty()) texts.insert(r->text);
        }
    }
}

// The pond played through its screens: the level list, a word's preview, play with its blanks,
// wrong letters down to negative points and game over. What the code writes
// into labels is seen as it is written.
std::set<std::string> textsOfAPlaythrough() {
    std::set<std::string> texts;
    Runtime rt;
    rt.setSettings(std::make_unique<MemorySettings>());
    rt.log().toMemory();
    loadPlayScene(rt);
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            rt.frame(kFrame);
            collectShown(rt, texts);
        }
    };
    run(0.1);
    Globals* g = Globals::instance.get();
    if (!g || !g->startingButton || !g->theGirl) {
        ADD_FAILURE() << "the play scene has no controller, start button or girl";
        return texts;
    }
    g->startingButton->click();
    run(6.5);  // the preview, then the blanks
    auto* girl = g->theGirl->getPart<AnimationController>();
    for (int attempt = 0; attempt < 6 && !rt.log().contains("Game Over"); ++attempt) {
        if (girl) girl->setBool("isRunning", true);
        SceneObject* pickup = nullptr;
        for (auto& l : g->sceneLetters)
            if (l && l->activeInHierarchy()) pickup = l.get();
        if (!pickup) break;
        g->chosenLetter("#", *pickup);  // never a word's letter
        run(1.5);
    }
    EXPECT_TRUE(rt.log().contains("Wrong Letter"));
    EXPECT_TRUE(rt.log().contains("Game Over")) << "the walk never reached the game-over screen";
    run(1.0);
    return texts;
}

std::string codePoints(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " U+%04X", unsigned(c));
        out += buf;
    }
    return out;
}

TEST(Glyphs, EveryTextTheGameShowsHasAGlyphForEachCharacter) {
    TextShaper shaper;
    std::string message;
    ASSERT_TRUE(shaper.open(message)) << message;

    struct Source {
        const char* what;
        std::vector<std::string> texts;
    };
    const auto played = textsOfAPlaythrough();
    const Source sources[] = {
        {"dictionary word", dictionaryWords()},
        {"dictionary meaning", dictionaryMeanings()},
        {"scene text", std::vector<std::string>(played.begin(), played.end())},
        {"hint icon", {"?"}},
    };
    size_t walked = 0;
    for (const auto& src : sources) {
        for (size_t i = 0; i < src.texts.size(); ++i) {
            const std::u32string missing = shaper.missingGlyphs(src.texts[i]);
            EXPECT_TRUE(missing.empty())
                << src.what << " " << i << " \"" << src.texts[i] << "\" lacks" << codePoints(missing);
            ++walked;
        }
    }
    // The walk saw the screens it meant to: the level list, the points, game over.
    for (const char* expected : {"1", "100", "-10", "Game Over !!!"})
        EXPECT_TRUE(played.count(expected)) << "never shown: " << expected;
    EXPECT_GT(walked, 200u);
}

// The shaper's choice between the two fonts, character by character.
TEST(Glyphs, EachCharacterIsDrawnByAFontThatHasIt) {
    TextShaper shaper;
    std::string message;
    ASSERT_TRUE(shaper.open(message)) << message;
    const char* const cases[] = {
        "دراجة / عجلة",         // "/" inside Arabic: the Arabic font has none
        "(مرحبا) 12 / ٣٤",      // brackets and both kinds of digit inside Arabic
        "word / كلمة",          // a mixed line
        "Hello, world! 100%",   // Latin punctuation
        "\xEF\xBF\xBD",         // the replacement mark for bad input
    };
    for (const char* text : cases) EXPECT_EQ(codePoints(shaper.missingGlyphs(text)), "") << text;
    // A character no font has is reported, once.
    EXPECT_EQ(codePoints(shaper.missingGlyphs("a\xF0\x9F\x82\xA1 b \xF0\x9F\x82\xA1")), " U+1F0A1");
}

}  // namespace
}  // namespace pw
