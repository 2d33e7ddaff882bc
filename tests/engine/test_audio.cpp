#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/runtime.h"

using namespace pw;

namespace {

constexpr double kDt = 1.0 / 50.0;

struct Speaker {
    Runtime rt;
    SceneObject& obj = rt.create("speaker");
    AudioSource& src = obj.addPart<AudioSource>();
    void run(double seconds) {
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) rt.frame(kDt);
    }
};

}  // namespace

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
    s.run(0.98);
    EXPECT_TRUE(s.src.isPlaying());
    s.run(0.04);
    EXPECT_FALSE(s.src.isPlaying());  // a clip that is not looped ends by itself

    s.src.loop = true;
    s.src.play();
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
        ASSERT_EQ(mix.size(), 2u);
        EXPECT_FLOAT_EQ(mix[0].volume, c.main);
        EXPECT_FLOAT_EQ(mix[1].volume, c.oneShot);
    }
}
