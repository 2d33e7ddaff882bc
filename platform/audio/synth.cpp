/*
 * Computes the game's named sounds from arithmetic alone. synthesiseClip finds a maker by name in
 * makers(); the maker adds tones, sung vowels and filtered noise to a Canvas, and finish scales
 * the sum to a loudness, turns it into 16-bit samples and sets the clip's kind. Since finish
 * rescales the whole, the amplitudes inside a maker only balance its parts against each other.
 * Times are in seconds and frequencies in Hz, with midi converting notes. Noise seeds are fixed,
 * so a clip comes out the same each time it is made at a given rate.
 */
#include "platform/audio/synth.h"


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace pw {

namespace {

constexpr double kTau = 6.283185307179586;

// Levels of the sounding part in dBFS RMS, against speech at kSpeechLevel: the effects sit
// about 10 dB under a spoken word and the music about 15 dB under it, before any ducking.
constexpr double kBeeps = kSpeechLevel - 11.0;
constexpr double kChimes = kSpeechLevel - 12.0;
constexpr double kBuzz = kSpeechLevel - 11.0;
constexpr double kJingle = kSpeechLevel - 12.0;
constexpr double kSteps = kSpeechLevel - 14.0;
constexpr double kAnimals = kSpeechLevel - 10.0;
constexpr double kMusic = kSpeechLevel - 15.0;

// Equal temperament: note 69 is 440 Hz and 12 notes up doubles it, so 81 gives 880 Hz.
double midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Our own generator: std distributions differ between library versions.
struct Noise {
    uint32_t state;
    // Shifts and xors can never leave a zero state, so a zero seed is replaced by 1.
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    float next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// The loudness shape of one note: a linear rise, a linear fall that reaches zero at the note's
// end, and an optional decay over the whole of it. With a decay of 4 the level is down to about
// 0.37 after a quarter of a second.
struct Env {
    double attack = 0.005;
    double release = 0.05;
    double decay = 0.0;  // exponential, per second; 0 keeps the level
    double at(double t, double dur) const;
};

class Canvas {
public:
    // A negative length gives an empty canvas, and add then draws nothing.
    Canvas(int rate, double seconds) : rate_(rate), s_(size_t(std::max(0.0, seconds) * rate), 0.0f) {}
    int rate() const { return rate_; }
    // Adds f(t) for t in [0, dur) from t0 on; anything past the end is cut.
    template <class F>
    void add(double t0, double dur, F&& f) {
        long first = long(std::lround(t0 * rate_));
        long count = long(dur * rate_);
        // f is called once a sample in rising order, which the generators rely on: their phases
        // and filters move one step a call.
        for (long i = 0; i < count; ++i) {
            long k = first + i;
            if (k < 0) continue;
            if (size_t(k) >= s_.size()) break;
            s_[size_t(k)] += float(f(double(i) / rate_));
        }
    }
    // Scaled so that the clip's sounding part (its 10 ms stretches within 30 dB of the
    // loudest) has the RMS level `loudness` in dBFS; the peak stays under -1 dBFS.
    ClipRef finish(const std::string& name, double loudness) {
        // Full scale is 1.0 because the canvas holds floats; the speech code passes 32768 for its
        // 16-bit samples. The sum may go past 1.0 before this gain.
        const double gain = loudnessGain(s_, rate_, loudness, 1.0);
        for (float& v : s_) v *= float(gain);
        AudioClip::Samples out(s_.size());
        std::transform(s_.begin(), s_.end(), out.begin(), &AudioClip::fromFloat);
        // Leaves the canvas empty, so finish is the last call on it.
        s_ = {};
        auto clip = std::make_shared<AudioClip>(name, rate_, std::move(out));
        // The kind is looked up by name, so a maker must pass finish the same name it is filed
        // under in makers().
        clip->kind = synthClipKind(name);
        return clip;
    }

private:
    int rate_;
    std::vector<float> s_;
};

double Env::at(double t, double dur) const {
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double r = release > 0 ? std::min(1.0, (dur - t) / release) : 1.0;
    double d = decay > 0 ? std::exp(-decay * t) : 1.0;
    return std::max(0.0, a) * std::max(0.0, r) * d;
}

// The oscillator's phase as a unit complex number, turned a little each sample: cheaper than
// a sine and a cosine of the phase every sample.
struct Phasor {
    double re = 1.0, im = 0.0;
    int steps = 0;
    // w is the angle to turn, in radians.
    void turn(double w) {
        double c, s;
        // Below half a radian a sample (about 1755 Hz at a rate of 22050) a short power series is
        // enough: the first term left out of the cosine is under one ten-millionth. Larger steps
        // need the real functions.
        if (std::fabs(w) < 0.5) {
            double w2 = w * w;
            c = 1.0 - w2 / 2.0 * (1.0 - w2 / 12.0 * (1.0 - w2 / 30.0));
            s = w * (1.0 - w2 / 6.0 * (1.0 - w2 / 20.0 * (1.0 - w2 / 42.0)));
        } else {
            c = std::cos(w);
            s = std::sin(w);
        }
        // The new real part waits in r because the line for im still needs the old one.
        double r = re * c - im * s;
        im = re * s + im * c;
        re = r;
        // Rounding slowly changes the number's length, which would change the loudness, so it is
        // pulled back to 1 every 256 steps.
        if (++steps % 256 == 0) {
            double m = 1.0 / std::sqrt(re * re + im * im);
            re *= m;
            im *= m;
        }
    }
};

// sin(k x) for k = 1.. from sin x and cos x by the angle-sum recurrence.
template <class F>
void harmonics(const Phasor& z, int count, F&& each) {
    double s1 = z.im, c1 = z.re;
    double sk = s1, ck = c1;
    for (int k = 1; k <= count; ++k) {
        each(k, sk);
        // Held back until ck is updated, which needs the sine of the present k. Callers get k from
        // 1 and so index their weights with k - 1.
        double next = sk * c1 + ck * s1;
        ck = ck * c1 - sk * s1;
        sk = next;
    }
}

// A tone of a few harmonics with a frequency glide and optional vibrato.
void tone(Canvas& c, double t0, double dur, double f0, double f1, double amp, const std::vector<double>& harm,
          Env env, double vibHz = 0.0, double vibDepth = 0.0) {
    // The phase is accumulated step by step instead of computed from t, so a glide or vibrato
    // bends the pitch without a jump in the wave.
    Phasor phase;
    double dt = 1.0 / c.rate();
    double nyq = c.rate() * 0.5;
    c.add(t0, dur, [&](double t) {
        double u = dur > 0 ? t / dur : 0.0;
        double f = f0 + (f1 - f0) * u;
        if (vibDepth != 0.0) f += vibDepth * std::sin(kTau * vibHz * t);
        phase.turn(kTau * f * dt);
        double v = 0.0;
        harmonics(phase, int(harm.size()), [&](int k, double sk) {
            // A harmonic at or above half the rate would fold back as a wrong, lower note. At a
            // rate of 8000 the 1760 Hz beep keeps 1760 and 3520 but drops 5280.
            if (f * k < nyq) v += harm[size_t(k - 1)] * sk;
        });
        return amp * env.at(t, dur) * v;
    });
}

// A voiced sound: harmonics of the pitch weighted by two moving formant peaks.
using Curve = std::function<double(double)>;  // of the normalised time 0..1
// The curves give Hz over the sound's normalised time. vibDepth is a fraction of the pitch here,
// 0.015 being 1.5 per cent, while in tone it is in Hz.
void vowel(Canvas& c, double t0, double dur, const Curve& pitch, const Curve& f1, const Curve& f2, double amp,
           Env env, double vibHz = 5.5, double vibDepth = 0.015) {
    Phasor phase;
    double dt = 1.0 / c.rate();
    std::vector<double> w;
    int n = 0;
    long sample = 0;
    c.add(t0, dur, [&](double t) {
        double u = dur > 0 ? t / dur : 0.0;
        double p = pitch(u) * (1.0 + vibDepth * std::sin(kTau * vibHz * t));
        phase.turn(kTau * p * dt);
        // The very first sample always weighs, so w and n are set before harmonics uses them; they
        // change together and stay in step in between.
        if (sample++ % 32 == 0) {  // the formants move slowly: weigh now and then
            double a1 = f1(u), a2 = f2(u);
            // Harmonics up to about 4500 Hz, at most 40: a pitch of 280 gets 16, and below 112.5
            // Hz the cap applies. The floor of 1 Hz keeps the division sound for a pitch near
            // zero.
            n = std::min(40, int(4500.0 / std::max(p, 1.0)));
            w.assign(size_t(n), 0.0);
            for (int k = 1; k <= n; ++k) {
                double h = k * p;
                // Two bell curves centred on the formants, plus a small share falling with k so
                // that harmonics far from both peaks are still faintly there.
                w[size_t(k - 1)] = std::exp(-std::pow((h - a1) / 130.0, 2)) +
                                   0.6 * std::exp(-std::pow((h - a2) / 220.0, 2)) + 0.08 / k;
            }
        }
        double v = 0.0;
        harmonics(phase, n, [&](int k, double sk) { v += w[size_t(k - 1)] * sk; });
        return amp * env.at(t, dur) * v;
    });
}

// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 Hz.
void noise(Canvas& c, double t0, double dur, double amp, double c0, double c1, Env env, uint32_t seed) {
    Noise n(seed);
    double y = 0.0;
    c.add(t0, dur, [&](double t) {
        double u = dur > 0 ? t / dur : 0.0;
        double cut = c0 + (c1 - c0) * u;
        // The share of the way y moves towards the new noise value each sample. At a rate of 22050
        // a cut-off of 900 Hz gives about 0.23 and 300 Hz about 0.08, so a falling cut-off dulls
        // the noise.
        double a = 1.0 - std::exp(-kTau * cut / c.rate());
        y += a * (n.next() - y);
        return amp * env.at(t, dur) * y;
    });
}

Curve constant(double v) {
    return [v](double) { return v; };
}
// Piecewise linear through evenly spaced points.
Curve through(std::vector<double> pts) {
    return [pts](double u) {
        if (pts.size() < 2) return pts.empty() ? 0.0 : pts[0];
        double x = std::clamp(u, 0.0, 1.0) * double(pts.size() - 1);
        // At u = 1 the index would land on the last point, which has no successor, so it stops one
        // short and f becomes 1. For 330, 460, 420, 280 at u = 0.5, x is 1.5 and the result lies
        // midway between 460 and 420, at 440.
        size_t i = std::min(size_t(x), pts.size() - 2);
        double f = x - double(i);
        return pts[i] + (pts[i + 1] - pts[i]) * f;
    };
}

// Entry k - 1 is the strength of harmonic k. kOdd leaves out the even ones, which gives a hollow
// buzz.
const std::vector<double> kSine{1.0};
const std::vector<double> kSoft{1.0, 0.25, 0.08};
const std::vector<double> kBright{1.0, 0.5, 0.33, 0.25, 0.2};
const std::vector<double> kOdd{1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14, 0.0, 0.11};

void pluck(Canvas& c, double t0, double note, double dur, double amp) {
    tone(c, t0, dur, midi(note), midi(note), amp, kSoft, Env{0.004, 0.05, 4.0});
}
void pad(Canvas& c, double t0, const std::vector<double>& notes, double dur, double amp) {
    for (double n : notes) tone(c, t0, dur, midi(n), midi(n), amp, kSoft, Env{0.3, 0.5, 0.0});
}

ClipRef countDown(int rate) {
    Canvas c(rate, 3.6);
    // Short beeps start at 0, 1 and 2 seconds; the long one at 3 is an octave higher.
    for (int i = 0; i < 3; ++i) tone(c, i, 0.15, 880, 880, 0.6, kSoft, Env{0.005, 0.03});
    tone(c, 3.0, 0.55, 1760, 1760, 0.6, kSoft, Env{0.005, 0.2});
    return c.finish("countDown", kBeeps);
}

ClipRef yes(int rate) {
    Canvas c(rate, 0.9);
    const double notes[] = {84, 88, 91, 96};
    // The notes enter 0.08 s apart and each lasts to the clip's end, so they ring together as a
    // chord.
    for (int i = 0; i < 4; ++i) tone(c, 0.08 * i, 0.9 - 0.08 * i, midi(notes[i]), midi(notes[i]), 0.4, {1.0, 0.3, 0.1}, Env{0.003, 0.1, 5.0});
    return c.finish("yes", kChimes);
}

ClipRef no(int rate) {
    Canvas c(rate, 0.5);
    tone(c, 0.0, 0.5, 140, 105, 0.5, kOdd, Env{0.01, 0.08});
    return c.finish("no", kBuzz);
}

ClipRef waw(int rate) {
    Canvas c(rate, 0.85);
    // Pitch and both formants rise and fall back together, like a mouth opening and closing.
    vowel(c, 0.0, 0.85, through({330, 460, 420, 280}), through({300, 750, 700, 350}), through({700, 1150, 1100, 700}),
          0.5, Env{0.03, 0.15});
    tone(c, 0.0, 0.85, 900, 1800, 0.08, kSine, Env{0.05, 0.3});
    return c.finish("waw", kChimes - 1.0);
}

ClipRef winMusic(int rate) {
    Canvas c(rate, 3.0);
    const double run[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) tone(c, 0.15 * i, 0.3, midi(run[i]), midi(run[i]), 0.4, kBright, Env{0.005, 0.1, 3.0});
    tone(c, 0.6, 0.2, midi(76), midi(76), 0.4, kBright, Env{0.005, 0.08, 3.0});
    // The long top note enters with the chord and the bass at 0.8 s, where the run of short notes
    // ends.
    tone(c, 0.8, 2.2, midi(84), midi(84), 0.45, kBright, Env{0.01, 0.8, 1.2}, 5.0, 3.0);
    pad(c, 0.8, {60, 64, 67}, 2.2, 0.2);
    tone(c, 0.0, 0.8, midi(48), midi(48), 0.3, kSoft, Env{0.01, 0.2, 2.0});
    tone(c, 0.8, 2.2, midi(48), midi(48), 0.3, kSoft, Env{0.01, 0.8, 1.0});
    return c.finish("winMusic", kJingle);
}

ClipRef runCue(int rate) {
    Canvas c(rate, 0.8);
    tone(c, 0.0, 0.35, 1200, 2000, 0.5, {1.0, 0.05}, Env{0.02, 0.05}, 7.0, 30.0);
    tone(c, 0.4, 0.4, 1500, 2300, 0.5, {1.0, 0.05}, Env{0.02, 0.15}, 7.0, 40.0);
    return c.finish("run", kBeeps);
}

ClipRef footsteps(int rate) {
    Canvas c(rate, 0.6);
    for (int i = 0; i < 2; ++i) {
        double t = 0.02 + 0.3 * i;
        // Each step has its own seed, so the two do not sound identical. They start at 0.02 and
        // 0.32 s, and in a 0.6 s clip played back to back the spacing stays even.
        noise(c, t, 0.09, 0.8, 900, 300, Env{0.003, 0.05, 20.0}, 11u + uint32_t(i));
        tone(c, t, 0.08, 110, 70, 0.5, kSine, Env{0.002, 0.05, 25.0});
    }
    return c.finish("footsteps", kSteps);
}

// A looping tune of four two-second bars: pads, plucked arpeggios, and an optional melody.
ClipRef loopTune(const std::string& name, int rate, double bar, const std::vector<std::vector<double>>& chords,
                 const std::vector<double>& melody) {
    // The length is exactly the bars' total, and the releases bring the notes to zero by the end,
    // so the tune can loop without a click.
    Canvas c(rate, bar * double(chords.size()));
    for (size_t b = 0; b < chords.size(); ++b) {
        double t = bar * double(b);
        pad(c, t, chords[b], bar, 0.12);
        const auto& ch = chords[b];
        // Walks round the chord's notes, an octave up from the fifth pluck on; k / 4 is a
        // whole-number division. The chord 60, 64, 67 gives 60, 64, 67, 60, 76, 79, 72, 76. A
        // chord needs at least one note.
        for (int k = 0; k < 8; ++k) pluck(c, t + bar / 8 * k, ch[size_t(k) % ch.size()] + 12.0 * (k / 4), bar / 8, 0.18);
    }
    if (!melody.empty()) {
        // The melody is stretched over the whole tune: 16 entries over 8 seconds are half a second
        // each. An entry of 0 is a rest.
        double step = bar * double(chords.size()) / double(melody.size());
        for (size_t i = 0; i < melody.size(); ++i)
            if (melody[i] > 0)
                tone(c, step * double(i), step * 0.95, midi(melody[i]), midi(melody[i]), 0.3, {1.0, 0.4, 0.15},
                     Env{0.01, 0.08, 1.5}, 5.0, 2.0);
    }
    return c.finish(name, kMusic);
}

ClipRef meow(const std::string& name, int rate, double dur, double pitch) {
    Canvas c(rate, dur);
    // The pitch jumps up by half and sinks below its start, while the second formant falls
    // throughout.
    vowel(c, 0.0, dur, through({pitch, pitch * 1.5, pitch * 1.3, pitch * 0.85}), through({350, 500, 900, 600}),
          through({2200, 1900, 1300, 1000}), 0.5, Env{0.03, 0.12}, 6.0, 0.02);
    return c.finish(name, kAnimals);
}

ClipRef croak(int rate) {
    Canvas c(rate, 0.6);
    // A low buzz with a hollow formant near 480 Hz, throbbing: "ribbit".
    std::vector<double> w;
    // Weights for 24 harmonics of 95 Hz, strongest at the fifth (475 Hz). They are worked out
    // once, as the pitch drops by less than 5 Hz within a croak.
    for (int k = 1; k < 25; ++k) w.push_back(std::exp(-std::pow((k * 95.0 - 480.0) / 200.0, 2)) + 0.02);
    for (int i = 0; i < 2; ++i) {
        Phasor phase;
        double dt = 1.0 / rate;
        Env env{0.01, 0.05};
        c.add(0.3 * i, 0.22, [&](double t) {
            phase.turn(kTau * (95.0 - 20.0 * t) * dt);
            double buzz = 0.0;
            harmonics(phase, int(w.size()), [&](int k, double sk) { buzz += w[size_t(k - 1)] * sk; });
            // Throbs 28 times a second between 0.2 and 1.0 of the level.
            double am = 0.6 + 0.4 * std::sin(kTau * 28.0 * t);
            return 0.4 * env.at(t, 0.22) * am * buzz;
        });
    }
    return c.finish("croak", kAnimals);
}

ClipRef splash(int rate) {
    Canvas c(rate, 0.9);
    noise(c, 0.0, 0.9, 1.0, 5000, 500, Env{0.005, 0.2, 4.0}, 7u);
    Noise n(99u);
    for (int i = 0; i < 8; ++i) {
        // Maps -1..1 to 0..1, so droplets start between 0.05 and 0.65 s, and the next draw puts
        // them between 1500 and 3000 Hz. Both come from one generator, so the order of the draws
        // is part of the sound.
        double t = 0.05 + 0.6 * (n.next() * 0.5 + 0.5);
        double f = 1500 + 1500 * (n.next() * 0.5 + 0.5);
        tone(c, t, 0.06, f, f * 1.4, 0.15, kSine, Env{0.002, 0.03, 30.0});
    }
    return c.finish("splash", kAnimals);
}

ClipRef hum(const std::string& name, int rate, const std::vector<double>& notes, double step) {
    Canvas c(rate, step * double(notes.size()) + 0.1);
    // Each note runs 5 per cent into the next, so the hum does not break between them; the extra
    // 0.1 s of canvas holds the last one's tail.
    for (size_t i = 0; i < notes.size(); ++i)
        vowel(c, step * double(i), step * 1.05, constant(midi(notes[i])), constant(280), constant(900), 0.5,
              Env{0.04, 0.06}, 5.0, 0.012);
    return c.finish(name, kSpeechLevel);
}

// Stand-ins for the voice lines when nothing can speak them: one sung vowel a syllable.
ClipRef babble(const std::string& name, int rate, int syllables) {
    const double f1s[] = {750, 400, 600, 300, 500};
    const double f2s[] = {1200, 2000, 1000, 2300, 1500};
    uint32_t h = 2166136261u;
    // Hashes the name (FNV-1a), so each line gets its own fixed run of vowels.
    for (char ch : name) h = (h ^ uint8_t(ch)) * 16777619u;
    double step = 0.2;
    Canvas c(rate, step * syllables + 0.1);
    for (int i = 0; i < syllables; ++i) {
        // Each syllable shifts the hash by three more bits. The shift must stay below 32, which
        // allows up to 11 syllables.
        size_t v = (h >> (3 * i)) % 5;
        // The pitch sways within 8 per cent of 280 Hz, and the last syllable drops by a tenth like
        // the end of a sentence.
        double p = 280.0 * (1.0 + 0.08 * std::sin(1.7 * i)) * (i + 1 == syllables ? 0.9 : 1.0);
        vowel(c, step * i, step * 0.9, through({p * 1.05, p, p * 0.95}), constant(f1s[v]), constant(f2s[v]), 0.5,
              Env{0.03, 0.06});
    }
    return c.finish(name, kSpeechLevel);
}

using Maker = std::function<ClipRef(int)>;
const std::map<std::string, Maker>& makers() {
    // Built on first use, which C++ makes safe between threads, and only read afterwards. That
    // matters because the speech code synthesises on two threads at once.
    static const std::map<std::string, Maker> m = [] {
        std::map<std::string, Maker> r;
        r["countDown"] = countDown;
        r["yes"] = yes;
        r["no"] = no;
        r["waw"] = waw;
        r["winMusic"] = winMusic;
        r["run"] = runCue;
        r["footsteps"] = footsteps;
        r["music"] = [](int rate) {
            return loopTune("music", rate, 2.0, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, {});
        };
        r["initMusic"] = [](int rate) {
            return loopTune("initMusic", rate, 2.0, {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}},
                            {74, 76, 78, 81, 78, 76, 74, 0, 71, 74, 76, 74, 73, 69, 73, 0});
        };
        r["meo1"] = [](int rate) { return meow("meo1", rate, 0.55, 520); };
        r["meo2"] = [](int rate) { return meow("meo2", rate, 0.75, 430); };
        r["croak"] = croak;
        r["splash"] = splash;
        r["singHamp"] = [](int rate) { return hum("singHamp", rate, {67, 69, 71, 67, 64, 67}, 0.28); };
        r["singPinko"] = [](int rate) { return hum("singPinko", rate, {72, 71, 69, 71, 72, 76, 72}, 0.24); };
        const std::pair<const char*, int> lines[] = {
            {"youAreRight", 3}, {"hello", 2}, {"yoho", 2},    {"loveYou", 2}, {"cool", 1},
            {"bestBody", 3},    {"laugh", 3}, {"keepCool", 2}, {"kityKity", 4}, {"amazing", 3},
            {"byBy", 2},        {"haveAniceDay", 4}, {"relax", 2}, {"seeYa", 2}};
        for (auto [n, s] : lines) {
            // Plain copies, because lambdas cannot capture structured bindings before C++20. The
            // maker keeps them by value as it outlives this loop.
            std::string name = n;
            int syl = s;
            r[name] = [name, syl](int rate) { return babble(name, rate, syl); };
        }
        return r;
    }();
    return m;
}

}  // namespace

ClipRef synthesiseClip(const std::string& name, int rate, std::optional<SoundKind> kind) {
    // A rate out of range is replaced, not refused, so callers should take the rate from the clip.
    if (rate < 8000 || rate > 192000) rate = 22050;
    auto it = makers().find(name);
    // Null tells the caller that no such sound exists, so it can fall back to another source.
    if (it == makers().end()) return nullptr;
    ClipRef clip = it->second(rate);
    // Made just now and held only here: its kind may still be set.
    if (clip && kind) std::const_pointer_cast<AudioClip>(clip)->kind = *kind;
    return clip;
}

SoundKind synthClipKind(const std::string& name) {
    if (name == "music" || name == "initMusic" || name == "winMusic") return SoundKind::Music;
    // The girl's hums; the stand-ins for her lines are made speech by whoever knows them.
    if (name == "singHamp" || name == "singPinko") return SoundKind::Speech;
    return SoundKind::Effect;
}

// The names come in the map's sorted order, the same on each run. The speech code hashes them into
// its cache file's name, so adding or renaming a sound leads to a new file, while changing how one
// sounds does not.
const std::vector<std::string>& synthClipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> r;
        for (const auto& [n, m] : makers()) r.push_back(n);
        return r;
    }();
    return names;
}

}  // namespace pw
