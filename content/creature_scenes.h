#pragma once
// The pond's creatures and living scenery, added to the play scene at every load.
#include "engine/runtime.h"

namespace pw {

class Globals;

// Frogs, their spawner and splash, and the water's flip-book.
void buildFrogsAndWater(Runtime& rt, Globals& g);
// Kitties, birds, butterflies and the scenery effects.
void buildWildlife(Runtime& rt, Globals& g);

}  // namespace pw
