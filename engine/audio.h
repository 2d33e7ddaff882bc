#pragma once
// The audio model: clips of PCM samples and sources that play them; a master volume.
// Positions advance in real time (the frame's unscaled duration). The platform mixes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scene_object.h"

namespace pw {

class Runtime;

// What a clip is to the mix: speech stays on top, the rest is ducked under it.
enum class SoundKind : uint8_t { Effect, Music, Speech };

// Mono 16-bit samples at `rate` Hz. A clip either holds its samples from the start, or knows
// its length and makes them when they are first asked for: the game reads every clip's
// length as the scene loads, but plays few of them in a run.
class AudioClip {
public:
    using Samples = std::vector<int16_t>;
    using Maker = std::function<Samples()>;
    static constexpr float kFullScale = 32768.0f;

    AudioClip() = default;
    AudioClip(std::string clipName, int clipRate, Samples samples);
    // `frames` samples from `make` on first use; what it gives is cut or padded with silence
    // to that many, so the length never changes when the samples appear.
    AudioClip(std::string clipName, int clipRate, size_t frames, Maker make);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;
    int rate = 22050;
    SoundKind kind = SoundKind::Effect;  // set by whoever makes the clip

    size_t frames() const { return frames_; }
    float length() const { return rate > 0 ? float(frames_) / float(rate) : 0.0f; }
    // Made on the first call, from any thread; later calls only read.
    const Samples& samples() const;
    bool samplesMade() const { return made_.load(std::memory_order_acquire); }
    float sample(size_t i) const { return float(samples()[i]) / kFullScale; }

    // -1..1 to a sample, rounded and clamped.
    static int16_t fromFloat(float v);

private:
    size_t frames_ = 0;
    mutable Maker make_;
    mutable Samples samples_;
    mutable std::mutex making_;
    mutable std::atomic<bool> made_{true};
};
using ClipRef = std::shared_ptr<const AudioClip>;
// Silence costs nothing until something plays it.
ClipRef makeSilentClip(const std::string& name, float seconds, int rate = 22050,
                       SoundKind kind = SoundKind::Effect);

class AudioSource : public Part {
public:
    ClipRef clip;
    float volume = 1.0f;  // values above 1 act as full volume
    bool loop = false;

    void play();  // from the start of the clip, replacing what the source played
    void playOnce(const ClipRef& c, float volumeScale = 1.0f);  // over what it plays
    void stop();  // the clip and every one-shot
    bool isPlaying() const;
    float time() const { return float(position_); }  // seconds into the main clip

    // What the mixer reads: the main clip and the one-shots still sounding.
    struct Voice {
        ClipRef clip;
        float volume;
        double position;  // seconds
    };
    const std::vector<Voice>& oneShots() const { return oneShots_; }
    bool mainPlaying() const { return playing_ && clip; }
    double mainPosition() const { return position_; }
    // The main clip's loudness as heard: volume capped at 1, times the master volume.
    float effectiveVolume() const;
    float effectiveVolume(const Voice& oneShot) const;
    // Sounding and advancing: enabled, on an active object. A paused source keeps its place.
    bool audible() const;
    void advance(double seconds);

protected:
    void attached() override;
    void detached() override;

private:
    bool playing_ = false;
    double position_ = 0.0;
    std::vector<Voice> oneShots_;
};

// One sound as the mixer takes it: a copy, so that the mixer never reads a source that
// the game changes or frees while it mixes.
struct MixVoice {
    ClipRef clip;
    double position;  // seconds into the clip
    float volume;     // 0..1, master volume included
    bool loop;
};

class AudioSystem {
public:
    explicit AudioSystem(Runtime& rt) : rt_(rt) {}
    // Every audible source moves on by the frame's real duration.
    void advance(float realDt);
    float masterVolume = 1.0f;  // 0..1; read clamped
    float master() const;
    std::vector<MixVoice> mixList() const;
    void add(AudioSource* s) { sources_.push_back(s); }
    void remove(AudioSource* s);
    const std::vector<AudioSource*>& sources() const { return sources_; }

private:
    Runtime& rt_;
    std::vector<AudioSource*> sources_;
};

}  // namespace pw
