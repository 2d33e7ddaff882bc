// Spoken words, letters and voice lines; the synthesised clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "content/clips.h"
#include "platform/audio/speech.h"
#include "platform/audio/synth.h"

namespace pw {
namespace {

// Checks the clips themselves, without the game or the mixer: that spoken words, letters and lines
// have plausible lengths and can be heard, that synthesised clips come out the same each time, and
// that levels fall in the ranges the mix relies on. Loudness is measured in two ways, a plain RMS
// over the whole clip to tell sound from silence, and a level over the sounding part alone to
// compare clips with pauses or tails. The final test runs in a child process, since speech starts
// only once per process and there it must start without its data.
float rms(const AudioClip& c) {
    double s = 0;
    for (size_t i = 0; i < c.frames(); ++i) s += double(c.sample(i)) * c.sample(i);
    return c.frames() == 0 ? 0.0f : float(std::sqrt(s / double(c.frames())));
}

TEST(Speech, WordsAreSpokenOnceAtAPlausibleLength) {
    auto p = makeSpeechClipProvider(girlVoiceLines());
    for (const auto& [n, w] : std::vector<std::pair<int, std::string>>{{1, "cat"}, {55, "elephant"}, {99, "communication"}}) {
        ClipRef c = p->word(n, w);
        ASSERT_TRUE(c) << w;
        EXPECT_EQ(c->rate, 22050);
        EXPECT_GT(c->length(), 0.2f) << w;
        EXPECT_LT(c->length(), 2.0f) << w;
        EXPECT_GT(rms(*c), 0.02f) << w;
        // Trimmed: the voice starts and ends within a few hundredths of a second.
        EXPECT_LT(std::fabs(c->sample(0)), 0.05f);
        // Equality of the references: the second request must return the very same clip.
        EXPECT_EQ(p->word(n, w), c) << "kept, not spoken again";
    }
    EXPECT_LT(p->word(1, "cat")->length(), p->word(99, "communication")->length());
    // Odd texts still give a clip; markup is read as text, never obeyed.
    for (const std::string& odd : std::vector<std::string>{"", "\x01\x02", "<speak>hi</speak>", std::string(5000, 'a')}) {
        ClipRef c = p->word(7, odd);
        ASSERT_TRUE(c);
        EXPECT_GT(c->length(), 0.0f);
        // A generous bound, there for the text of 5000 letters, which must not turn into minutes
        // of sound.
        EXPECT_LT(c->length(), 120.0f);
    }
}

TEST(Speech, EveryLetterHasAName) {
    auto p = makeSpeechClipProvider(girlVoiceLines());
    for (char c = 'a'; c <= 'z'; ++c) {
        ClipRef clip = p->letter(c);
        ASSERT_TRUE(clip) << c;
        EXPECT_GT(clip->length(), 0.1f) << c;
        EXPECT_LT(clip->length(), 1.5f) << c;
        EXPECT_GT(rms(*clip), 0.02f) << c;
    }
    EXPECT_GT(p->letter('\0')->length(), 0.0f) << "no letter: a silent clip";
}

TEST(Speech, NamedClipsAreSpokenOrSynthesised) {
    auto p = makeSpeechClipProvider(girlVoiceLines());
    for (const std::string name : {"youAreRight", "hello", "yoho", "loveYou", "cool", "bestBody", "laugh", "keepCool",
                                   "kityKity", "amazing", "byBy", "haveAniceDay", "relax", "seeYa"}) {
        // The synthesiser also has clips under some of these names, such as "hello", and those are
        // loud enough to pass the check below. This makes sure that there is a line to speak.
        ASSERT_TRUE(girlVoiceLines().count(name)) << name;
        ClipRef c = p->named(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name, name);
        EXPECT_GT(rms(*c), 0.02f) << name;
        EXPECT_LT(c->length(), 3.0f) << name;
    }
    EXPECT_GT(p->named("haveAniceDay")->length(), p->named("cool")->length());
    for (const std::string name : {"countDown", "yes", "singHamp", "splash", "music"}) {
        ClipRef c = p->named(name);
        ASSERT_TRUE(c);
        // Compared sample for sample at the rate of 22050, so the provider must hand on the
        // synthesiser's clip unchanged.
        EXPECT_EQ(c->samples(), synthesiseClip(name, 22050)->samples()) << name;
    }
    // The provider gives a clip with some length even for an unknown name, whereas the synthesiser
    // itself returns null for one.
    ClipRef unknown = p->named("noSuchClip");
    ASSERT_TRUE(unknown);
    EXPECT_GT(unknown->length(), 0.0f);
}

TEST(Synth, ClipsAreDeterministicAndSound) {
    // Some of the girl's lines are listed too, because a synthesised clip stands in for them when
    // speech is unavailable.
    const std::vector<std::string> wanted = {"countDown", "yes",   "no",     "waw",       "winMusic",  "run",
                                             "footsteps", "music", "initMusic", "meo1",   "meo2",      "croak",
                                             "splash",    "singHamp", "singPinko", "youAreRight", "hello", "seeYa"};
    const auto& names = synthClipNames();
    for (const auto& w : wanted) EXPECT_NE(std::find(names.begin(), names.end(), w), names.end()) << w;
    for (const auto& name : names) {
        ClipRef a = synthesiseClip(name), b = synthesiseClip(name);
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->name, name);
        // Two separate calls must agree exactly; the clip cache's tests also compare against a
        // fresh synthesis.
        EXPECT_EQ(a->samples(), b->samples()) << name;
        EXPECT_GT(a->length(), 0.2f) << name;
        float peak = 0;
        for (size_t i = 0; i < a->frames(); ++i) peak = std::max(peak, std::fabs(a->sample(i)));
        EXPECT_GT(peak, 0.02f) << name;
        EXPECT_LT(peak, 0.99f) << name << ": normalised below full scale, never clipped";
    }
    // Looping clips meet at silence; the background music stays quiet.
    for (const std::string name : {"footsteps", "music", "initMusic"}) {
        ClipRef c = synthesiseClip(name);
        // With both ends under 0.01, the step where the loop closes stays under 0.02.
        EXPECT_LT(std::fabs(c->sample(0)), 0.01f) << name;
        EXPECT_LT(std::fabs(c->sample(c->frames() - 1)), 0.01f) << name;
    }
    EXPECT_NEAR(synthesiseClip("winMusic")->length(), 3.0f, 0.5f);
    EXPECT_NEAR(synthesiseClip("footsteps")->length(), 0.6f, 0.01f);
    EXPECT_NEAR(synthesiseClip("music")->length(), 8.0f, 0.01f);
    EXPECT_EQ(synthesiseClip("nothing"), nullptr);
    EXPECT_EQ(synthesiseClip("yes", 44100)->rate, 44100);
    // A rate that makes no sense falls back to 22050 instead of failing.
    EXPECT_EQ(synthesiseClip("yes", -3)->rate, 22050);
}

// The level of a clip's sounding part, as the mix hears it: dBFS RMS over the 10 ms
// stretches within 30 dB of its loudest.
double soundingLevel(const AudioClip& c) {
    // 220 samples at a rate of 22050, as the half is cut off. The rate must be at least 100, or
    // the stretches would have no length and the loop below would not advance.
    const size_t w = size_t(c.rate / 100);
    std::vector<double> e;
    for (size_t i = 0; i + w <= c.frames(); i += w) {
        double q = 0;
        for (size_t k = i; k < i + w; ++k) q += double(c.sample(k)) * c.sample(k);
        e.push_back(q / double(w));
    }
    // A clip shorter than one stretch leaves the list empty, and the function then returns -200.
    const double top = e.empty() ? 0.0 : *std::max_element(e.begin(), e.end());
    double sum = 0;
    int n = 0;
    // These are powers, not amplitudes, so a factor of 1e-3 is 30 dB. The comparison is strict, so
    // in an entirely silent clip no stretch counts and the result is -200 as well.
    for (double q : e)
        if (q > top * 1e-3) {
            sum += q;
            ++n;
        }
    // The mean is taken over the powers and only then turned into dB; averaging dB values would
    // give the quiet stretches too much weight.
    return n ? 10.0 * std::log10(sum / n) : -200.0;
}

TEST(Levels, SpeechOnTopAndEverythingElseUnderIt) {
    auto p = makeSpeechClipProvider(girlVoiceLines());
    struct Case {
        ClipRef clip;
        SoundKind kind;
        double low, high;  // dB against kSpeechLevel
    };
    // Speech is held to a band of 2 dB around its target. The highest limit for anything else is
    // -9.5, which leaves at least 8 dB between any effect or music here and the quietest speech
    // allowed.
    const Case cases[] = {
        {p->word(1, "s"), SoundKind::Speech, -1.5, 0.5},
        {p->word(99, "communication"), SoundKind::Speech, -1.5, 0.5},
        {p->letter('x'), SoundKind::Speech, -1.5, 0.5},
        {p->named("loveYou"), SoundKind::Speech, -1.5, 0.5},
        {p->named("singPinko"), SoundKind::Speech, -1.5, 0.5},
        {p->named("countDown"), SoundKind::Effect, -16, -10},
        {p->named("no"), SoundKind::Effect, -16, -10},
        {p->named("yes"), SoundKind::Effect, -16, -10},
        {p->named("waw"), SoundKind::Effect, -16, -10},
        {p->named("run"), SoundKind::Effect, -16, -10},
        {p->named("splash"), SoundKind::Effect, -16, -9.5},
        {p->named("meo1"), SoundKind::Effect, -16, -9.5},
        {p->named("footsteps"), SoundKind::Effect, -20, -12},
        {p->named("winMusic"), SoundKind::Music, -16, -11},
        {p->named("music"), SoundKind::Music, -18, -14},
        {p->named("initMusic"), SoundKind::Music, -18, -14},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.clip);
        EXPECT_EQ(c.clip->kind, c.kind) << c.clip->name;
        // Zero means exactly at the speech level, and negative values lie below it.
        const double rel = soundingLevel(*c.clip) - kSpeechLevel;
        EXPECT_GE(rel, c.low) << c.clip->name;
        EXPECT_LE(rel, c.high) << c.clip->name;
        float peak = 0;
        for (size_t i = 0; i < c.clip->frames(); ++i) peak = std::max(peak, std::fabs(c.clip->sample(i)));
        EXPECT_LT(peak, 0.9f) << c.clip->name;
        // Spoken clips start and end at silence: espeak's cut falls anywhere.
        if (c.kind == SoundKind::Speech) {
            EXPECT_LT(std::fabs(c.clip->sample(0)), 1e-3f) << c.clip->name;
            EXPECT_LT(std::fabs(c.clip->sample(c.clip->frames() - 1)), 1e-3f) << c.clip->name;
        }
    }
    EXPECT_EQ(synthClipKind("music"), SoundKind::Music);
    EXPECT_EQ(synthClipKind("no"), SoundKind::Effect);
}

TEST(SpeechDeathTest, MissingDataGivesSilentWordsAndOneWarning) {
    // The threadsafe style runs the test program afresh for the child, so speech already started
    // by earlier tests doesn't carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: speech starts once per process
    // The child's exit code carries the result of the checks, as a failed expectation inside it
    // would not reach the parent. The pattern is anchored at both ends and allows a single
    // newline, so stderr must hold exactly one warning although several clips are asked for;
    // "banana" comes after the checks to give a second warning its chance.
    EXPECT_EXIT(
        {
            // An empty folder: espeak-ng falls back to its installed data for a missing one.
            std::string empty = ::testing::TempDir() + "pw-no-espeak-data";
            mkdir(empty.c_str(), 0700);
            auto p = makeSpeechClipProvider(girlVoiceLines(), empty);
            ClipRef w = p->word(3, "apple");
            ClipRef l = p->letter('q');
            ClipRef h = p->named("hello");
            // Her line's stand-in counts as speech to the mix, as the spoken line would.
            bool ok = w && rms(*w) == 0.0f && w->length() > 0.2f && w->length() < 2.0f && l && l->length() > 0.1f &&
                      h && rms(*h) > 0.02f && h->kind == SoundKind::Speech && !speechProblem().empty();
            p->word(4, "banana");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^speech unavailable [^\n]*install espeak-ng-data\n$");
}

}  // namespace
}  // namespace pw
