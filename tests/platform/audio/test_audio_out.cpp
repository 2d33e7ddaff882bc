// The mixer: voices sum and clamp, follow the engine's positions, and the output opens
// (or falls back) without a sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "engine/runtime.h"
#include "platform/audio/audio_out.h"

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

ClipRef kindClip(float value, float seconds, SoundKind kind, int rate = 22050) {
    auto c = std::make_shared<AudioClip>("c", rate, AudioClip::Samples(size_t(seconds * float(rate)), AudioClip::fromFloat(value)));
    c->kind = kind;
    return c;
}
double maxStep(const std::vector<float>& v) {
    double m = 0;
    for (size_t i = 1; i < v.size(); ++i) m = std::max(m, double(std::fabs(v[i] - v[i - 1])));
    return m;
}

TEST(Mixer, SpeechDucksEverythingElse) {
    int src = 0, talk = 0;
    Mixer m;
    m.setOutputRate(22050);
    auto music = kindClip(0.4f, 4.0f, SoundKind::Music);
    auto word = kindClip(0.0f, 0.5f, SoundKind::Speech);  // silent: only the ducking shows
    m.submit({voice(music, 0.0, 1.0f, &src, true, true)});
    std::vector<float> out = render(m, 2205);
    EXPECT_NEAR(out.back(), 0.4f, kStep) << "no speech, no ducking";
    m.submit({voice(music, 0.1, 1.0f, &src, true, true), voice(word, 0.0, 1.0f, &talk, true)});
    const std::vector<float> during = render(m, 2205);
    const float ducked = 0.4f * std::pow(10.0f, Mixer::kDuckDb / 20.0f);
    EXPECT_LE(Mixer::kDuckDb, -12.0f);
    EXPECT_NEAR(during.back(), ducked, 1e-3) << "ducked within 0.1 s";
    EXPECT_LT(maxStep(during), 0.4 / 50) << "a fade, not a step";
    // The word ends: the music holds a little, then comes back without a step.
    m.submit({voice(music, 0.2, 1.0f, &src, true, true)});
    std::vector<float> after = render(m, 22050);
    EXPECT_NEAR(after[100], ducked, 1e-3) << "held through a short gap";
    EXPECT_NEAR(after.back(), 0.4f, 1e-3);
    EXPECT_LT(maxStep(after), 0.4 / 50);
    EXPECT_EQ(m.lastRest().size() >= 1u, true);
}

TEST(Mixer, StartsAndCutsMidWaveFade) {
    // A loud square wave, the worst case: every cut lands on a full-scale sample.
    AudioClip::Samples sq;
    for (int i = 0; i < 22050; ++i) sq.push_back(AudioClip::fromFloat((i / 50) % 2 ? 0.8f : -0.8f));
    auto square = std::make_shared<AudioClip>("square", 22050, std::move(sq));
    struct Case {
        const char* what;
        double startAt;  // where the engine says the voice is when first seen
        bool cut;        // the engine stops it after the first block
    };
    const Case cases[] = {{"joined mid-wave", 0.2, false}, {"cut mid-wave", 0.0, true}, {"both", 0.5, true}};
    for (const auto& c : cases) {
        int src = 0;
        Mixer m;
        m.setOutputRate(22050);
        m.submit({voice(square, c.startAt, 1.0f, &src, true)});
        std::vector<float> out = render(m, 1000);
        if (c.cut) {
            m.submit({});
            const auto tail = render(m, 1000);
            EXPECT_EQ(tail.back(), 0.0f) << c.what;
            out.insert(out.end(), tail.begin(), tail.end());
        }
        // The wave's own edges (1.6 every 50 samples) excepted, no step of more than a fade's.
        const size_t first = size_t(std::lround(c.startAt * 22050));
        double worst = 0;
        for (size_t i = 1; i < out.size(); ++i)
            if ((first + i) % 50 != 0) worst = std::max(worst, double(std::fabs(out[i] - out[i - 1])));
        EXPECT_LT(worst, 0.8 * 1.1 / (Mixer::kFadeSeconds * 22050)) << c.what;
        EXPECT_EQ(m.voiceCount(), c.cut ? 0u : 1u) << c.what;
    }
}

TEST(Mixer, TheLimiterKeepsPeaksUnderFullScale) {
    int src = 0;
    Mixer m;
    m.setOutputRate(22050);
    std::vector<Mixer::Voice> loud;
    for (int k = 0; k < 5; ++k) loud.push_back(voice(constantClip(k % 2 ? 0.9f : 0.7f, 1.0f), 0.0, 1.0f, &src));
    m.submit(loud);
    for (float v : render(m, 4096)) ASSERT_LE(std::fabs(v), Mixer::kCeiling + 1e-6f);
    // Quiet again: the gain comes back up smoothly, not in one step.
    Mixer q;
    q.setOutputRate(22050);
    q.submit({voice(constantClip(1.0f, 0.05f), 0.0, 1.0f, &src), voice(constantClip(0.5f, 2.0f), 0.0, 1.0f, &src, true)});
    std::vector<float> out = render(q, 22050);
    EXPECT_LT(maxStep({out.begin() + 1200, out.end()}), 0.01);
    EXPECT_NEAR(out.back(), 0.5f, 1e-3);
}

TEST(Mixer, ResamplingLeavesNoImages) {
    // A tone at 22050 Hz played at 44100 Hz: its image mirrors about 11025 Hz.
    struct Case {
        double hz;
        double atLeastDbDown;
    };
    const Case cases[] = {{1000, 60}, {3000, 60}, {5000, 55}};
    for (const auto& c : cases) {
        AudioClip::Samples s;
        for (int i = 0; i < 22050; ++i) s.push_back(AudioClip::fromFloat(0.5f * float(std::sin(6.283185307 * c.hz * i / 22050))));
        const auto out = Mixer::convert(AudioClip("tone", 22050, std::move(s)), 44100);
        ASSERT_NEAR(double(out.size()), 44100.0, 1.0);
        auto level = [&](double f) {
            double re = 0, im = 0;
            for (size_t i = 4000; i < 40000; ++i) {
                re += out[i] * std::cos(6.283185307 * f * double(i) / 44100);
                im += out[i] * std::sin(6.283185307 * f * double(i) / 44100);
            }
            return std::sqrt(re * re + im * im);
        };
        EXPECT_GT(20 * std::log10(level(c.hz) / level(22050 - c.hz)), c.atLeastDbDown) << c.hz;
        EXPECT_NEAR(level(c.hz) / 36000 * 2, 0.5, 0.005) << c.hz << " Hz keeps its level";
    }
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
