// Speaks every clip the play scene asks espeak-ng for (the words, the letter names, the girl's
// voice lines) and packs them into one file, for the browser's build, which cannot speak; the
// synthesiser's sounds go in by length only:
//   make_clip_pack OUT.pack
#include <cstdio>
#include <string>
#include <vector>

#include "content/clips.h"
#include "platform/audio/clip_pack.h"
#include "platform/audio/speech.h"
#include "platform/audio/synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_clip_pack OUT.pack\n");
        return 2;
    }
    const pw::ClipRequest request = pw::sceneClipRequest();
    auto speech = pw::makeSpeechClipProvider(request.voiceLines);
    std::vector<pw::PackedClip> clips;
    auto add = [&clips](std::string key, const pw::ClipRef& clip) {
        if (clip) clips.push_back({std::move(key), clip->name, clip->rate, clip->samples()});
    };
    const std::vector<std::string>& words = request.words;
    for (size_t n = 0; n < words.size(); ++n) add(pw::packedWordKey(int(n), words[n]), speech->word(int(n), words[n]));
    for (char c = 'a'; c <= 'z'; ++c) add(pw::packedLetterKey(c), speech->letter(c));
    // In the synthesiser's order, which names a stand-in for each of her lines too.
    for (const std::string& name : pw::synthClipNames()) {
        if (request.voiceLines.count(name)) {
            add(pw::packedNamedKey(name), speech->named(name));
        } else if (pw::ClipRef made = pw::synthesiseClip(name, 22050)) {
            // The synthesiser's own sounds are made in the page; the pack says how long each is.
            pw::PackedClip c{pw::packedNamedKey(name), made->name, made->rate, {}};
            c.frames = made->frames();
            c.madeAtRunTime = true;
            clips.push_back(std::move(c));
        }
    }
    // Silent stand-ins would ship a mute game: without the voice data there is no pack.
    if (const std::string problem = pw::speechProblem(); !problem.empty()) {
        std::fprintf(stderr, "make_clip_pack: %s\n", problem.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = pw::encodeClipPack(clips);
    const std::string temp = std::string(argv[1]) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), argv[1]) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "make_clip_pack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
