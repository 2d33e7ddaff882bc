#pragma once
// The girl's voice lines and what kind of sound a clip is by its key: shared by the desktop,
// which speaks them, and the page, which plays them from its pack.
#include <string>

#include "engine/audio.h"

namespace pw {

// What is said for a voice line's clip name, empty for names that are not voice lines.
std::string voiceLineText(const std::string& name);

// A clip's kind from its cache or pack key: words, letters and voice lines are speech.
SoundKind clipKindOfKey(const std::string& key);

}  // namespace pw
