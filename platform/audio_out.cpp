/*
 * Plays the engine's voices through an SDL callback that runs on its own audio thread. Once a
 * frame update turns the sources into a voice list with snapshot, and submit merges that list into
 * the one render plays from, so a voice that goes on keeps its cursor and gain. One mutex in Mixer
 * guards what both threads touch. Until open has got a device update does nothing, and close stops
 * the callback before it clears the device state.
 */
#include "platform/audio_out.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pw {

namespace {
float unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0
}  // namespace

void Mixer::setOutputRate(int rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    // render divides by this rate, so zero or a negative value falls back to 44100.
    rate_ = rate > 0 ? rate : 44100;
}

void Mixer::setMuted(bool m) {
    std::lock_guard<std::mutex> lock(mutex_);
    muted_ = m;
}

size_t Mixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A finished one-shot stays in the list until a submit no longer names it, so it has to be
    // left out of the count here.
    return size_t(std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return !p.finished; }));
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

void Mixer::submit(const std::vector<Voice>& now) {
    // Clips that read their samples on first use do it here, on the main thread: the
    // callback only ever reads samples that are there.
    for (const Voice& v : now)
        if (v.clip && v.clip->rate > 0 && v.clip->frames() > 0) v.clip->samples();
    // Reserved before the lock is taken, so this list never has to grow while the callback may be
    // waiting.
    std::vector<Playing> next;
    next.reserve(now.size());
    std::vector<Playing> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One source can play the same clip twice as one-shots, and both then look alike to the
        // match below. Marking claimed entries keeps two voices from taking over one cursor.
        std::vector<bool> taken(playing_.size(), false);
        for (const Voice& v : now) {
            if (!v.clip || v.clip->rate <= 0 || v.clip->frames() == 0) continue;
            double len = double(v.clip->frames()) / v.clip->rate;
            double pos = std::isfinite(v.position) && v.position > 0.0 ? v.position : 0.0;
            if (v.loop) pos = std::fmod(pos, len);
            int best = -1;
            double bestD = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < playing_.size(); ++i) {
                const Playing& p = playing_[i];
                if (taken[i] || p.v.source != v.source || p.v.main != v.main || p.v.clip != v.clip) continue;
                // A step back of more than 20 ms counts as a new start even if the cursor is
                // within the drift tolerance: last at 0.10 s and now at 0, the difference of 0.10
                // would otherwise pass as the same voice.
                if (!v.loop && pos < p.lastEngine - 0.02) continue;  // the engine started it again
                double mine = p.cursor / v.clip->rate;
                if (!p.v.loop) mine = std::min(mine, len);
                double d = std::fabs(mine - pos);
                // A loop is measured the short way round its seam: in a 10 s clip, 9.95 and 0.03
                // are 0.08 s apart, not 9.92.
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
                // Only the target changes; the gain the last block ended on is kept, and render
                // ramps from there.
                q.v.volume = unit(v.volume);
                q.v.loop = v.loop;
            } else {
                q.v = v;
                q.v.volume = unit(v.volume);
                // Started during the last frame or so: from the top, so no onset is lost.
                q.cursor = pos < kStartGrace ? 0.0 : pos * v.clip->rate;
                // A new voice starts at its full level, since a ramp from zero would soften its
                // attack.
                q.gain = q.v.volume;
                // A one-shot that is already over is still listed, but marked so that render skips
                // it.
                q.finished = !v.loop && pos >= len;
            }
            q.lastEngine = pos;
            next.push_back(std::move(q));
        }
        old.swap(playing_);
        playing_.swap(next);
    }
    // `old` lets go of its clips here, on the main thread, never in the callback.
}

void Mixer::render(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    // Voices are added on top of each other, so the buffer must start at zero; with no voices it
    // stays silent.
    std::fill(out, out + size_t(frames) * size_t(channels), 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Playing& p : playing_) {
        if (p.finished) continue;
        const AudioClip::Samples& s = p.v.clip->samples();
        const double n = double(s.size());
        constexpr float kScale = 1.0f / AudioClip::kFullScale;
        // Clip samples per output frame: a 22050 Hz clip on a 44100 Hz device moves by 0.5, and
        // the values in between are interpolated.
        const double step = double(p.v.clip->rate) / rate_;
        const float g0 = p.gain, g1 = p.v.volume;
        for (int f = 0; f < frames; ++f) {
            if (p.cursor >= n) {
                if (!p.v.loop) {
                    p.finished = true;
                    break;
                }
                // Keeps the part that ran past the end, so a loop does not lose time at each pass.
                p.cursor = std::fmod(p.cursor, n);
            }
            size_t i = size_t(p.cursor);
            float frac = float(p.cursor - double(i));
            float a = float(s[i]) * kScale;
            // After the last sample a loop blends into its first one and a one-shot into silence.
            float b = float(i + 1 < s.size() ? s[i + 1] : (p.v.loop ? s[0] : 0)) * kScale;
            // Using f + 1 makes the last frame land exactly on g1, where the next block begins.
            float g = g0 + (g1 - g0) * float(f + 1) / float(frames);
            float x = (a + (b - a) * frac) * g;
            float* o = out + size_t(f) * size_t(channels);
            for (int c = 0; c < channels; ++c) o[c] += x;
            p.cursor += step;
        }
        p.gain = g1;
    }
    // Muting fades over one block as well. The cursors above move on while muted, so the sound
    // comes back in step with the engine.
    const float m0 = muteGain_, m1 = muted_ ? 0.0f : 1.0f;
    for (int f = 0; f < frames; ++f) {
        float m = m0 + (m1 - m0) * float(f + 1) / float(frames);
        float* o = out + size_t(f) * size_t(channels);
        for (int c = 0; c < channels; ++c) o[c] = std::clamp(o[c] * m, -1.0f, 1.0f);
    }
    muteGain_ = m1;
}

void AudioOutput::callback(void* self, unsigned char* stream, int len) {
    auto* o = static_cast<AudioOutput*>(self);
    if (!o || o->channels_ <= 0) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    int frameBytes = int(sizeof(float)) * o->channels_;
    // SDL counts in bytes: 4096 bytes of stereo floats are 512 frames. Bytes that do not fill a
    // whole frame are zeroed below.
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
    // SDL opens a device paused, so the channel count and mixer rate above are in place before the
    // first callback.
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
                // SDL picks its driver when the audio subsystem starts, so it is shut down before
                // the next attempt asks for another one.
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

// Can be called repeatedly: each step is done only if its flag or handle says there is something
// to undo. Both open and the destructor rely on that.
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
