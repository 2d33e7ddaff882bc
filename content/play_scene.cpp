#include "play_scene.h"

namespace pw {

void buildPlayScene(Runtime&) {}

void loadPlayScene(Runtime& rt) {
    rt.setSceneBuilder([](Runtime& r) { buildPlayScene(r); });
    rt.loadScene();
}

}  // namespace pw
