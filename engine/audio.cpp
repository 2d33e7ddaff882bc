// (placeholder until the audio model lands)
#include "audio.h"

namespace pw {
ClipRef makeSilentClip(const std::string& name, float seconds, int rate) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->rate = rate;
    c->samples.assign(size_t(seconds * float(rate)), 0.0f);
    return c;
}
void AudioSource::play() { playing_ = true; position_ = 0; }
void AudioSource::playOnce(const ClipRef&, float) {}
void AudioSource::stop() { playing_ = false; }
bool AudioSource::isPlaying() const { return playing_; }
void AudioSource::advance(double) {}
void AudioSource::attached() {}
void AudioSource::detached() {}
void AudioSystem::advance(float) {}
void AudioSystem::remove(AudioSource*) {}
}  // namespace pw
