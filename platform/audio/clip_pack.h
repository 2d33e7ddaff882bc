#pragma once
// The spoken clips packed into one file at build time, for a build that cannot speak at run
// time (the browser's). Samples are kept as 4-bit IMA ADPCM, a quarter of 16-bit PCM: speech
// made by espeak-ng loses nothing a learner hears, and the download stays small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clip_provider.h"

namespace pw {

struct PackedClip {
    std::string key;   // what the clip provider looks it up by
    std::string name;  // the clip's own name
    int rate = 22050;
    std::vector<int16_t> samples;
    size_t frames = 0;  // the length; for a packed clip, samples.size() once decoded
    // Made at run time (the synthesiser's): the pack keeps its length only, so that the scene
    // can load without making it.
    bool madeAtRunTime = false;
    size_t codesAt = 0;  // where a packed clip's ADPCM codes start in the pack
};

// 4 bits a sample, two samples a byte, first sample in the low half.
std::vector<uint8_t> adpcmEncode(const std::vector<int16_t>& samples);
std::vector<int16_t> adpcmDecode(const uint8_t* data, size_t bytes, size_t count);

// The keys clips are filed under, the same for the maker and the reader.
inline std::string packedWordKey(int n, const std::string& text) {
    std::string key = "w";
    key += std::to_string(n);
    key += ':';
    return key + text;
}
inline std::string packedLetterKey(char c) { return std::string("l") + c; }
inline std::string packedNamedKey(const std::string& name) { return "n" + name; }

// A clip's kind from its pack or cache key: words, letters and voice lines are speech, the
// synthesiser's sounds their own.
SoundKind clipKindOfKey(const std::string& key, const VoiceLines& lines);

std::vector<uint8_t> encodeClipPack(const std::vector<PackedClip>& clips);
// False for anything but a whole, intact pack; `out` is then left empty. Without
// `withSamples` only the index is read (names, lengths, where the codes are); a clip's samples
// are then adpcmDecode(data + codesAt, (frames + 1) / 2, frames).
bool decodeClipPack(const uint8_t* data, size_t size, std::vector<PackedClip>& out, bool withSamples = true);

}  // namespace pw
