#pragma once
// The clips the play scene is built with. Headless runs use silent clips of a plausible
// length; the windowed game installs a provider that speaks and synthesises them.
#include <memory>
#include <string>

#include "engine/clip_provider.h"

namespace pw {

// The scene's named clips are: "countDown", "yes", "no", "waw", "winMusic", "run",
// "footsteps", "loveYou", "cool", "bestBody", "laugh", "keepCool", "singHamp", "singPinko",
// "meo1", "meo2", "kityKity", "croak", "splash", "music", "initMusic", ...
class SilentSceneClips : public ClipProvider {
public:
    ClipRef named(const std::string& name) override;
};

// The girl's voice lines: clip name and what she says.
const VoiceLines& girlVoiceLines();

// Everything a platform should have spoken before play: the dictionary's words and her lines.
ClipRequest sceneClipRequest();

// The provider the scene builder uses; never null.
ClipProvider& clipProvider();
void setClipProvider(std::shared_ptr<ClipProvider> p);

}  // namespace pw
