#pragma once
// Sound output: the engine's sources mixed in the SDL audio callback.
//
// The main thread hands a snapshot of what plays (clip, position, volume) to the mixer
// once a frame; the callback plays on from those positions with cursors of its own, so
// the sound stays continuous between frames. A voice is moved to the engine's position
// only when the two drift apart (a restart, a seek, a long stall).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace pw {

class Mixer {
public:
    struct Voice {
        ClipRef clip;
        double position = 0.0;  // seconds into the clip
        float volume = 0.0f;    // 0..1, already including the master volume
        bool loop = false;
        const void* source = nullptr;  // with `main`, says which engine voice this is
        bool main = false;
    };
    // Engine and mixer may differ by this much before the mixer jumps to the engine.
    static constexpr double kDriftTolerance = 0.15;
    // A voice first seen this close to its start plays from sample 0.
    static constexpr double kStartGrace = 0.05;
    // A voice's gain never moves faster than from 0 to 1 in this time: starts, cuts, jumps,
    // volume changes and the mute all fade instead of stepping.
    static constexpr double kFadeSeconds = 0.005;
    // While speech sounds everything else is this much quieter, reached with a short fade
    // and let go slowly after the speech, so that gaps between words do not pump.
    static constexpr float kDuckDb = -15.0f;
    static constexpr double kDuckAttackSeconds = 0.008, kDuckHoldSeconds = 0.15, kDuckReleaseSeconds = 0.12;
    // The master output is limited to this peak (about -1 dBFS) instead of being clipped.
    static constexpr float kCeiling = 0.89f;
    static constexpr double kLimiterReleaseSeconds = 0.08;

    void setOutputRate(int rate);
    void setMuted(bool m);

    // Main thread: what plays now. Voices matched to ones already playing keep their cursor;
    // the ones that went fade out.
    void submit(const std::vector<Voice>& now);
    // Snapshot of the engine's audible sources: the main clip while playing plus the
    // one-shots, each at the loudness the engine gives it (capped at 1, times the master).
    static std::vector<Voice> snapshot(const AudioSystem& sys);

    // Audio thread: `frames` frames of `channels` interleaved floats, under kCeiling.
    void render(float* out, int frames, int channels);

    size_t voiceCount() const;  // playing, not counting the ones fading out
    // The last rendered block before the master stage, mono, in the first `frames` samples:
    // the speech, and the rest after ducking. For measuring the mix.
    const std::vector<float>& lastSpeech() const { return speechBus_; }
    const std::vector<float>& lastRest() const { return restBus_; }

    // A clip's samples as floats at `rate`, through SDL's resampler when the rates differ.
    static std::vector<float> convert(const AudioClip& clip, int rate);

private:
    using Pcm = std::shared_ptr<const std::vector<float>>;
    struct Playing {
        Voice v;
        Pcm pcm;               // the clip at the output rate
        double cursor = 0.0;   // in output samples
        double lastEngine = 0.0;
        float gain = 0.0f;     // moves towards v.volume (0 while stopping) by the fade's slope
        bool stopping = false; // gone from the engine: fades out, then finishes
        bool finished = false;
    };
    struct Converted {
        std::weak_ptr<const AudioClip> clip;
        Pcm pcm;
        uint64_t used = 0;
    };
    Pcm converted(const ClipRef& clip);  // main thread only

    mutable std::mutex mutex_;
    std::vector<Playing> playing_;
    int rate_ = 44100;
    bool muted_ = false;
    float muteGain_ = 1.0f;
    float duck_ = 1.0f;
    double duckHold_ = 0.0;  // samples of hold left
    float limitEnv_ = 0.0f;
    // Sized for the usual blocks up front: the callback allocates only for a bigger one.
    std::vector<float> speechBus_ = std::vector<float>(4096), restBus_ = std::vector<float>(4096);
    // Only submit and setOutputRate touch these, on the main thread.
    std::map<const AudioClip*, Converted> cache_;
    size_t cachedSamples_ = 0;
    uint64_t submits_ = 0;
};

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device, else the "dummy" driver, else runs silent. Returns false
    // only when running silent; `message` then (or for the dummy driver) says so in a line.
    bool open(std::string& message);
    void update(const AudioSystem& sys);  // main thread, once a frame
    void close();
    void setMuted(bool m);
    // True when nothing reaches a speaker: no device, or the dummy driver.
    bool silent() const { return device_ == 0 || dummy_; }
    int rate() const { return rate_; }
    Mixer& mixer() { return mixer_; }

private:
    static void callback(void* self, unsigned char* stream, int len);
    bool openDevice();

    Mixer mixer_;
    unsigned device_ = 0;
    bool dummy_ = false;
    bool subsystem_ = false;
    int rate_ = 0;
    int channels_ = 0;
};

}  // namespace pw
