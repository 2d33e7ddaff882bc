/*
 * Maps voice line names to their spoken text, and uses that table to tell speech from synthesised
 * sounds by a clip's key.
 */
#include "platform/voice_lines.h"

#include <map>

#include "platform/synth.h"

namespace pw {

namespace {

const std::map<std::string, std::string>& voiceLines() {
    static const std::map<std::string, std::string> m{
        {"youAreRight", "you are right"}, {"hello", "hello"},       {"yoho", "yo ho"},
        {"loveYou", "love you"},          {"cool", "cool"},         {"bestBody", "best buddy"},
        {"laugh", "ha ha ha"},            {"keepCool", "keep cool"}, {"kityKity", "kitty kitty"},
        {"amazing", "amazing"},           {"byBy", "bye bye"},      {"haveAniceDay", "have a nice day"},
        {"relax", "relax"},               {"seeYa", "see ya"}};
    return m;
}

}  // namespace

std::string voiceLineText(const std::string& name) {
    // An empty result means "not a voice line", so no entry in the table may have an empty text.
    auto it = voiceLines().find(name);
    return it == voiceLines().end() ? std::string() : it->second;
}

SoundKind clipKindOfKey(const std::string& key) {
    // Only keys starting with 'n' carry a name: "nhello" yields "hello", a voice line and so
    // speech, while other names take the synthesiser's kind.
    if (key.empty() || key[0] != 'n') return SoundKind::Speech;
    const std::string name = key.substr(1);
    return voiceLineText(name).empty() ? synthClipKind(name) : SoundKind::Speech;
}

}  // namespace pw
