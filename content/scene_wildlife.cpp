// The pond's wildlife and living scenery: kitties, birds, butterflies with their catchers,
// a pinwheel and a sunflower that turns to the camera.
#include <string>
#include <vector>

#include "content/clips.h"
#include "content/creature_scenes.h"
#include "content/scene_build.h"
#include "content/scene_names.h"
#include "creatures/birds.h"
#include "creatures/butterflies.h"
#include "creatures/kitty.h"
#include "creatures/scenery.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/visibility.h"
#include "game/globals.h"

namespace pw {

namespace {

AnimationGraphRef kittyGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->defaultState = "kitIdle";
        g->states.push_back({"kitIdle", 2.0f, true, 1.0f, {}});
        g->states.push_back({"kitRun", 0.5f, true, 1.0f, {}});
        g->states.push_back({"kitJump", 0.6f, false, 1.0f, {}});
        g->transitions.push_back({"kitJump", "kitIdle", {}, true, 1.0f});
        return g;
    }();
    return graph;
}

// The landing clip ends before a bird at speed 1 glides from the ring's inner edge (0.3)
// onto its place (0.29 s), since arriving replays "Idle" over it every frame.
constexpr float kBirdSpeed = 1.0f;
constexpr float kLandingSeconds = 0.25f;

AnimationGraphRef birdGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->defaultState = "Idle";
        g->bools = {"flying"};
        g->states.push_back({"Idle", 1.5f, true, 1.0f, {}});
        g->states.push_back({"peck", 0.8f, true, 1.0f, {}});
        g->states.push_back({"ruffle", 1.0f, true, 1.0f, {}});
        g->states.push_back({"sing", 1.2f, true, 1.0f, {}});
        g->states.push_back({"fly", 0.3f, true, 1.0f, {}});
        g->states.push_back({"landing", kLandingSeconds, false, 1.0f, {{1.0f, "hasLanded"}}});
        // A flight decided by the perch sequence only sets the parameter.
        g->transitions.push_back({"", "fly", {{"flying", AnimationCondition::Kind::IsTrue}}});
        return g;
    }();
    return graph;
}

AnimationGraphRef butterflyGraph() {
    static const AnimationGraphRef graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->defaultState = "fly 0";
        g->states.push_back({"fly 0", 0.35f, true, 1.0f, {}});
        return g;
    }();
    return graph;
}

TemplateRef kittyTemplate() {
    return makeTemplate(names::kKitty, [](SceneObject& root) {
        auto& r = root.addPart<Renderer>();
        r.mesh = "kitty";
        r.boundsCenter = {0.0f, 0.25f, 0.0f};
        auto& box = root.addPart<Shape>();
        box.kind = ShapeKind::Box;
        box.isTrigger = true;
        box.size = {0.4f, 0.5f, 0.7f};
        box.center = {0.0f, 0.25f, 0.0f};
        // A body of its own, so that it notices the stones and bushes it walks into.
        auto& body = root.addPart<RigidBody>();
        body.kinematic = true;
        body.useGravity = false;
        root.addPart<AudioSource>();
        root.addPart<AnimationController>().graph = kittyGraph();
        auto& k = root.addPart<Kitty>();
        ClipProvider& clips = clipProvider();
        k.meo1 = clips.named("meo1");
        k.meo2 = clips.named("meo2");
        k.KityKity = clips.named("kityKity");
    });
}

TemplateRef butterflyTemplate() {
    return makeTemplate("butterfly", [](SceneObject& root) {
        static const glm::vec4 wings[] = {
            {0.95f, 0.55f, 0.15f, 1.0f}, {0.55f, 0.75f, 1.0f, 1.0f}, {1.0f, 0.85f, 0.3f, 1.0f}, {0.95f, 0.5f, 0.8f, 1.0f}};
        static unsigned next = 0;
        root.addPart<AnimationController>().graph = butterflyGraph();
        root.addPart<Butterfly>().speed = 1.0f;  // 0.2 units a second: a swarm crosses in under two minutes
        // Copies stand at scale 0.1: a sphere of 0.1 in the world for the catchers to feel.
        auto& s = root.addPart<Shape>();
        s.kind = ShapeKind::Sphere;
        s.radius = 1.0f;
        auto& body = root.addPart<RigidBody>();
        body.kinematic = true;
        body.useGravity = false;
        SceneObject& look = root.runtime().create("butterfly look", &root);
        look.localScale = glm::vec3(6.0f);
        // The flight attitude pitches the body 90 degrees; the model is built level.
        look.localRotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
        auto& r = look.addPart<Renderer>();
        r.mesh = "butterfly";
        r.colour = wings[next++ % 4];
    });
}

// Bird places are told apart by name: no name may hold another.
void keepPlaceNamesApart(Globals& g) {
    std::vector<SceneObject*> all;
    for (auto* group : {&g.birdsPlacesG1, &g.birdsPlacesG2, &g.birdsPlacesG3, &g.birdsPlacesG4})
        for (auto& p : *group)
            if (p) all.push_back(p.get());
    bool clash = false;
    for (auto* a : all)
        for (auto* b : all)
            if (a != b && a->name.find(b->name) != std::string::npos) clash = true;
    if (!clash) return;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string n = std::to_string(100 + i);  // same length for each
        all[i]->name = "birdPlace#" + n;
    }
}

void buildBirds(Runtime& rt, Globals& g, SceneObject& parent) {
    keepPlaceNamesApart(g);
    const std::vector<Ref<SceneObject>>* groups[] = {&g.birdsPlacesG1, &g.birdsPlacesG2, &g.birdsPlacesG3,
                                                     &g.birdsPlacesG4};
    for (int q = 0; q < 4; ++q) {
        const auto& group = *groups[q];
        if (size_t(q) >= group.size() || !group[size_t(q)]) continue;
        const Ref<SceneObject> perch = group[size_t(q)];
        SceneObject& bird = scene::prop(rt, "bird" + std::to_string(q + 1), "bird", perch->position(),
                                        glm::vec3(1.6f), glm::vec4(1.0f), &parent);
        bird.setRotation(scene::yawDegrees(90.0f * float(q) + 30.0f));
        bird.addPart<AnimationController>().graph = birdGraph();
        auto& b = bird.addPart<Bird>();
        b.speed = kBirdSpeed;
        // Starting from its own perch, its first flight leaves from where it sits.
        b.place1 = perch;
        b.place2 = perch;
    }
}

void buildButterflies(Runtime& rt, SceneObject& parent) {
    SceneObject& maker = rt.create("butterflyMaker", &parent);
    maker.addPart<ButterfliesMaker>().butterfly = butterflyTemplate();
    // Over the water, where nothing but butterflies comes: a catcher removes whatever touches it.
    // Every swarm crosses the pond between heights 1 and 2.2; each side has its own catcher.
    for (float x : {-3.0f, 3.0f}) {
        SceneObject& c = rt.create(x < 0.0f ? "butterflyCatcherW" : "butterflyCatcherE", &parent);
        c.setPosition({x, 2.05f, 0.0f});
        auto& s = c.addPart<Shape>();
        s.kind = ShapeKind::Box;
        s.isTrigger = true;
        s.size = {0.6f, 2.5f, 12.6f};
        c.addPart<butterflyKiller>();
    }
}

void buildScenery(Runtime& rt, SceneObject& parent) {
    // A pinwheel on a post in the shallows, its wheel turned to the meadow.
    const glm::vec3 at{-4.2f, 0.0f, 4.6f};
    scene::prop(rt, "pinwheelPost", "cylinder", at + glm::vec3(0.0f, 0.7f, 0.0f), {0.06f, 1.4f, 0.06f},
                {0.55f, 0.4f, 0.25f, 1.0f}, &parent);
    SceneObject& wheel = rt.create("pinwheel", &parent);
    wheel.setPosition(at + glm::vec3(0.0f, 1.45f, 0.06f));
    wheel.addPart<DonoutRotation>();
    static const glm::vec4 blades[] = {
        {1.0f, 0.35f, 0.35f, 1.0f}, {1.0f, 0.85f, 0.25f, 1.0f}, {0.35f, 0.7f, 1.0f, 1.0f}, {0.5f, 0.9f, 0.4f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& blade = rt.create("pinwheel blade", &wheel);
        blade.localRotation = glm::angleAxis(glm::radians(90.0f * float(i)), glm::vec3(0, 0, 1));
        blade.localPosition = blade.localRotation * glm::vec3(0.0f, 0.22f, 0.0f);
        blade.localScale = {0.16f, 0.44f, 0.02f};
        auto& r = blade.addPart<Renderer>();
        r.mesh = "cube";
        r.colour = blades[i];
    }

    // A sunflower by the water whose head always turns to the main camera.
    const glm::vec3 stem{4.3f, 0.0f, 4.6f};
    scene::prop(rt, "sunflowerStem", "cylinder", stem + glm::vec3(0.0f, 0.6f, 0.0f), {0.05f, 1.2f, 0.05f},
                {0.3f, 0.6f, 0.25f, 1.0f}, &parent);
    SceneObject& head = rt.create("sunflower", &parent);
    head.setPosition(stem + glm::vec3(0.0f, 1.3f, 0.0f));
    head.addPart<particlesScript>();
    scene::prop(rt, "sunflower petals", "sphere", {0, 0, 0}, {0.7f, 0.7f, 0.06f}, {1.0f, 0.82f, 0.15f, 1.0f}, &head)
        .localPosition = glm::vec3(0.0f);
    scene::prop(rt, "sunflower heart", "sphere", {0, 0, 0}, {0.32f, 0.32f, 0.1f}, {0.45f, 0.28f, 0.12f, 1.0f}, &head)
        .localPosition = glm::vec3(0.0f, 0.0f, 0.03f);
}

}  // namespace

void buildWildlife(Runtime& rt, Globals& g) {
    g.kitty = kittyTemplate();
    SceneObject& root = rt.create("wildlife");
    buildBirds(rt, g, root);
    buildButterflies(rt, root);
    buildScenery(rt, root);
}

}  // namespace pw
