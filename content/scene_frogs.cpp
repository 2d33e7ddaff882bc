// The frogs round the pond, the splash of a dive, and the water's flip-book.
#include <string>
#include <vector>

#include "content/clips.h"
#include "content/creature_scenes.h"
#include "content/scene_names.h"
#include "creatures/frog_controller.h"
#include "creatures/frogs.h"
#include "creatures/water.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/effects.h"
#include "engine/material.h"
#include "engine/physics.h"
#include "engine/visibility.h"
#include "game/globals.h"

namespace pw {

namespace {

constexpr int kWaterFrames = 16;
// The wandering frog comes out on the meadow south of the pond and heads for the water there.
const glm::vec3 kSpawnAnchor{0.0f, 0.0f, 8.5f};
const glm::vec3 kLakeTarget{0.0f, 0.0f, 5.0f};
const glm::vec3 kLakeCircle{0.0f, 0.05f, 6.0f};
const glm::vec3 kPetFrog{-4.0f, 0.0f, 11.0f};
constexpr float kBodyLook = 1.8f;  // the frog mesh is small beside the girl

const char* const kAllStates[] = {"Idle", "Jump", "Crawl", "Tongue", "Swim", "Smashed", "TurnLeft", "TurnRight"};

// Every trigger leads to its state from the others. Only a smash cuts a jump short, so the
// "Idle" the frog asks for each frame never cuts it short; a state never restarts
// itself on its own trigger, so a trigger set every frame does not freeze it.
AnimationGraphRef frogGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->defaultState = "Idle";
        for (const char* t : kAllStates) g->triggers.push_back(t);
        auto state = [&](const char* name, float length, bool loop, std::vector<AnimationEvent> events,
                         glm::vec3 velocity = glm::vec3(0.0f), float turn = 0.0f) {
            g->states.push_back({name, length, loop, 1.0f, std::move(events), velocity, turn});
        };
        state("Idle", 2.0f, true, {{0.0f, "frogStopping"}});
        state("Jump", 0.8f, false, {{0.25f, "frogJumping"}}, {0.0f, 0.0f, 0.6f});
        state("Crawl", 1.6f, true, {{0.0f, "frogMoving"}}, {0.0f, 0.0f, 0.05f});
        state("Tongue", 0.6f, false, {});
        state("Swim", 1.0f, true, {}, {0.0f, 0.0f, 0.3f});
        state("Smashed", 1.0f, false, {});
        state("TurnLeft", 0.5f, false, {}, glm::vec3(0.0f), -180.0f);   // a quarter turn
        state("TurnRight", 0.5f, false, {}, glm::vec3(0.0f), 180.0f);

        using C = AnimationCondition;
        // Tried in this order: a smash beats everything, "Idle" gives way to any other.
        const char* const byPriority[] = {"Smashed", "Jump", "Crawl", "Tongue", "Swim", "TurnLeft", "TurnRight", "Idle"};
        for (const char* to : byPriority) {
            const std::string target = to;
            for (const char* from : kAllStates) {
                const std::string source = from;
                if (source == target || (source == "Jump" && target != "Smashed")) continue;
                g->transitions.push_back({source, target, {{target, C::Kind::Trigger}}, false, 1.0f, 0});
            }
        }
        for (const char* done : {"Jump", "Tongue", "TurnLeft", "TurnRight"})
            g->transitions.push_back({done, "Idle", {}, true, 1.0f, 0});
        return g;
    }();
    return graph;
}

struct Skins {
    MaterialRef blue, balckOnRedSpot, orangeBlackBlue, redGreenBlack, yellow, yellowOnBlack;
};

MaterialRef skin(const std::string& name, glm::vec4 colour) {
    auto m = makeMaterial(name, colour);
    m->setTexture("_MainTex", name);
    return m;
}

Skins makeSkins() {
    return {skin("frogBlue", {0.2f, 0.45f, 0.95f, 1.0f}),       skin("frogBalckOnRedSpot", {0.15f, 0.1f, 0.1f, 1.0f}),
            skin("frogOrangeBlackBlue", {1.0f, 0.55f, 0.15f, 1.0f}), skin("frogRedGreenBlack", {0.85f, 0.2f, 0.15f, 1.0f}),
            skin("frogYellow", {1.0f, 0.9f, 0.2f, 1.0f}),        skin("frogYellowOnBlack", {0.9f, 0.8f, 0.1f, 1.0f})};
}

// The frog's look on a child, so that its collision volume keeps its own size.
SceneObject& frogBody(SceneObject& root) {
    SceneObject& body = root.runtime().create("frogsBody", &root);
    body.localScale = glm::vec3(kBodyLook);
    auto& r = body.addPart<Renderer>();
    r.mesh = "frog";
    r.boundsCenter = {0.0f, 0.1f, 0.0f};
    r.boundsRadius = 0.25f;
    return body;
}

TemplateRef wanderingFrog() {
    return makeTemplate("frog", [](SceneObject& root) {
        root.localRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));  // facing the pond
        root.addPart<AnimationController>().graph = frogGraph();
        auto& capsule = root.addPart<Shape>();
        capsule.kind = ShapeKind::Capsule;
        capsule.radius = 0.15f;
        capsule.height = 0.3f;
        capsule.center = {0.0f, 0.15f, 0.0f};
        // Contacts need a trigger on one side, and the girl's capsule is solid: without a
        // trigger of its own the frog never heard of her. This one sits over the frog, clear
        // of the water's volume (0.3 high), so that the dive still comes from the capsule
        // alone, as before, and a girl running over the frog meets it.
        auto& feel = root.addPart<Shape>();
        feel.kind = ShapeKind::Sphere;
        feel.isTrigger = true;
        feel.radius = 0.3f;
        feel.center = {0.0f, 0.65f, 0.0f};
        // Held up by the ground while the capsule is on; falls through once it dives.
        root.addPart<RigidBody>();
        root.addPart<AudioSource>().clip = clipProvider().named("croak");
        SceneObject& body = frogBody(root);
        auto& mine = root.addPart<FrogMine>();
        mine.frog = &root;
        mine.frogsBody = &body;
    });
}

TemplateRef gutsTemplate() {
    return makeTemplate("guts", [](SceneObject& root) {
        root.tag = "Guts";
        auto& fx = root.addPart<ParticleEffect>();
        fx.look = "guts";
        fx.duration = 1.5f;
    });
}

// The object in the tree that draws the water.
SceneObject* waterSurface(SceneObject& o) {
    for (Renderer* r : o.getParts<Renderer>())
        if (r->mesh == "water") return &o;
    for (SceneObject* c : o.children())
        if (SceneObject* w = waterSurface(*c)) return w;
    return nullptr;
}

void buildSplash(Runtime& rt, Globals& g) {
    SceneObject* holder = g.splasher ? g.splasher.get() : rt.findByName(names::kSplasher);
    if (!holder) {
        holder = &rt.create(names::kSplasher);
        holder->setPosition({0.0f, 0.05f, 0.0f});
    }
    g.splasher = holder;
    holder->addPart<AudioSource>().clip = clipProvider().named("splash");
    SceneObject& fxObj = rt.create("splash", holder);
    auto& fx = fxObj.addPart<ParticleEffect>();
    fx.look = "splash";
    fx.playOnStart = false;
    holder->addPart<Splasher>().splasher = &fx;
}

void buildWater(Runtime& rt) {
    SceneObject* pond = rt.findByName(names::kPond);
    SceneObject* surface = pond ? waterSurface(*pond) : nullptr;
    if (!surface) return;
    Renderer* r = nullptr;
    for (Renderer* each : surface->getParts<Renderer>())
        if (each->mesh == "water") r = each;
    if (!r->sharedMaterial) r->sharedMaterial = makeMaterial("pondWater", r->colour);
    r->sharedMaterial->setTexture("_MainTex", "water0");
    auto& w = surface->addPart<Water>();
    for (int i = 0; i < kWaterFrames; ++i) {
        w.waters.push_back(Sprite{"water" + std::to_string(i)});
        w.watersM.push_back(makeMaterial("water" + std::to_string(i)));
    }
}

void buildPetFrog(Runtime& rt) {
    SceneObject& pet = rt.create("pondFrog");
    pet.setPosition(kPetFrog);
    pet.setRotation(glm::angleAxis(glm::radians(150.0f), glm::vec3(0, 1, 0)));
    pet.addPart<AnimationController>().graph = frogGraph();
    SceneObject& body = frogBody(pet);
    const Skins s = makeSkins();
    auto& fc = pet.addPart<FrogController>();
    fc.frog = &pet;
    fc.frogsBody = &body;
    fc.blue = s.blue;
    fc.balckOnRedSpot = s.balckOnRedSpot;
    fc.orangeBlackBlue = s.orangeBlackBlue;
    fc.redGreenBlack = s.redGreenBlack;
    fc.yellow = s.yellow;
    fc.yellowOnBlack = s.yellowOnBlack;
    fc.guts = gutsTemplate();
    pet.addPart<FrogKeys>().controller = &fc;
}

}  // namespace

void buildFrogsAndWater(Runtime& rt, Globals& g) {
    buildSplash(rt, g);
    buildWater(rt);

    // The water as two flat squares, one turned by 45 degrees: their eight corners reach the
    // water's edge and stay inside the ring of stones, so nothing on the meadow touches them.
    // "lake" in the names makes a frog dive.
    SceneObject& lake = rt.create("lakeWater");
    SceneObject& turned = rt.create("lakeWater turned", &lake);
    turned.localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    for (SceneObject* o : {&lake, &turned}) {
        auto& volume = o->addPart<Shape>();
        volume.kind = ShapeKind::Box;
        volume.isTrigger = true;
        volume.size = {9.9f, 0.6f, 9.9f};  // corners 7 from the middle
    }

    SceneObject& anchor = rt.create("frogAnchor");
    anchor.setPosition(kSpawnAnchor);
    SceneObject& target = rt.create("frogLakeTarget");
    target.setPosition(kLakeTarget);
    SceneObject& circle = rt.create("frogCircle");
    circle.setPosition(kLakeCircle);
    auto& pad = circle.addPart<Renderer>();
    pad.mesh = "lilypad";
    pad.colour = {0.3f, 0.6f, 0.25f, 1.0f};
    circle.addPart<FrogPlace>();

    SceneObject& makerObj = rt.create("frogMaker");
    auto& maker = makerObj.addPart<FrogMaker>();
    maker.frog = wanderingFrog();
    maker.frogP1 = &anchor;
    maker.lake1 = &target;
    maker.lakeCircle = &circle;

    buildPetFrog(rt);
}

}  // namespace pw
