/*
 * Checks how clips make their samples and how an audio source moves through play, one-shots,
 * pause, stop and volume. The playback tests build a Speaker, give its source a silent clip, and
 * step the runtime in fixed 1/50 second frames, so playing time is driven by frame calls and not
 * by a wall clock. What would be heard is read back from the source's own state and from the
 * runtime's mix list. Silent clips are enough because just times, counts and volumes are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/audio.h"
#include "engine/runtime.h"
#include "tests/platform_limits.h"

using namespace pw;

namespace {

// Each step is 0.02 s, so the durations used below are whole numbers of frames.
constexpr double kDt = 1.0 / 50.0;

// Members are built in order: the object needs the runtime and the source needs the object, so the
// declarations must not be reordered.
struct Speaker {
    Runtime rt;
    SceneObject& obj = rt.create("speaker");
    AudioSource& src = obj.addPart<AudioSource>();
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame count. 0.98 s is 49 frames, and a
        // quotient that lands just under 49 must not be cut to 48.
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) rt.frame(kDt);
    }
};

}  // namespace

TEST(AudioClip, LateSamplesKeepTheDeclaredLength) {
    if (!test::kThreads) GTEST_SKIP() << test::kNoThreads;
    struct Case {
        const char* what;
        size_t frames, given;
    };
    // The declared frame count wins over what the maker returns: 1000 given of 2205 leaves 1205
    // zeros at the end, and 5000 given loses its last 2795.
    const Case cases[] = {{"as declared", 2205, 2205}, {"short: padded with silence", 2205, 1000},
                          {"long: cut", 2205, 5000}, {"nothing: silence", 2205, 0}, {"empty clip", 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        AudioClip clip("late", 22050, c.frames, [&] {
            ++calls;
            return AudioClip::Samples(c.given, 1000);
        });
        const float before = clip.length();
        EXPECT_FLOAT_EQ(before, float(c.frames) / 22050.0f);
        EXPECT_FALSE(clip.samplesMade());
        EXPECT_EQ(calls, 0) << "the length alone does not make them";
        // Two threads asking at once get the one set of samples.
        const AudioClip::Samples* seen[2] = {};
        // Both threads may be first to ask, so the making has to be guarded inside the clip. The
        // join comes before seen and calls are read, as the other thread may have written them.
        std::thread other([&] { seen[1] = &clip.samples(); });
        seen[0] = &clip.samples();
        other.join();
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(clip.samplesMade());
        ASSERT_EQ(clip.samples().size(), c.frames);
        EXPECT_EQ(clip.length(), before);
        // Samples up to this index come from the maker and the rest are padding. The guards below
        // skip the checks where either part is empty, so neither reads outside the samples.
        const size_t loud = std::min(c.frames, c.given);
        if (loud > 0) {
            EXPECT_EQ(clip.samples()[loud - 1], 1000);
        }
        if (loud < c.frames) {
            EXPECT_EQ(clip.samples()[loud], 0);
        }
    }
    // Silence is made only when something reads it.
    ClipRef silent = makeSilentClip("quiet", 2.0f, 8000);
    EXPECT_FLOAT_EQ(silent->length(), 2.0f);
    EXPECT_FALSE(silent->samplesMade());
    // 2 seconds at 8000 samples a second gives 16000 zeros.
    EXPECT_EQ(silent->samples(), AudioClip::Samples(16000, 0));
}

TEST(AudioClip, FloatsBecomeRoundedClampedSamples) {
    // The scale is 32768 with rounding, so 1/65536 becomes 0.5 and rounds to 1, while 1.0 would be
    // 32768 and is held at 32767. NaN and infinity give 0; infinity is not clamped to full
    // loudness.
    const std::pair<float, int> cases[] = {{0.0f, 0},         {0.5f, 16384},   {-0.5f, -16384}, {1.0f, 32767},
                                           {-1.0f, -32768},   {3.0f, 32767},   {-3.0f, -32768}, {1.0f / 65536.0f, 1},
                                           {std::nanf(""), 0}, {INFINITY, 0}};
    for (auto [v, want] : cases) EXPECT_EQ(AudioClip::fromFloat(v), want) << v;
}

TEST(Audio, PlayRunsInRealTimeAndRestartsFromTheStart) {
    Speaker s;
    s.src.clip = makeSilentClip("word", 1.0f);
    s.rt.setTimeScale(0.0f);  // a paused game still hears its sounds through
    s.src.play();
    s.run(0.5);
    EXPECT_TRUE(s.src.isPlaying());
    EXPECT_NEAR(s.src.time(), 0.5, 1e-6);
    s.src.play();
    EXPECT_EQ(s.src.time(), 0.0f);
    // 49 frames reach 0.98 s, just inside the one second clip; the two frames after that pass its
    // end.
    s.run(0.98);
    EXPECT_TRUE(s.src.isPlaying());
    s.run(0.04);
    EXPECT_FALSE(s.src.isPlaying());  // a clip that is not looped ends by itself

    s.src.loop = true;
    s.src.play();
    // Two and a half passes of a one second clip leave the position at 0.5, so the time wraps
    // instead of growing.
    s.run(2.5);
    EXPECT_TRUE(s.src.isPlaying());
    EXPECT_NEAR(s.src.time(), 0.5, 1e-4);
    s.src.stop();
    EXPECT_FALSE(s.src.isPlaying());

    // Without a clip nothing plays.
    s.src.clip = nullptr;
    s.src.play();
    EXPECT_FALSE(s.src.isPlaying());
}

TEST(Audio, OneShotsPlayOverTheClipUntilTheyEnd) {
    Speaker s;
    s.src.clip = makeSilentClip("music", 1.0f);
    s.src.play();
    s.src.playOnce(makeSilentClip("letter", 0.3f));
    s.src.playOnce(makeSilentClip("letter", 0.3f));  // two at once overlap
    s.src.playOnce(nullptr);
    // The null clip adds no entry, so two remain of three calls.
    EXPECT_EQ(s.src.oneShots().size(), 2u);
    s.run(0.4);
    EXPECT_TRUE(s.src.oneShots().empty());
    EXPECT_TRUE(s.src.mainPlaying());

    // A one-shot alone keeps the source playing; stop ends everything.
    s.src.stop();
    s.src.playOnce(makeSilentClip("yes", 0.5f));
    EXPECT_TRUE(s.src.isPlaying());
    s.src.play();
    EXPECT_EQ(s.src.oneShots().size(), 1u);  // play replaces the clip, not the one-shots
    s.src.stop();
    EXPECT_FALSE(s.src.isPlaying());
    EXPECT_TRUE(s.src.oneShots().empty());
}

TEST(Audio, PausedSourceKeepsItsPlace) {
    struct Case {
        const char* what;
        void (*pause)(Speaker&);
        void (*resume)(Speaker&);
    };
    const Case cases[] = {
        {"object hidden", [](Speaker& s) { s.obj.hide(); }, [](Speaker& s) { s.obj.show(); }},
        {"source disabled", [](Speaker& s) { s.src.enabled = false; }, [](Speaker& s) { s.src.enabled = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Speaker s;
        s.src.clip = makeSilentClip("steps", 1.0f);
        s.src.play();
        s.run(0.2);
        c.pause(s);
        s.run(2.0);
        // 2 seconds pass while paused, yet the position stays at 0.2 and nothing is offered for
        // mixing; after resuming it goes on from there to 0.4 without a new play call.
        EXPECT_NEAR(s.src.time(), 0.2, 1e-6);
        EXPECT_TRUE(s.rt.audio().mixList().empty());
        c.resume(s);
        s.run(0.2);
        EXPECT_NEAR(s.src.time(), 0.4, 1e-6);
        EXPECT_EQ(s.rt.audio().mixList().size(), 1u);
    }
}

TEST(Audio, VolumesAboveOneActAsFullAndMasterScalesAll) {
    struct Case {
        float volume, master, oneShotScale;
        float main, oneShot;
    };
    // Volume and master are each limited to 0..1 before they are multiplied: 10 with master 0.5
    // gives 0.5, where clamping the product would give 1. The one-shot's own scale then multiplies
    // that result, as in 1 x 1 x 0.5.
    const Case cases[] = {
        {5.0f, 1.0f, 1.0f, 1.0f, 1.0f},  {10.0f, 0.5f, 1.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f, 0.25f, 0.25f},
        {0.5f, 0.0f, 1.0f, 0.0f, 0.0f},  {1.0f, 2.0f, 0.5f, 1.0f, 0.5f},  {1.0f, -1.0f, 1.0f, 0.0f, 0.0f},
        {-3.0f, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.master << " " << c.oneShotScale);
        Speaker s;
        s.src.volume = c.volume;
        s.rt.audio().masterVolume = c.master;
        s.src.clip = makeSilentClip("clip", 1.0f);
        s.src.play();
        s.src.playOnce(makeSilentClip("once", 1.0f), c.oneShotScale);
        EXPECT_FLOAT_EQ(s.src.effectiveVolume(), c.main);
        const auto mix = s.rt.audio().mixList();
        // The clip comes first in the list and the one-shot after it; the indexes below rely on
        // that order.
        ASSERT_EQ(mix.size(), 2u);
        EXPECT_FLOAT_EQ(mix[0].volume, c.main);
        EXPECT_FLOAT_EQ(mix[1].volume, c.oneShot);
    }
}
