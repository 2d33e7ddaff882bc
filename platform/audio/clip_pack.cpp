/*
 * Packs a list of clips into one byte buffer and reads it back, with samples squeezed from 16 bits
 * to 4 by an adaptive step coder. encodeClipPack writes a magic, a count and then each clip's
 * header and codes; decodeClipPack walks the same fields in the same order through a
 * bounds-checked Reader, so a change to one side needs the same change in the other. Adpcm holds
 * the coding state that both directions step through identically, starting afresh for each clip.
 * clipKindOfKey stands apart and sorts clips by their key.
 */
#include "platform/audio/clip_pack.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/synth.h"

namespace pw {

namespace {

constexpr char kMagic[8] = {'P', 'W', 'P', 'A', 'C', 'K', '2', '\n'};

constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a code's low three bits: magnitudes 0 to 3 shrink the step by one entry, 4 to 7 grow
// it by two to eight.
constexpr int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// The decoder's state; the encoder runs the same one, so its error never builds up.
struct Adpcm {
    int predicted = 0;
    int index = 0;
    int16_t take(int code) {
        const int step = kSteps[index];
        // Half the weight of the lowest code bit, so the result lands mid-interval: at step 16,
        // code 1 covers differences 4 to 7 and gives 6.
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predicted = std::clamp(predicted + ((code & 8) ? -diff : diff), -32768, 32767);
        index = std::clamp(index + kIndexMoves[code & 7], 0, 88);
        return int16_t(predicted);
    }
    // Picks the code but leaves the state alone; take must follow with that code. From a fresh
    // state (step 7), sample 100 gives code 7, take moves predicted to 11, and the index goes to
    // 8, where the step is 16.
    int codeFor(int sample) const {
        const int step = kSteps[index];
        int diff = sample - predicted;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        if (diff >= step) code |= 4, diff -= step;
        if (diff >= step >> 1) code |= 2, diff -= step >> 1;
        if (diff >= step >> 2) code |= 1;
        return code;
    }
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putString(std::vector<uint8_t>& out, const std::string& s) {
    put32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// A cursor over borrowed bytes, which must outlive it. A take that fails moves nothing.
struct Reader {
    const uint8_t* at;
    size_t left;
    bool take(void* to, size_t n) {
        if (n > left) return false;
        std::memcpy(to, at, n);
        at += n;
        left -= n;
        return true;
    }
    bool get32(uint32_t& v) {
        uint8_t b[4];
        if (!take(b, 4)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool getString(std::string& s) {
        uint32_t n = 0;
        if (!get32(n) || n > 4096 || n > left) return false;
        s.assign(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return true;
    }
};

}  // namespace

std::vector<uint8_t> adpcmEncode(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out((samples.size() + 1) / 2, 0);
    Adpcm state;
    for (size_t i = 0; i < samples.size(); ++i) {
        const int code = state.codeFor(samples[i]);
        state.take(code);
        // Even samples fill the low four bits, odd ones the high four; an odd count leaves the
        // last high half zero.
        out[i / 2] |= uint8_t(code << (i % 2 ? 4 : 0));
    }
    return out;
}

std::vector<int16_t> adpcmDecode(const uint8_t* data, size_t bytes, size_t count) {
    // Two codes per byte, so a count beyond the data is cut down instead of reading past it.
    count = std::min(count, bytes * 2);
    std::vector<int16_t> out(count);
    Adpcm state;
    for (size_t i = 0; i < count; ++i) out[i] = state.take((data[i / 2] >> (i % 2 ? 4 : 0)) & 15);
    return out;
}

std::vector<uint8_t> encodeClipPack(const std::vector<PackedClip>& clips) {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    put32(out, uint32_t(clips.size()));
    for (const PackedClip& c : clips) {
        putString(out, c.key);
        putString(out, c.name);
        put32(out, uint32_t(c.rate));
        // A clip made at run time stores no codes, so its length comes from frames.
        put32(out, uint32_t(c.madeAtRunTime ? c.frames : c.samples.size()));
        out.push_back(c.madeAtRunTime ? 1 : 0);
        if (c.madeAtRunTime) continue;
        const std::vector<uint8_t> codes = adpcmEncode(c.samples);
        out.insert(out.end(), codes.begin(), codes.end());
    }
    return out;
}

// On failure out is left empty, since clips are gathered in a local list and moved over only at
// the end.
bool decodeClipPack(const uint8_t* data, size_t size, std::vector<PackedClip>& out, bool withSamples) {
    out.clear();
    Reader r{data, size};
    char magic[8] = {};
    uint32_t count = 0;
    if (!data || !r.take(magic, 8) || std::memcmp(magic, kMagic, 8) != 0 || !r.get32(count) || count > 100000)
        return false;
    std::vector<PackedClip> clips;
    for (uint32_t i = 0; i < count; ++i) {
        PackedClip c;
        uint32_t rate = 0, n = 0;
        uint8_t kind = 0;
        // The rate is checked before the length: at most 600 seconds, and 192000 * 600 still fits
        // in 32 bits.
        if (!r.getString(c.key) || !r.getString(c.name) || !r.get32(rate) || !r.get32(n) || rate < 8000 ||
            rate > 192000 || n > rate * 600u || !r.take(&kind, 1) || kind > 1)
            return false;
        c.rate = int(rate);
        c.frames = n;
        c.madeAtRunTime = kind == 1;
        if (c.madeAtRunTime) {
            clips.push_back(std::move(c));
            continue;
        }
        const size_t bytes = (size_t(n) + 1) / 2;
        if (bytes > r.left) return false;
        // Offset from the start of data, kept even without samples, so the codes can be found
        // later.
        c.codesAt = size_t(r.at - data);
        if (withSamples) c.samples = adpcmDecode(r.at, bytes, n);
        r.at += bytes;
        r.left -= bytes;
        clips.push_back(std::move(c));
    }
    // Leftover bytes after the last clip reject the whole pack.
    if (r.left != 0) return false;
    out = std::move(clips);
    return true;
}

// Only keys starting with 'n' can be anything but speech; the rest of such a key is looked up in
// lines first, then left to synthClipKind.
SoundKind clipKindOfKey(const std::string& key, const VoiceLines& lines) {
    if (key.empty() || key[0] != 'n') return SoundKind::Speech;
    const std::string name = key.substr(1);
    return lines.count(name) ? SoundKind::Speech : synthClipKind(name);
}

}  // namespace pw
