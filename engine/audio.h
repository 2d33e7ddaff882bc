#pragma once
// The audio model: clips of PCM samples and sources that play them; a master volume.
// Positions advance in real time (the frame's unscaled duration). The platform mixes.
#include <memory>
#include <string>
#include <vector>

#include "scene_object.h"

namespace pw {

class Runtime;

struct AudioClip {
    std::string name;
    int rate = 22050;
    std::vector<float> samples;  // mono, -1..1
    float length() const { return rate > 0 ? float(samples.size()) / float(rate) : 0.0f; }
};
using ClipRef = std::shared_ptr<const AudioClip>;
ClipRef makeSilentClip(const std::string& name, float seconds, int rate = 22050);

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
