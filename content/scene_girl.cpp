#include "content/clips.h"
#include "content/scene_build.h"
#include "content/scene_layout.h"
#include "content/scene_names.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "game/globals.h"
#include "player/cameras.h"
#include "player/girl_controller.h"
#include "player/voices.h"

namespace pw::scene {

namespace {
AnimationGraphRef girlGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->bools = {"isRunning"};
        g->defaultState = "Idle";
        g->states.push_back({"Idle", 2.0f, true, 1.0f, {}});
        g->states.push_back({"Run", 0.7f, true, 1.0f, {}});
        // The end of the win jump asks for the next word.
        g->states.push_back({"Jump", 1.2f, false, 1.0f, {{1.0f, "wordWinning"}}});
        g->states.push_back({"Falls", 1.0f, false, 1.0f, {}});
        using C = AnimationCondition;
        g->transitions.push_back({"Idle", "Run", {{"isRunning", C::Kind::IsTrue}}});
        g->transitions.push_back({"Run", "Idle", {{"isRunning", C::Kind::IsFalse}}});
        g->transitions.push_back({"Jump", "Idle", {}, true, 1.0f});
        g->transitions.push_back({"Falls", "Idle", {}, true, 1.0f});
        return g;
    }();
    return graph;
}
}  // namespace

void buildGirl(Build& b) {
    Runtime& rt = b.rt;
    ClipProvider& clips = clipProvider();

    // The voice set the girl draws four of her lines from.
    SceneObject& voicesObject = rt.create(names::kVoices);
    auto& v = voicesObject.addPart<Voices>();
    v.laugh = clips.named("laugh");
    v.amazing = clips.named("amazing");
    v.byBy = clips.named("byBy");
    v.haveAniceDay = clips.named("haveAniceDay");
    v.kityKity = clips.named("kityKity");
    v.relax = clips.named("relax");
    v.seeYa = clips.named("seeYa");
    v.singPinko = clips.named("singPinko");
    v.singHamp = clips.named("singHamp");
    v.keepCool = clips.named("keepCool");

    SceneObject& girl = rt.create(names::kGirl);
    girl.tag = "Player";
    girl.setPosition(layout::kGirlStart);
    girl.setRotation(yawDegrees(180.0f));  // facing the pond
    auto& look = girl.addPart<Renderer>();
    look.mesh = "girl";
    look.boundsCenter = {0.0f, 0.8f, 0.0f};
    look.boundsRadius = 0.9f;
    auto& mover = girl.addPart<CharacterMover>();
    mover.radius = 0.3f;
    mover.height = 1.6f;
    auto& capsule = girl.addPart<Shape>();
    capsule.kind = ShapeKind::Capsule;
    capsule.radius = 0.3f;
    capsule.height = 1.6f;
    capsule.center = {0.0f, 0.8f, 0.0f};
    auto& body = girl.addPart<RigidBody>();
    body.kinematic = true;
    body.useGravity = false;
    // Footsteps first: the girl takes her first source as her footsteps.
    auto& steps = girl.addPart<AudioSource>();
    steps.clip = clips.named("footsteps");
    steps.loop = true;
    auto& voice = girl.addPart<AudioSource>();
    auto& anim = girl.addPart<AnimationController>();
    anim.graph = girlGraph();

    auto& gc = girl.addPart<GirlController>();
    gc.voisesGO = &voicesObject;
    gc.joystick = b.joystick;
    gc.rndWord = &voice;
    // The pond is wide: at one unit a second a word took minutes to spell.
    gc.walkDirection = -4.0f;

    b.girl = &girl;
    b.game.theGirl = &girl;
}

void buildCameras(Build& b) {
    Runtime& rt = b.rt;
    // Behind the girl and above her, looking over her shoulder at the pond.
    SceneObject& main = rt.create(names::kMainCamera);
    main.setPosition(b.girl->position() + glm::vec3(0.0f, 7.0f, 10.0f));
    main.setRotation(yawDegrees(180.0f) * glm::angleAxis(glm::radians(33.0f), glm::vec3(1, 0, 0)));
    auto& cam = main.addPart<Camera>();
    cam.depth = 0;
    main.addPart<CameraController>().player = b.girl;
    b.mainCamera = &cam;
    b.game.mainCam = &main;

    // In front of her, looking back at her face; the camera button switches to it.
    SceneObject& face = rt.create(names::kFaceCamera);
    face.setPosition(b.girl->position() + glm::vec3(0.0f, 1.6f, -3.0f));
    face.setRotation(glm::angleAxis(glm::radians(8.0f), glm::vec3(1, 0, 0)));
    auto& faceCam = face.addPart<Camera>();
    faceCam.depth = 1;
    auto& orbit = face.addPart<RotateCamFrog>();
    orbit.targetObj = b.girl;
    orbit.keepPlaceByTarget();  // switched on mid-word, it finds her face again
    face.hide();
    b.faceCamera = &faceCam;
}

}  // namespace pw::scene
