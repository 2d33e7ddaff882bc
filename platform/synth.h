#pragma once
// Procedural sounds for the clips that are not spoken words: chimes, buzzes, jingles,
// steps, animal noises and the background tunes. Same name, same samples, every run.
#include <string>
#include <vector>

#include "engine/audio.h"

namespace pw {

// Every spoken clip's level (RMS of its sounding part, dBFS); the made sounds sit under it.
constexpr double kSpeechLevel = -19.0;

// A mono clip named `name` at `rate` Hz, or nullptr for a name we have no sound for.
// The looping ones ("footsteps", "music", "initMusic") start and end at silence so the
// seam does not click.
ClipRef synthesiseClip(const std::string& name, int rate = 22050);

// What the clip of that name is to the mix; its clip carries the same.
SoundKind synthClipKind(const std::string& name);

// Every name synthesiseClip knows.
const std::vector<std::string>& synthClipNames();

}  // namespace pw
