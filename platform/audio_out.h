#pragma once
// Sound output: the engine's sources mixed in the SDL audio callback.
//
// The main thread hands a snapshot of what plays (clip, position, volume) to the mixer
// once a frame; the callback plays on from those positions with cursors of its own, so
// the sound stays continuous between frames. A voice is moved to the engine's position
// only when the two drift apart (a restart, a seek, a long stall).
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

    void setOutputRate(int rate);
    void setMuted(bool m);

    // Main thread: what plays now. Voices matched to ones already playing keep their cursor.
    void submit(const std::vector<Voice>& now);
    // Snapshot of the engine's audible sources: the main clip while playing plus the
    // one-shots, each at the loudness the engine gives it (capped at 1, times the master).
    static std::vector<Voice> snapshot(const AudioSystem& sys);

    // Audio thread: `frames` frames of `channels` interleaved floats, clamped to -1..1.
    void render(float* out, int frames, int channels);

    size_t voiceCount() const;

private:
    struct Playing {
        Voice v;
        double cursor = 0.0;  // in clip samples
        double lastEngine = 0.0;
        float gain = 0.0f;    // ramps to v.volume over one block, no clicks
        bool finished = false;
    };
    mutable std::mutex mutex_;
    std::vector<Playing> playing_;
    int rate_ = 44100;
    bool muted_ = false;
    float muteGain_ = 1.0f;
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
