#include "content/play_scene.h"

#include "content/clips.h"
#include "content/creature_scenes.h"
#include "content/scene_build.h"
#include "content/scene_names.h"
#include "engine/audio.h"
#include "game/globals.h"
#include "game/singltons.h"
#include "player/girl_controller.h"

namespace pw {

void buildPlayScene(Runtime& rt) {
    ClipProvider& clips = clipProvider();

    // The holder comes first: a reload brings a second one, which removes itself.
    rt.create(names::kHolder).addPart<Singltons>();

    SceneObject& controller = rt.create(names::kController);
    auto& g = controller.addPart<Globals>();
    controller.addPart<AudioSource>();  // the controller's own voice: the first source on its object
    SceneObject& bg = rt.create(names::kBgMusic, &controller);
    auto& bgSource = bg.addPart<AudioSource>();
    bgSource.clip = clips.named("music");
    bgSource.loop = true;
    g.bgMusicSource = &bgSource;
    SceneObject& init = rt.create(names::kInitMusic, &controller);
    auto& initSource = init.addPart<AudioSource>();
    initSource.clip = clips.named("initMusic");
    initSource.loop = true;
    initSource.play();  // heard until the first level starts
    g.initMusicSource = &initSource;

    g.wawClip = clips.named("waw");
    g.countDownClip = clips.named("countDown");
    g.noClip = clips.named("no");
    g.yesClip = clips.named("yes");
    g.runClip = clips.named("run");
    g.winMusClip = clips.named("winMusic");
    // Three lines of the record that no step plays; the scene still gives them their clips.
    g.youAreRightClip = clips.named("youAreRight");
    g.helloClip = clips.named("hello");
    g.yohoClip = clips.named("yoho");
    g.loveYouClip = clips.named("loveYou");
    g.coolClip = clips.named("cool");
    g.bestBodyClip = clips.named("bestBody");

    scene::Build b{rt, g};
    scene::buildWorld(b);
    scene::buildGirl(b);
    scene::buildCameras(b);
    scene::buildUi(b);
    if (auto* gc = b.girl->getPart<GirlController>()) gc->joystick = b.joystick;
    scene::buildTemplates(b);
    buildFrogsAndWater(rt, g);
    buildWildlife(rt, g);
}

void loadPlayScene(Runtime& rt) {
    rt.setSceneBuilder([](Runtime& r) { buildPlayScene(r); });
    rt.loadScene();
}

}  // namespace pw
