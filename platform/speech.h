#pragma once
// Spoken sounds: the dictionary's words, the letter names and the girl's voice lines
// through espeak-ng; every other named clip comes from the synthesiser.
#include <memory>
#include <string>
#include <vector>

#include "content/clips.h"
#include "platform/voice_lines.h"

namespace pw {

// Speaks on first request and keeps the clip, so the scene builder asking for every word
// costs well under a second. Without espeak-ng data, words and letters are silent clips of
// a plausible length and the voice lines are synthesised; one warning goes to stderr.
// A provider is used from one thread.
std::shared_ptr<ClipProvider> makeSpeechClipProvider();
// The same with espeak-ng's data looked for in `dataPath` (empty: the installed data).
// Only the first use of speech in a process decides where the data comes from.
std::shared_ptr<ClipProvider> makeSpeechClipProvider(const std::string& dataPath);

// The same, with every clip a scene load asks for (word n spoken from words[n], the letters
// a to z, the named clips) made at once on a thread of its own. The clips are taken from
// `cacheDir` when an earlier run with the same words and the same espeak-ng left them there,
// and written there otherwise (an empty `cacheDir` keeps nothing on disk). A request waits
// until the clips are ready. Clips from the cache know their length at once and read their
// samples from the file when first played.
std::shared_ptr<ClipProvider> makePreparedClipProvider(std::vector<std::string> words, std::string cacheDir);

// $XDG_CACHE_HOME/pondwords, else ~/.cache/pondwords; empty when neither is set.
std::string defaultClipCacheDir();

// The one-line warning when speech is unavailable, empty while it works.
std::string speechProblem();

}  // namespace pw
