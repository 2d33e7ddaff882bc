/*
 * Serves sounds from one map of clips by key: words and letters come from the pack read at the
 * start, named clips are synthesised when first asked for and then kept, and the base class
 * answers for whatever is not found.
 */
#include "platform/web/packed_clips.h"

#include <cstdio>
#include <map>
#include <vector>

#include "platform/clip_pack.h"
#include "platform/synth.h"

namespace pw {

namespace {

class PackedClipProvider : public ClipProvider {
public:
    explicit PackedClipProvider(std::vector<PackedClip> clips) {
        // If a key occurs twice, the later clip replaces the earlier one.
        for (PackedClip& c : clips)
            clips_[c.key] = std::make_shared<AudioClip>(c.name, c.rate, std::move(c.samples));
    }

    ClipRef word(int n, const std::string& text) override {
        if (ClipRef c = find(packedWordKey(n, text))) return c;
        return ClipProvider::word(n, text);
    }

    ClipRef letter(char c) override {
        if (ClipRef clip = find(packedLetterKey(c))) return clip;
        return ClipProvider::letter(c);
    }

    ClipRef named(const std::string& name) override {
        // operator[] adds an empty slot for an unknown name, and the reference lets the result be
        // stored in it. A name that stays null is tried again at the next request.
        ClipRef& slot = clips_[packedNamedKey(name)];
        if (!slot) slot = synthesiseClip(name, 22050);
        if (!slot) slot = ClipProvider::named(name);
        return slot;
    }

private:
    ClipRef find(const std::string& key) const {
        auto it = clips_.find(key);
        return it == clips_.end() ? nullptr : it->second;
    }

    std::map<std::string, ClipRef> clips_;
};

}  // namespace

std::shared_ptr<ClipProvider> makePackedClipProvider(const std::string& packPath, std::string& problem) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(packPath.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(f);
    }
    std::vector<PackedClip> clips;
    // A file that cannot be opened arrives here as zero bytes; a provider is returned either way.
    if (!decodeClipPack(bytes.data(), bytes.size(), clips))
        problem = "the spoken words are missing or damaged (" + packPath + "); words are silent";
    return std::make_shared<PackedClipProvider>(std::move(clips));
}

}  // namespace pw
