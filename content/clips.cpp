/*
 * Keeps one shared clip provider, silent until setClipProvider() swaps in another, and gathers the
 * texts a provider can be asked to speak.
 */
#include "content/clips.h"

#include "game/dictionary.h"

namespace pw {

namespace {
// Returned by reference so that setClipProvider() can replace the pointer in place; the silent
// default is made on first use.
std::shared_ptr<ClipProvider>& current() {
    static std::shared_ptr<ClipProvider> p = std::make_shared<SilentSceneClips>();
    return p;
}
}  // namespace

ClipRef SilentSceneClips::named(const std::string& name) {
    float len = 1.0f;
    SoundKind kind = SoundKind::Effect;
    // Unknown names are not refused: "yes" falls through as a one-second effect, while "music"
    // gets four seconds.
    if (name == "winMusic" || name == "music" || name == "initMusic") {
        len = 4.0f;
        kind = SoundKind::Music;
    }
    if (name == "footsteps") len = 0.5f;
    return silent(name, len, kind);
}

const VoiceLines& girlVoiceLines() {
    static const VoiceLines m{
        {"youAreRight", "you are right"}, {"hello", "hello"},       {"yoho", "yo ho"},
        {"loveYou", "love you"},          {"cool", "cool"},         {"bestBody", "best buddy"},
        {"laugh", "ha ha ha"},            {"keepCool", "keep cool"}, {"kityKity", "kitty kitty"},
        {"amazing", "amazing"},           {"byBy", "bye bye"},      {"haveAniceDay", "have a nice day"},
        {"relax", "relax"},               {"seeYa", "see ya"}};
    return m;
}

ClipRequest sceneClipRequest() { return ClipRequest{dictionaryWords(), girlVoiceLines()}; }

ClipProvider& clipProvider() { return *current(); }
void setClipProvider(std::shared_ptr<ClipProvider> p) {
    // A null is ignored and the old provider stays, which lets clipProvider() dereference
    // unchecked.
    if (p) current() = std::move(p);
}

}  // namespace pw
