/*
 * Hands out sounds through one replaceable provider, whose default answers with cached silent
 * clips.
 */
#include "clips.h"

#include <map>

namespace pw {

namespace {
std::shared_ptr<ClipProvider>& current() {
    static std::shared_ptr<ClipProvider> p = std::make_shared<ClipProvider>();
    return p;
}
// Silent clips are shared: a scene reload must not allocate them again.
ClipRef silent(const std::string& name, float seconds, SoundKind kind) {
    // The name alone is the key, so length and kind count only when a name is first asked for.
    static std::map<std::string, ClipRef> cache;
    auto& c = cache[name];
    if (!c) c = makeSilentClip(name, seconds, 8000, kind);
    return c;
}
}  // namespace

ClipRef ClipProvider::word(int n, const std::string& text) {
    // Longer text lasts longer: four characters give 0.3 + 4 * 0.07 = 0.58 seconds.
    return silent("word" + std::to_string(n), 0.3f + 0.07f * float(text.size()), SoundKind::Speech);
}

ClipRef ClipProvider::letter(char c) { return silent(std::string("letter ") + c, 0.4f, SoundKind::Speech); }

ClipRef ClipProvider::named(const std::string& name) {
    float len = 1.0f;
    SoundKind kind = SoundKind::Effect;
    if (name == "winMusic" || name == "music" || name == "initMusic") {
        len = 4.0f;
        kind = SoundKind::Music;
    }
    if (name == "footsteps") len = 0.5f;
    return silent(name, len, kind);
}

ClipProvider& clipProvider() { return *current(); }
// Null is ignored, which keeps clipProvider() valid to dereference; references it gave out earlier
// do not keep a replaced provider alive.
void setClipProvider(std::shared_ptr<ClipProvider> p) {
    if (p) current() = std::move(p);
}

}  // namespace pw
