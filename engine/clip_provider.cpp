/*
 * Turns each request for a sound into a silent clip, kept in one cache shared by all providers.
 */
#include "engine/clip_provider.h"

namespace pw {

ClipRef ClipProvider::silent(const std::string& name, float seconds, SoundKind kind) {
    static std::map<std::string, ClipRef> cache;
    // Keyed by name alone: the first call fixes length and kind.
    auto& c = cache[name];
    if (!c) c = makeSilentClip(name, seconds, 8000, kind);
    return c;
}

ClipRef ClipProvider::word(int n, const std::string& text) {
    // A five-byte text lasts 0.3 + 0.35 = 0.65 seconds.
    return silent("word" + std::to_string(n), 0.3f + 0.07f * float(text.size()), SoundKind::Speech);
}

ClipRef ClipProvider::letter(char c) { return silent(std::string("letter ") + c, 0.4f, SoundKind::Speech); }

ClipRef ClipProvider::named(const std::string& name) { return silent(name, 1.0f, SoundKind::Effect); }

}  // namespace pw
