#include "platform/audio/audio_out.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pw {

namespace {
float unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0
// Converted clips kept for replay; the least recently used go past this many samples.
constexpr size_t kCacheBudget = size_t(1) << 21;  // 8 MB
}  // namespace

void Mixer::setOutputRate(int rate) {
    std::vector<Playing> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int r = rate > 0 ? rate : 44100;
        if (r == rate_) return;
        rate_ = r;
        old.swap(playing_);  // converted for the old rate
    }
    cache_.clear();
    cachedSamples_ = 0;
}

void Mixer::setMuted(bool m) {
    std::lock_guard<std::mutex> lock(mutex_);
    muted_ = m;
}

size_t Mixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(playing_.begin(), playing_.end(),
                                [](const Playing& p) { return !p.finished && !p.stopping; }));
}

std::vector<Mixer::Voice> Mixer::snapshot(const AudioSystem& sys) {
    std::vector<Voice> out;
    for (const AudioSource* s : sys.sources()) {
        // A source that is off does not move on in the engine either: drop it, and pick it
        // up at the engine's position once it sounds again.
        if (!s || !s->audible()) continue;
        if (s->mainPlaying()) out.push_back(Voice{s->clip, s->mainPosition(), s->effectiveVolume(), s->loop, s, true});
        for (const auto& v : s->oneShots())
            if (v.clip) out.push_back(Voice{v.clip, v.position, s->effectiveVolume(v), false, s, false});
    }
    return out;
}

namespace {
// Through SDL's resampler, with silence after the clip: a flush alone leaves the stream's
// last few hundred samples inside it (SDL 2.26). False when SDL cannot.
bool resample(const int16_t* in, size_t count, int from, int to, std::vector<float>& out) {
    const size_t n = size_t(double(count) * to / from);
    SDL_AudioStream* st = SDL_NewAudioStream(AUDIO_S16SYS, 1, from, AUDIO_F32SYS, 1, to);
    if (!st) return false;
    const std::vector<int16_t> pad(4096, 0);
    bool ok = SDL_AudioStreamPut(st, in, int(count * sizeof(int16_t))) == 0 &&
              SDL_AudioStreamPut(st, pad.data(), int(pad.size() * sizeof(int16_t))) == 0 &&
              SDL_AudioStreamFlush(st) == 0;
    out.assign(n + 2 * pad.size() * size_t(to) / size_t(from) + 64, 0.0f);
    size_t got = 0;
    while (ok && got < out.size()) {
        const int bytes = SDL_AudioStreamGet(st, out.data() + got, int((out.size() - got) * sizeof(float)));
        if (bytes < 0) ok = false;
        if (bytes <= 0) break;
        got += size_t(bytes) / sizeof(float);
    }
    SDL_FreeAudioStream(st);
    out.resize(ok && got >= n ? n : 0);
    return ok && got >= n;
}

// The resampler's filter passes a little under unity (0.13 % at 22050 to 44100): measured
// once per pair of rates on a steady level, and made up, so levels survive conversion.
float dcGain(int from, int to) {
    static std::mutex m;
    static std::map<std::pair<int, int>, float> gains;
    std::lock_guard<std::mutex> lock(m);
    auto [it, fresh] = gains.try_emplace({from, to}, 1.0f);
    if (fresh) {
        const std::vector<int16_t> level(size_t(from) / 10, 16384);
        std::vector<float> out;
        if (resample(level.data(), level.size(), from, to, out) && out.size() > 4) {
            double sum = 0.0;  // over both phases of the filter
            for (size_t i = out.size() / 4; i < out.size() / 2; ++i) sum += out[i];
            const float mid = float(sum / double(out.size() / 2 - out.size() / 4)) * 2.0f;
            if (mid > 0.9f && mid < 1.1f) it->second = 1.0f / mid;
        }
    }
    return it->second;
}
}  // namespace

std::vector<float> Mixer::convert(const AudioClip& clip, int rate) {
    const AudioClip::Samples& in = clip.samples();
    std::vector<float> out;
    if (in.empty() || clip.rate <= 0 || rate <= 0) return out;
    if (clip.rate == rate) {
        out.resize(in.size());
        std::transform(in.begin(), in.end(), out.begin(), [](int16_t v) { return float(v) / AudioClip::kFullScale; });
        return out;
    }
    // SDL's band-limited resampler: linear interpolation leaves images of the clip's top
    // octave above its Nyquist frequency.
    if (resample(in.data(), in.size(), clip.rate, rate, out)) {
        const float g = dcGain(clip.rate, rate);
        for (float& v : out) v *= g;
        return out;
    }
    const size_t n = size_t(double(in.size()) * rate / clip.rate);
    // No stream (out of memory): linear interpolation still plays the clip.
    out.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const double x = double(i) * clip.rate / rate;
        const size_t k = size_t(x);
        const float a = float(in[k]), b = k + 1 < in.size() ? float(in[k + 1]) : 0.0f;
        out[i] = (a + (b - a) * float(x - double(k))) / AudioClip::kFullScale;
    }
    return out;
}

Mixer::Pcm Mixer::converted(const ClipRef& clip) {
    Converted& c = cache_[clip.get()];
    if (!c.pcm || c.clip.lock() != clip) {
        if (c.pcm) cachedSamples_ -= c.pcm->size();
        c.clip = clip;
        c.pcm = std::make_shared<const std::vector<float>>(convert(*clip, rate_));
        cachedSamples_ += c.pcm->size();
    }
    c.used = submits_;
    return c.pcm;
}

void Mixer::submit(const std::vector<Voice>& now) {
    ++submits_;
    // Clips that read their samples on first use do it here, on the main thread, and are
    // converted to the output rate here: the callback only ever reads samples that are there.
    int rate;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rate = rate_;
    }
    std::vector<Pcm> pcms;
    pcms.reserve(now.size());
    for (const Voice& v : now)
        pcms.push_back(v.clip && v.clip->rate > 0 && v.clip->frames() > 0 ? converted(v.clip) : nullptr);
    std::vector<Playing> next;
    next.reserve(now.size());
    std::vector<Playing> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<bool> taken(playing_.size(), false);
        for (size_t k = 0; k < now.size(); ++k) {
            const Voice& v = now[k];
            if (!pcms[k] || pcms[k]->empty()) continue;
            const double n = double(pcms[k]->size());
            const double len = n / rate;
            double pos = std::isfinite(v.position) && v.position > 0.0 ? v.position : 0.0;
            if (v.loop) pos = std::fmod(pos, len);
            int best = -1;
            double bestD = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < playing_.size(); ++i) {
                const Playing& p = playing_[i];
                if (taken[i] || p.stopping || p.v.source != v.source || p.v.main != v.main || p.v.clip != v.clip) continue;
                if (!v.loop && pos < p.lastEngine - 0.02) continue;  // the engine started it again
                double mine = p.cursor / rate;
                if (!p.v.loop) mine = std::min(mine, len);
                double d = std::fabs(mine - pos);
                if (v.loop) d = std::min(d, len - d);
                if (d < bestD) {
                    bestD = d;
                    best = int(i);
                }
            }
            Playing q;
            if (best >= 0 && bestD <= kDriftTolerance) {
                taken[size_t(best)] = true;
                q = playing_[size_t(best)];
                q.v.volume = unit(v.volume);
                q.v.loop = v.loop;
            } else {
                q.v = v;
                q.v.volume = unit(v.volume);
                q.pcm = pcms[k];
                // Started during the last frame or so: from the top, so no onset is lost.
                q.cursor = pos < kStartGrace ? 0.0 : std::floor(pos * rate);
                // From the top it starts as the clip does; mid-wave it fades in.
                q.gain = q.cursor > 0.0 ? 0.0f : q.v.volume;
                q.finished = !v.loop && pos >= len;
            }
            q.lastEngine = pos;
            next.push_back(std::move(q));
        }
        // Stopped, restarted or moved in the engine: what sounded fades out from where it is.
        for (size_t i = 0; i < playing_.size(); ++i) {
            Playing& p = playing_[i];
            if (taken[i] || p.finished || p.gain <= 0.0f) continue;
            p.stopping = true;
            next.push_back(std::move(p));
        }
        old.swap(playing_);
        playing_.swap(next);
    }
    // `old` lets go of its clips here, on the main thread, never in the callback; so do the
    // cached conversions nothing plays.
    old.clear();
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.clip.expired() && it->second.pcm.use_count() == 1) {
            cachedSamples_ -= it->second.pcm->size();
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    while (cachedSamples_ > kCacheBudget) {
        auto oldest = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.pcm.use_count() == 1 && (oldest == cache_.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == cache_.end()) break;
        cachedSamples_ -= oldest->second.pcm->size();
        cache_.erase(oldest);
    }
}

void Mixer::render(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    std::fill(out, out + size_t(frames) * size_t(channels), 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t nf = size_t(frames);
    if (speechBus_.size() < nf) {
        speechBus_.resize(nf);  // once, at the first block of this size
        restBus_.resize(nf);
    }
    std::fill(speechBus_.begin(), speechBus_.begin() + long(nf), 0.0f);
    std::fill(restBus_.begin(), restBus_.begin() + long(nf), 0.0f);
    const float slope = float(1.0 / (kFadeSeconds * rate_));
    const double tail = 0.001 * rate_;  // a one-shot's last millisecond tapers to 0
    bool speaking = false;
    for (Playing& p : playing_) {
        if (p.finished) continue;
        const bool speech = p.v.clip->kind == SoundKind::Speech;
        speaking = speaking || (speech && !p.stopping && p.v.volume > 0.0f);
        float* bus = speech ? speechBus_.data() : restBus_.data();
        const float* s = p.pcm->data();
        const double n = double(p.pcm->size());
        const float target = p.stopping ? 0.0f : p.v.volume;
        float g = p.gain;
        for (size_t f = 0; f < nf; ++f) {
            if (p.cursor >= n) {
                if (!p.v.loop) {
                    p.finished = true;
                    break;
                }
                p.cursor = std::fmod(p.cursor, n);
            }
            g = g < target ? std::min(target, g + slope) : std::max(target, g - slope);
            const float taper = p.v.loop ? 1.0f : float(std::min(1.0, (n - p.cursor) / tail));
            bus[f] += s[size_t(p.cursor)] * g * taper;
            p.cursor += 1.0;
        }
        p.gain = g;
        if (p.stopping && g <= 0.0f) p.finished = true;
    }
    // Ducking follows speech with a short attack, holds through the gaps between words, and
    // lets go gently; one-pole steps, so the rest never jumps in level.
    const float duckLow = std::pow(10.0f, kDuckDb / 20.0f);
    const float attack = 1.0f - std::exp(-1.0f / float(kDuckAttackSeconds * rate_));
    const float release = 1.0f - std::exp(-1.0f / float(kDuckReleaseSeconds * rate_));
    const float limitRelease = std::exp(-1.0f / float(kLimiterReleaseSeconds * rate_));
    if (speaking) duckHold_ = kDuckHoldSeconds * rate_;
    const float m1 = muted_ ? 0.0f : 1.0f;
    for (size_t f = 0; f < nf; ++f) {
        float target = 1.0f;
        if (duckHold_ > 0.0) {
            target = duckLow;
            if (!speaking) duckHold_ -= 1.0;
        }
        duck_ += (target - duck_) * (target < duck_ ? attack : release);
        restBus_[f] *= duck_;
        muteGain_ = muteGain_ < m1 ? std::min(m1, muteGain_ + slope) : std::max(m1, muteGain_ - slope);
        float x = (speechBus_[f] + restBus_[f]) * muteGain_;
        if (!std::isfinite(x)) x = 0.0f;
        // A peak limiter: instant attack, so no sample passes the ceiling; a smooth release.
        const float a = std::fabs(x);
        limitEnv_ = a > limitEnv_ ? a : a + (limitEnv_ - a) * limitRelease;
        if (limitEnv_ > kCeiling) x *= kCeiling / limitEnv_;
        float* o = out + f * size_t(channels);
        for (int c = 0; c < channels; ++c) o[c] = x;
    }
}

void AudioOutput::callback(void* self, unsigned char* stream, int len) {
    auto* o = static_cast<AudioOutput*>(self);
    if (!o || o->channels_ <= 0) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    int frameBytes = int(sizeof(float)) * o->channels_;
    int frames = len / frameBytes;
    o->mixer_.render(reinterpret_cast<float*>(stream), frames, o->channels_);
    std::memset(stream + frames * frameBytes, 0, size_t(len - frames * frameBytes));
}

bool AudioOutput::openDevice() {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    // Float samples always (SDL converts); any rate and channel count the device likes.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (dev == 0) return false;
    if (have.freq <= 0 || have.channels == 0) {
        SDL_CloseAudioDevice(dev);
        return false;
    }
    device_ = dev;
    rate_ = have.freq;
    channels_ = have.channels;
    mixer_.setOutputRate(rate_);
    const char* driver = SDL_GetCurrentAudioDriver();
    dummy_ = driver && std::strcmp(driver, "dummy") == 0;
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

bool AudioOutput::open(std::string& message) {
    close();
    message.clear();
    for (int attempt = 0; attempt < 2 && device_ == 0; ++attempt) {
        if (attempt == 1) {
            // No sound card: the dummy driver keeps the timing of a real one.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok) {
            subsystem_ = true;
            ok = openDevice();
            if (!ok) {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                subsystem_ = false;
            }
        }
#if SDL_VERSION_ATLEAST(2, 24, 0)
        if (attempt == 1) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // a later open tries the real device again
#endif
        if (ok) break;
    }
    if (device_ == 0) {
        message = "no audio device: running silent";
        return false;
    }
    if (dummy_) message = "no audio device: playing to the dummy driver";
    return true;
}

void AudioOutput::update(const AudioSystem& sys) {
    if (device_ == 0) return;
    mixer_.submit(Mixer::snapshot(sys));
}

void AudioOutput::setMuted(bool m) { mixer_.setMuted(m); }

void AudioOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    dummy_ = false;
    rate_ = channels_ = 0;
}

}  // namespace pw
