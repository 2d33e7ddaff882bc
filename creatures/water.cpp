#include "creatures/water.h"

#include <string>

#include "engine/visibility.h"

namespace pw {

void Water::firstFrame() { launch(redFraming(), "redFraming"); }

Routine Water::redFraming() {
    // No frames: no animation, and no relaunch that would never wait.
    if (watersM.empty()) co_return;
    if (indx < int(watersM.size())) {
        auto* r = object().getPart<Renderer>();
        // A frame with no sprite behind it leaves the texture as it is.
        if (r && r->sharedMaterial && indx < int(waters.size()))
            r->sharedMaterial->setTexture("_MainTex", waters[size_t(indx)].texture);
        co_await wait(0.05);
        launch(redFraming(), "redFraming");  // sees the old indx: the first frame shows twice
        ++indx;
        runtime().log(std::to_string(indx));
    } else {
        indx = 0;
        launch(redFraming(), "redFraming");
    }
}

}  // namespace pw
