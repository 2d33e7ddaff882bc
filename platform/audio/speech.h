#pragma once
// Spoken sounds: the dictionary's words, the letter names and the girl's voice lines
// through espeak-ng; every other named clip comes from the synthesiser.
#include <memory>
#include <string>
#include <vector>

#include "engine/clip_provider.h"

namespace pw {

// Speaks on first request and keeps the clip, so the scene builder asking for every word
// costs well under a second. Without espeak-ng data, words and letters are silent clips of
// a plausible length and the voice lines are synthesised; one warning goes to stderr.
// A named clip in `lines` is spoken in the girl's voice. A provider is used from one thread.
// espeak-ng's data is looked for in `dataPath` (empty: the installed data); only the first
// use of speech in a process decides where the data comes from.
std::shared_ptr<ClipProvider> makeSpeechClipProvider(VoiceLines lines, const std::string& dataPath = {});

// The same, with every clip a scene load asks for (word n spoken from request.words[n], the
// letters a to z, the voice lines and the synthesiser's sounds) made at once on a thread of its own. The clips are taken from
// `cacheDir` when an earlier run with the same request and the same espeak-ng left them there,
// and written there otherwise (an empty `cacheDir` keeps nothing on disk). A request waits
// until the clips are ready. Clips from the cache know their length at once and read their
// samples from the file when first played.
std::shared_ptr<ClipProvider> makePreparedClipProvider(ClipRequest request, std::string cacheDir);

// $XDG_CACHE_HOME/pondwords, else ~/.cache/pondwords; empty when neither is set.
std::string defaultClipCacheDir();

// The one-line warning when speech is unavailable, empty while it works.
std::string speechProblem();

}  // namespace pw
