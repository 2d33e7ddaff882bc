#pragma once
// The browser's sounds: the spoken clips from the pack made at build time, the synthesiser's
// made in the page. The scene loads with every clip's length from the pack; samples are made
// when a clip first plays, or before that, one clip at a time between frames.
#include <memory>
#include <string>
#include <vector>

#include "engine/clip_provider.h"

namespace pw {

class PackedClipProvider : public ClipProvider {
public:
    // A missing or damaged pack gives silent words and letters and synthesises the rest at
    // once; `problem` then says so in one line. `lines` are the clips that are her voice.
    PackedClipProvider(const std::string& packPath, VoiceLines lines, std::string& problem);

    ClipRef word(int n, const std::string& text) override;
    ClipRef letter(char c) override;
    ClipRef named(const std::string& name) override;

    // Makes the samples of one clip handed out that has none yet; false when none is left.
    bool makeNext();

private:
    ClipRef find(const std::string& key);

    VoiceLines lines_;
    std::shared_ptr<const std::vector<uint8_t>> pack_;
    struct Entry;
    std::shared_ptr<std::vector<Entry>> entries_;
    std::vector<ClipRef> pending_;  // handed out, samples not made yet
};

}  // namespace pw
