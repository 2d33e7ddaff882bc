#pragma once
// The browser's sounds: the spoken clips from the pack made at build time, the rest
// synthesised on first request (the scene load asks for them all).
#include <memory>
#include <string>

#include "content/clips.h"

namespace pw {

// A missing or damaged pack gives silent words and letters; `problem` then says so in one line.
std::shared_ptr<ClipProvider> makePackedClipProvider(const std::string& packPath, std::string& problem);

}  // namespace pw
