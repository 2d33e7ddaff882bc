#pragma once
// Where the play scene gets its sounds. Headless runs use silent clips of a plausible
// length; the windowed game installs a provider that speaks and synthesises them.
// Words, letter names and the girl's lines are SoundKind::Speech, the tunes Music.
#include <memory>
#include <string>

#include "engine/audio.h"

namespace pw {

class ClipProvider {
public:
    virtual ~ClipProvider() = default;
    // The spoken word of word number n.
    virtual ClipRef word(int n, const std::string& text);
    // The sound of one letter pickup.
    virtual ClipRef letter(char c);
    // Every other clip by a name of the scene's: "countDown", "yes", "no", "waw", "winMusic",
    // "run", "footsteps", "loveYou", "cool", "bestBody", "laugh", "keepCool", "singHamp",
    // "singPinko", "meo1", "meo2", "kityKity", "croak", "splash", "music", "initMusic", ...
    virtual ClipRef named(const std::string& name);
};

// The provider the scene builder uses; never null.
ClipProvider& clipProvider();
void setClipProvider(std::shared_ptr<ClipProvider> p);

}  // namespace pw
