/*
 * Looks up the browser's clips by key in an index read from the pack, and hands each out with its
 * length known but its samples still to be made. The constructor fills entries_; word, letter and
 * named build a key and ask find, which creates the clip on its first request and queues it in
 * pending_. makeNext works that queue off, at most one clip made a call. A key the index lacks
 * goes to the base class, a named clip to the synthesiser first.
 */
#include "platform/audio/packed_clips_web.h"

#include <cstdio>
#include <map>

#include "platform/audio/clip_pack.h"
#include "platform/audio/synth.h"

namespace pw {

struct PackedClipProvider::Entry {
    PackedClip clip;
    ClipRef made;  // once handed out
};

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

PackedClipProvider::PackedClipProvider(const std::string& packPath, VoiceLines lines, std::string& problem)
    : lines_(std::move(lines)), entries_(std::make_shared<std::vector<Entry>>()) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(readFile(packPath));
    std::vector<PackedClip> index;
    if (!decodeClipPack(bytes->data(), bytes->size(), index, false)) {
        problem = "the spoken words are missing or damaged (" + packPath + "); words are silent";
        return;
    }
    // Kept only once the index has been read: each codesAt counts from the start of these bytes.
    pack_ = std::move(bytes);
    for (PackedClip& c : index) entries_->push_back({std::move(c), nullptr});
}

ClipRef PackedClipProvider::find(const std::string& key) {
    for (Entry& e : *entries_) {
        if (e.clip.key != key) continue;
        if (!e.made) {
            const PackedClip& c = e.clip;
            AudioClip::Maker make;
            if (c.madeAtRunTime) {
                make = [name = c.name, rate = c.rate] {
                    ClipRef s = synthesiseClip(name, rate);
                    return s ? s->samples() : AudioClip::Samples{};
                };
            } else {
                // The maker shares ownership of the pack, so the bytes stay while a clip may still
                // decode them. An odd count rounds up to a whole byte: 5 samples take 3 bytes.
                make = [pack = pack_, at = c.codesAt, n = c.frames] {
                    return adpcmDecode(pack->data() + at, (n + 1) / 2, n);
                };
            }
            auto clip = std::make_shared<AudioClip>(c.name, c.rate, c.frames, std::move(make));
            clip->kind = clipKindOfKey(c.key, lines_);  // the mix ducks the rest under speech
            e.made = std::move(clip);
            pending_.push_back(e.made);
        }
        return e.made;
    }
    return nullptr;
}

ClipRef PackedClipProvider::word(int n, const std::string& text) {
    if (ClipRef c = find(packedWordKey(n, text))) return c;
    return ClipProvider::word(n, text);
}

ClipRef PackedClipProvider::letter(char c) {
    if (ClipRef clip = find(packedLetterKey(c))) return clip;
    return ClipProvider::letter(c);
}

ClipRef PackedClipProvider::named(const std::string& name) {
    if (ClipRef c = find(packedNamedKey(name))) return c;
    // Not in the pack (or no pack): made now.
    const std::string key = packedNamedKey(name);
    PackedClip c;
    c.key = key;
    // Her line's stand-in is speech to the mix, as the spoken line would be.
    ClipRef made = synthesiseClip(name, 22050, lines_.count(name) ? std::optional(SoundKind::Speech) : std::nullopt);
    if (!made) made = ClipProvider::named(name);
    entries_->push_back({std::move(c), made});
    return made;
}

bool PackedClipProvider::makeNext() {
    while (!pending_.empty()) {
        // The clip handed out last goes first. One whose samples were made meanwhile, by being
        // played, is dropped without using up the call.
        ClipRef c = std::move(pending_.back());
        pending_.pop_back();
        if (!c->samplesMade()) {
            c->samples();
            return true;
        }
    }
    return false;
}

}  // namespace pw
