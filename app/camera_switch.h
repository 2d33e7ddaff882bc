#pragma once
// The camera key (C in the window, `key c` in a script): the same switch as the camera button.
#include "engine/runtime.h"

namespace pw {

// Clicks the scene's camera button; a scene without one swaps its follow and orbit cameras.
void switchCamera(Runtime& rt);

}  // namespace pw
