#pragma once
// The pond: every object, place, template, clip and animation of the one play scene.
#include "engine/runtime.h"

namespace pw {

// Builds the play scene into the runtime; the runtime's scene builder calls it at every load.
void buildPlayScene(Runtime& rt);

// Makes the play scene the runtime's scene and loads it.
void loadPlayScene(Runtime& rt);

}  // namespace pw
