/*
 * Keeps the first holder alive across scene loads and destroys any later one, so curWord is kept.
 */
#include "game/singltons.h"

#include "engine/runtime.h"

namespace pw {

Ref<Singltons> Singltons::instance;

void Singltons::created() {
    if (instance && instance.get() != this) {
        runtime().destroy(&object());
        return;
    }
    if (!instance) instance = Ref<Singltons>(this);
    runtime().surviveLoads(object());
}

}  // namespace pw
