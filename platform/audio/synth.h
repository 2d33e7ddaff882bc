#pragma once
// Procedural sounds for the clips that are not spoken words: chimes, buzzes, jingles,
// steps, animal noises and the background tunes. Same name, same samples, every run.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace pw {

// Every spoken clip's level (RMS of its sounding part, dBFS); the made sounds sit under it.
constexpr double kSpeechLevel = -19.0;

// A mono clip named `name` at `rate` Hz, or nullptr for a name we have no sound for; of
// `kind` to the mix when given (a stand-in for a spoken line is speech), else its own.
// The looping ones ("footsteps", "music", "initMusic") start and end at silence so the
// seam does not click.
ClipRef synthesiseClip(const std::string& name, int rate = 22050, std::optional<SoundKind> kind = {});

// What the clip of that name is to the mix; its clip carries the same.
SoundKind synthClipKind(const std::string& name);

// Every name synthesiseClip knows.
const std::vector<std::string>& synthClipNames();

// The gain that brings a clip's sounding part (its 10 ms stretches within 30 dB of the
// loudest) to an RMS level of `loudness` dBFS, with the peak kept under -1 dBFS; 1 for
// silence. `fullScale` is the sample value of 0 dBFS. Spoken and made clips share it, so
// that their levels are set by one rule.
template <class Sample>
double loudnessGain(const std::vector<Sample>& s, int rate, double loudness, double fullScale) {
    const size_t w = size_t(std::max(1, rate / 100));
    std::vector<double> energy;
    for (size_t i = 0; i + w <= s.size(); i += w) {
        double e = 0.0;
        for (size_t k = i; k < i + w; ++k) e += double(s[k]) * double(s[k]);
        energy.push_back(e / double(w) / (fullScale * fullScale));
    }
    const double loudest = energy.empty() ? 0.0 : *std::max_element(energy.begin(), energy.end());
    double sum = 0.0;
    size_t n = 0;
    for (double e : energy)
        if (e > loudest * 1e-3) {
            sum += e;
            ++n;
        }
    double peak = 0.0;
    for (Sample v : s) peak = std::max(peak, std::fabs(double(v)));
    if (n == 0 || peak <= 0.0) return 1.0;
    return std::min(std::pow(10.0, loudness / 20.0) / std::sqrt(sum / double(n)), 0.89 * fullScale / peak);
}

}  // namespace pw
