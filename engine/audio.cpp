/*
 * Tracks what is sounding and how far along it is, and gives the mixer copies of that. Sources
 * join the system's list on attach and leave it on detach. AudioSystem::advance moves each audible
 * source on, which wraps or ends its main clip and drops finished one-shots. mixList applies the
 * same audible test and copies out clip, position and volume. Clip samples are made on first use,
 * under a lock.
 */
#include "audio.h"

#include <algorithm>
#include <cmath>

#include "runtime.h"

namespace pw {

namespace {
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// A null clip or one without frames never starts, which also keeps a zero length out of the fmod
// in AudioSource::advance.
bool hasSound(const ClipRef& c) { return c && c->length() > 0.0f; }
}  // namespace

AudioClip::AudioClip(std::string clipName, int clipRate, Samples samples)
    : name(std::move(clipName)), rate(clipRate), frames_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string clipName, int clipRate, size_t frames, Maker make)
    : name(std::move(clipName)), rate(clipRate), frames_(frames), make_(std::move(make)), made_(false) {}

const AudioClip::Samples& AudioClip::samples() const {
    // The acquire load pairs with the release store below, so a thread that sees true also sees
    // the finished samples_. Threads that arrive meanwhile wait on the mutex, and the second check
    // stops them from making the samples again.
    if (!made_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(making_);
        if (!made_.load(std::memory_order_relaxed)) {
            Samples s = make_ ? make_() : Samples();
            s.resize(frames_, 0);
            samples_ = std::move(s);
            make_ = nullptr;  // lets go of what it read from
            made_.store(true, std::memory_order_release);
        }
    }
    return samples_;
}

int16_t AudioClip::fromFloat(float v) {
    if (!std::isfinite(v)) return 0;
    // 1.0 scales to 32768 and is clamped to 32767, while -1.0 reaches -32768 exactly.
    return int16_t(std::clamp(std::lround(double(v) * double(kFullScale)), -32768L, 32767L));
}

ClipRef makeSilentClip(const std::string& name, float seconds, int rate, SoundKind kind) {
    const int r = rate > 0 ? rate : 22050;
    const float n = std::isfinite(seconds) ? std::max(0.0f, seconds) * float(r) : 0.0f;
    // With an empty Maker, samples() starts from nothing and pads with zeros: 0.5 s at 22050 Hz is
    // 11025 frames.
    auto c = std::make_shared<AudioClip>(name, r, size_t(n), AudioClip::Maker());
    c->kind = kind;
    return c;
}

// ---------------------------------------------------------------- sources

void AudioSource::play() {
    if (!hasSound(clip)) return;
    playing_ = true;
    position_ = 0.0;
}

void AudioSource::playOnce(const ClipRef& c, float volumeScale) {
    if (!hasSound(c)) return;
    oneShots_.push_back({c, volumeScale, 0.0});
}

void AudioSource::stop() {
    playing_ = false;
    position_ = 0.0;
    oneShots_.clear();
}

bool AudioSource::isPlaying() const { return mainPlaying() || !oneShots_.empty(); }

float AudioSource::effectiveVolume() const { return unit(volume) * runtime().audio().master(); }

float AudioSource::effectiveVolume(const Voice& oneShot) const {
    // Only the product is capped: a volume of 2 with a one-shot scale of 0.25 gives 0.5 before the
    // master volume.
    return unit(volume * oneShot.volume) * runtime().audio().master();
}

bool AudioSource::audible() const { return alive() && enabled && object().alive() && object().activeInHierarchy(); }

void AudioSource::advance(double seconds) {
    // The negated test also turns away NaN, which would otherwise stick in position_.
    if (!(seconds > 0.0)) return;
    if (playing_) {
        if (!hasSound(clip)) {
            playing_ = false;
            position_ = 0.0;
        } else {
            const double len = clip->length();
            position_ += seconds;
            if (position_ >= len) {
                if (loop) {
                    // Keeps the overshoot: at 1.9 s of a 2 s clip, a step of 0.3 gives 2.2 and
                    // wraps to 0.2.
                    position_ = std::fmod(position_, len);
                } else {
                    playing_ = false;
                    position_ = 0.0;
                }
            }
        }
    }
    for (auto& v : oneShots_) v.position += seconds;
    std::erase_if(oneShots_, [](const Voice& v) { return v.position >= double(v.clip->length()); });
}

void AudioSource::attached() { runtime().audio().add(this); }

void AudioSource::detached() { runtime().audio().remove(this); }

// ---------------------------------------------------------------- the system

float AudioSystem::master() const { return unit(masterVolume); }

void AudioSystem::advance(float realDt) {
    if (!(realDt > 0.0f)) return;
    for (AudioSource* s : sources_)
        if (s->audible()) s->advance(double(realDt));
}

void AudioSystem::remove(AudioSource* s) { std::erase(sources_, s); }

std::vector<MixVoice> AudioSystem::mixList() const {
    std::vector<MixVoice> out;
    for (const AudioSource* s : sources_) {
        if (!s->audible()) continue;
        if (s->mainPlaying()) out.push_back({s->clip, s->mainPosition(), s->effectiveVolume(), s->loop});
        for (const auto& v : s->oneShots()) out.push_back({v.clip, v.position, s->effectiveVolume(v), false});
    }
    return out;
}

}  // namespace pw
