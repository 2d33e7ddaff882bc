#pragma once
// Where a scene gets its sounds. The engine's own provider hands out silent clips of a
// plausible length, as headless runs need; a platform's provider speaks and synthesises
// them. Words, letters and voice lines are SoundKind::Speech.
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace pw {

// A voice line's clip name and what is said for it.
using VoiceLines = std::map<std::string, std::string>;

// What a game wants spoken ahead of play, handed to a platform's provider.
struct ClipRequest {
    std::vector<std::string> words;  // word n's text at n
    VoiceLines voiceLines;
};

class ClipProvider {
public:
    virtual ~ClipProvider() = default;
    // The spoken word of word number n.
    virtual ClipRef word(int n, const std::string& text);
    // The sound of one letter pickup.
    virtual ClipRef letter(char c);
    // Every other clip, by a name of the game's.
    virtual ClipRef named(const std::string& name);

protected:
    // One silent clip per name, shared: a scene reload must not allocate them again.
    static ClipRef silent(const std::string& name, float seconds, SoundKind kind);
};

}  // namespace pw
