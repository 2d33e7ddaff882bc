// The mixer: voices sum and clamp, follow the engine's positions, and the output opens
// (or falls back) without a sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "engine/runtime.h"
#include "platform/audio_out.h"

namespace pw {
namespace {

// Samples are 16-bit: two voices rounded to it are off by up to one step.
constexpr double kStep = 1.0 / 32768.0;

ClipRef constantClip(float value, float seconds, int rate = 22050) {
    return std::make_shared<AudioClip>(
        "constant", rate, AudioClip::Samples(size_t(seconds * float(rate)), AudioClip::fromFloat(value)));
}
// Each sample holds its own time in seconds, so the output tells where the mixer reads
// (below 1 s: the mix is clamped).
ClipRef clockClip(float seconds, int rate = 22050) {
    AudioClip::Samples s;
    for (size_t i = 0; i < size_t(seconds * float(rate)); ++i) s.push_back(AudioClip::fromFloat(float(i) / float(rate)));
    return std::make_shared<AudioClip>("clock", rate, std::move(s));
}

std::vector<float> render(Mixer& m, int frames, int channels = 1) {
    std::vector<float> out(size_t(frames) * size_t(channels), 99.0f);
    m.render(out.data(), frames, channels);
    return out;
}

Mixer::Voice voice(ClipRef c, double pos, float vol = 1.0f, const void* src = nullptr, bool main = false,
                   bool loop = false) {
    return Mixer::Voice{std::move(c), pos, vol, loop, src, main};
}

TEST(Mixer, VoicesSumAndClamp) {
    struct Case {
        float a, b, volume, expected;
    };
    // Past the ceiling the limiter holds the sum at it, never at full scale.
    const Case cases[] = {{0.3f, 0.4f, 1.0f, 0.7f}, {0.7f, 0.6f, 1.0f, Mixer::kCeiling}, {-0.8f, -0.9f, 1.0f, -Mixer::kCeiling},
                          {0.8f, 0.8f, 0.5f, 0.8f}, {0.5f, 0.5f, 0.0f, 0.0f}};
    int dummy = 0;
    for (const auto& c : cases) {
        Mixer m;
        m.setOutputRate(22050);
        m.submit({voice(constantClip(c.a, 1), 0.0, c.volume, &dummy), voice(constantClip(c.b, 1), 0.0, c.volume, &dummy)});
        auto out = render(m, 256, 2);
        for (float v : out) ASSERT_NEAR(v, c.expected, kStep) << c.a << " + " << c.b;
    }
}

TEST(Mixer, FollowsTheEngineOnlyWhenItJumps) {
    int src = 0;
    const int rate = 22050;
    auto clip = clockClip(1.0f);
    struct Case {
        const char* what;
        double next;      // the engine's position at the second frame
        double expected;  // where the mixer reads then
    };
    const double played = 0.5 + 1024.0 / rate;  // the mixer's own cursor after two blocks
    const Case cases[] = {
        {"small lag is ignored", 0.5 + 0.01, played},
        {"small lead is ignored", played + 0.1, played},
        {"a restart starts again", 0.0, 0.0},
        {"a restart a frame ago plays from the top", 0.016, 0.0},
        {"a seek forward jumps", 0.8, 0.8},  // under the limiter's ceiling
        {"a seek back jumps", 0.2, 0.2},
    };
    Mixer fresh;
    fresh.setOutputRate(rate);
    fresh.submit({voice(clip, 0.3, 1.0f, &src, true), voice(clip, 0.016, 1.0f, &src)});
    // Read after the fades: a voice joined mid-wave fades in, one that jumps crossfades.
    const int late = int(2 * Mixer::kFadeSeconds * rate);
    EXPECT_NEAR(render(fresh, late + 1)[size_t(late)], 0.3 + 2.0 * double(late) / rate, 1e-4)
        << "a new voice starts where the engine is, or at its top";
    for (const auto& c : cases) {
        Mixer m;
        m.setOutputRate(rate);
        m.submit({voice(clip, 0.5, 1.0f, &src, true)});
        EXPECT_NEAR(render(m, 512)[size_t(late)], 0.5 + double(late) / rate, 1e-4) << c.what;
        render(m, 512);
        m.submit({voice(clip, c.next, 1.0f, &src, true)});
        EXPECT_NEAR(render(m, 512)[size_t(late)], c.expected + double(late) / rate, 1e-3) << c.what;
    }
}

TEST(Mixer, LoopsWrapAndEndedClipsFallSilent) {
    int src = 0;
    Mixer m;
    m.setOutputRate(22050);
    auto loop = constantClip(0.5f, 0.01f);  // 220 samples
    auto once = constantClip(0.25f, 0.01f);
    m.submit({voice(loop, 0.0, 1.0f, &src, true, true), voice(once, 0.0, 1.0f, &src)});
    auto out = render(m, 1000);
    EXPECT_NEAR(out[100], 0.75f, 1e-5);
    EXPECT_NEAR(out[900], 0.5f, 1e-5) << "the loop goes on, the one-shot is over";
    EXPECT_EQ(m.voiceCount(), 1u);

    // The engine reports the one-shot a little late: the mixer does not play it again.
    m.submit({voice(loop, 0.0, 1.0f, &src, true, true), voice(once, 0.009, 1.0f, &src)});
    for (float v : render(m, 256)) ASSERT_NEAR(v, 0.5f, 1e-5);
}

TEST(Mixer, ResamplesToTheDeviceRate) {
    int src = 0;
    Mixer m;
    m.setOutputRate(44100);
    m.submit({voice(clockClip(1.0f), 0.0, 1.0f, &src)});
    auto out = render(m, 4410);
    EXPECT_NEAR(out[4409], 4409.0 / 44100.0, 1e-4) << "a 22050 Hz clip plays at its own speed";
}

TEST(Mixer, MuteSilencesAndUnmuteRestores) {
    int src = 0;
    Mixer m;
    m.setOutputRate(22050);
    m.submit({voice(constantClip(0.5f, 2.0f), 0.0, 1.0f, &src, true, true)});
    m.setMuted(true);
    render(m, 256);  // fades out over one block
    for (float v : render(m, 256)) ASSERT_EQ(v, 0.0f);
    m.setMuted(false);
    render(m, 256);
    EXPECT_NEAR(render(m, 256)[100], 0.5f, 1e-5);
}

TEST(Mixer, SnapshotTakesVolumesFromTheSources) {
    Runtime rt;
    AudioSystem& sys = rt.audio();
    SceneObject& obj = rt.create("speaker");
    auto& a = obj.addPart<AudioSource>();
    a.clip = constantClip(0.4f, 1.0f);
    auto shot = constantClip(0.2f, 1.0f);

    struct Case {
        float volume, shotScale, master;
        bool enabled, active;
        float mainGain, shotGain;  // 0 and 0: not in the snapshot at all
    };
    const Case cases[] = {
        {5.0f, 1.0f, 1.0f, true, true, 1.0f, 1.0f},  // above 1 acts as full
        {0.5f, 5.0f, 1.0f, true, true, 0.5f, 1.0f},
        {1.0f, 0.5f, 0.5f, true, true, 0.5f, 0.25f},
        {1.0f, 1.0f, 0.0f, true, true, 0.0f, 0.0f},
        {1.0f, 1.0f, std::nanf(""), true, true, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, false, true, -1.0f, -1.0f},
        {1.0f, 1.0f, 1.0f, true, false, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        a.stop();
        a.volume = c.volume;
        a.play();
        a.playOnce(shot, c.shotScale);
        sys.masterVolume = c.master;
        a.enabled = c.enabled;
        obj.setActive(c.active);
        auto voices = Mixer::snapshot(sys);
        if (c.mainGain < 0) {
            EXPECT_TRUE(voices.empty()) << "an inaudible source is paused";
            continue;
        }
        ASSERT_EQ(voices.size(), 2u);
        EXPECT_TRUE(voices[0].main);
        EXPECT_FALSE(voices[1].main);
        EXPECT_FLOAT_EQ(voices[0].volume, c.mainGain);
        EXPECT_FLOAT_EQ(voices[1].volume, c.shotGain);

        Mixer m;
        m.setOutputRate(22050);
        m.submit(voices);
        EXPECT_NEAR(render(m, 64)[10], std::min(1.0f, 0.4f * c.mainGain + 0.2f * c.shotGain), kStep);
    }
}

TEST(Mixer, BadVoicesAndBuffersAreIgnored) {
    Mixer m;
    auto empty = std::make_shared<AudioClip>();
    auto noRate = constantClip(0.5f, 0.1f);
    std::const_pointer_cast<AudioClip>(noRate)->rate = 0;
    m.submit({voice(nullptr, 0.0), voice(empty, 0.0), voice(noRate, 0.0), voice(constantClip(0.5f, 1), std::nan(""))});
    EXPECT_EQ(m.voiceCount(), 1u);
    m.render(nullptr, 100, 2);
    std::vector<float> out(4, 7.0f);
    m.render(out.data(), 0, 2);
    EXPECT_EQ(out[0], 7.0f);
}

TEST(Mixer, ClipsThatMakeTheirSamplesLateHaveThemBeforeTheCallback) {
    int src = 0, made = 0;
    auto late = std::make_shared<AudioClip>("late", 22050, 22050, [&made] {
        ++made;
        return AudioClip::Samples(100, AudioClip::fromFloat(0.5f));  // short: the rest is silence
    });
    Mixer m;
    m.setOutputRate(22050);
    m.submit({voice(late, 0.0, 1.0f, &src)});
    EXPECT_TRUE(late->samplesMade()) << "made on the main thread, in submit";
    const auto out = render(m, 200);
    EXPECT_NEAR(out[50], 0.5f, kStep);
    EXPECT_EQ(out[150], 0.0f);
    m.submit({voice(late, 200.0 / 22050, 1.0f, &src)});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(m.voiceCount(), 1u) << "still a second long";
}

TEST(AudioOutput, OpensWithoutASoundCard) {
    // A driver that does not exist fails first; the dummy driver takes over.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioOutput out;
    EXPECT_TRUE(out.silent()) << "not open yet";
    std::string message;
    ASSERT_TRUE(out.open(message));
    EXPECT_EQ(message, "no audio device: playing to the dummy driver");
    EXPECT_TRUE(out.silent());
    EXPECT_GT(out.rate(), 0);

    Runtime rt;
    AudioSystem& sys = rt.audio();
    auto& src = rt.create("speaker").addPart<AudioSource>();
    src.clip = constantClip(0.3f, 1.0f);
    src.play();
    out.update(sys);
    out.setMuted(true);
    out.update(sys);
    out.close();
    out.close();
    out.update(sys);  // closed: nothing to do

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(out.open(message));
    EXPECT_EQ(message, "no audio device: playing to the dummy driver");
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioOutput, TheCallbackPlaysWhatTheSourcesPlay) {
    // The disk driver writes the mixed stream to a file in real time.
    const std::string file = ::testing::TempDir() + "pw-audio-out.raw";
    std::remove(file.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Runtime rt;
    AudioSystem& sys = rt.audio();
    auto& src = rt.create("speaker").addPart<AudioSource>();
    src.clip = constantClip(0.5f, 5.0f);
    src.volume = 0.8f;
    src.play();
    {
        AudioOutput out;
        std::string message;
        ASSERT_TRUE(out.open(message));
        EXPECT_EQ(message, "");
        EXPECT_FALSE(out.silent());
        out.update(sys);
        SDL_Delay(300);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<float> got(4096);
    got.resize(std::fread(got.data(), sizeof(float), got.size(), f));
    std::fclose(f);
    ASSERT_GT(got.size(), 1000u);
    // Silence until the first update, then the clip at its volume on every channel.
    // The device runs at its own rate: the resampler's filter ripples by 0.1 %, and rings
    // for a few samples where the clip steps up from silence.
    int loud = 0, ringing = 0;
    for (float v : got) {
        ringing += !(v == 0.0f || std::fabs(v - 0.4f) < 0.002f);
        loud += v != 0.0f;
    }
    EXPECT_LT(ringing, 24 * 2);
    EXPECT_GT(loud, 500);
}

}  // namespace
}  // namespace pw
