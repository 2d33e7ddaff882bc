#include <cmath>

#include "content/scene_build.h"
#include "content/scene_layout.h"
#include "content/scene_names.h"
#include "engine/physics.h"
#include "game/globals.h"

namespace pw::scene {

namespace {
constexpr float kPi = 3.14159265358979f;
const glm::vec4 kGrass{0.42f, 0.68f, 0.3f, 1.0f};
const glm::vec4 kWater{0.25f, 0.5f, 0.8f, 0.85f};
const glm::vec4 kStone{0.55f, 0.55f, 0.52f, 1.0f};
const glm::vec4 kLeaf{0.2f, 0.5f, 0.22f, 1.0f};

SceneObject& solid(Runtime& rt, const std::string& name, glm::vec3 at, float radius, SceneObject* parent) {
    SceneObject& o = rt.create(name, parent);
    o.setPosition(at);
    auto& s = o.addPart<Shape>();
    s.kind = ShapeKind::Sphere;
    s.radius = radius;
    s.center = glm::vec3(0.0f, radius * 0.5f, 0.0f);
    return o;
}

std::vector<Ref<SceneObject>> places(Runtime& rt, const std::string& prefix, const std::vector<glm::vec3>& at,
                                     SceneObject* parent) {
    std::vector<Ref<SceneObject>> out;
    for (size_t i = 0; i < at.size(); ++i) {
        SceneObject& p = rt.create(prefix + std::to_string(i + 1), parent);
        p.setPosition(at[i]);
        out.emplace_back(&p);
    }
    return out;
}

glm::vec3 polar(float radius, float degrees, float y = 0.0f) {
    const float a = degrees * kPi / 180.0f;
    return {radius * std::cos(a), y, radius * std::sin(a)};
}
}  // namespace

glm::quat yawDegrees(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

SceneObject& prop(Runtime& rt, const std::string& name, const std::string& mesh, glm::vec3 position, glm::vec3 look,
                  glm::vec4 colour, SceneObject* parent) {
    SceneObject& o = rt.create(name, parent);
    o.setPosition(position);
    SceneObject* drawn = &o;
    if (look != glm::vec3(1.0f)) {
        // The look is scaled on a child, so that shapes on the object keep their own size.
        drawn = &rt.create(name + " look", &o);
        drawn->localScale = look;
    }
    auto& r = drawn->addPart<Renderer>();
    r.mesh = mesh;
    r.colour = colour;
    return o;
}

void buildWorld(Build& b) {
    Runtime& rt = b.rt;
    Globals& g = b.game;
    rt.physics().groundHeight = [](float, float) { return 0.0f; };

    prop(rt, names::kGround, "ground", {0, 0, 0}, {0.4f, 1.0f, 0.4f}, kGrass);  // a disc of radius 40
    prop(rt, names::kSky, "sky", {0, 0, 0}, glm::vec3(300.0f), {0.6f, 0.8f, 1.0f, 1.0f});
    SceneObject& sun = rt.create(names::kSun);
    sun.setPosition({0, 40, 0});
    // Low from the south-west, so that the letters' faces catch the light.
    sun.setRotation(yawDegrees(30.0f) * glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0)));

    // The pond and what grows in it.
    const float pondR = layout::kPondRadius;  // the water mesh is a disc of radius 1
    SceneObject& pond = prop(rt, names::kPond, "water", {0, 0.02f, 0}, {pondR, 1.0f, pondR}, kWater);
    for (int i = 0; i < 6; ++i)
        prop(rt, "lilypad" + std::to_string(i + 1), "lilypad", polar(2.0f + 0.6f * float(i), 60.0f * float(i), 0.04f),
             glm::vec3(1.1f), {0.3f, 0.65f, 0.25f, 1.0f}, &pond);
    // The stone ring at the water's edge: neighbours overlap, so there is no gap to slip through.
    SceneObject& edge = rt.create("pondEdge");
    const int stones = 32;
    for (int i = 0; i < stones; ++i) {
        const float deg = 360.0f * float(i) / float(stones);
        SceneObject& s = solid(rt, "edgeStone" + std::to_string(i + 1),
                               polar(layout::kEdgeRingRadius, deg), layout::kEdgeStoneRadius, &edge);
        if (i % 2 == 0) {
            auto& r = rt.create("edgeStone look", &s).addPart<Renderer>();
            r.mesh = "rock";
            r.colour = kStone;
            r.object().localScale = {2.0f, 0.8f, 2.0f};  // rocks are 0.8 wide at scale 1
        }
        prop(rt, "reed" + std::to_string(i + 1), "reed", polar(layout::kPondRadius - 0.3f, deg + 5.0f),
             glm::vec3(1.0f), {0.45f, 0.6f, 0.25f, 1.0f}, &edge);
    }

    // Rocks and trees on the meadow.
    SceneObject& meadow = rt.create("meadow");
    int n = 0;
    for (const auto& o : layout::obstacles()) {
        ++n;
        const bool rock = o.radius > 0.55f;
        SceneObject& s = solid(rt, (rock ? "rock" : "tree") + std::to_string(n), o.position, o.radius, &meadow);
        auto& look = rt.create(s.name + " look", &s);
        look.localScale = rock ? glm::vec3(1.5f, 1.2f, 1.5f) : glm::vec3(1.2f);
        auto& r = look.addPart<Renderer>();
        r.mesh = rock ? "rock" : "tree";
        r.colour = rock ? kStone : kLeaf;
    }

    // The fence of bushes round the meadow.
    SceneObject& fence = rt.create("fence");
    const int bushes = 40;
    for (int i = 0; i < bushes; ++i) {
        const float deg = 360.0f * float(i) / float(bushes);
        SceneObject& o = rt.create("bush" + std::to_string(i + 1), &fence);
        o.setPosition(polar(layout::kFenceRadius, deg));
        o.setRotation(yawDegrees(-deg));  // local x along the fence
        auto& s = o.addPart<Shape>();
        s.kind = ShapeKind::Box;
        s.size = {5.2f, 2.0f, 1.2f};  // no gap the girl fits through
        s.center = {0.0f, 1.0f, 0.0f};
        auto& look = rt.create("bush look", &o);
        // Low and wide: the follow camera stands outside the fence when she is near it.
        look.localScale = {4.4f, 0.9f, 1.4f};  // bushes are 1.2 wide at scale 1
        auto& r = look.addPart<Renderer>();
        r.mesh = "bush";
        r.colour = kLeaf;
    }

    // Letter places.
    SceneObject& letterPlaces = rt.create(names::kLetterPlaces);
    g.LettersPlaces = places(rt, "letterPlace", layout::letterPlaces(), &letterPlaces);

    // Kitty places: two in each quarter, between the first two letter rings.
    SceneObject& kittyPlaces = rt.create("kittyPlaces");
    std::vector<Ref<SceneObject>>* groups[] = {&g.kittyPlaces1, &g.kittyPlaces2, &g.kittyPlaces3, &g.kittyPlaces4};
    for (int q = 0; q < 4; ++q) {
        const float deg = 45.0f + 90.0f * float(q);
        *groups[q] = places(rt, "kittyPlace" + std::to_string(q + 1) + "_",
                            {polar(10.75f, deg - 7.0f), polar(10.75f, deg + 7.0f)}, &kittyPlaces);
    }

    // Bird places: four groups of four; all names the same length, so none holds another.
    SceneObject& birdPlaces = rt.create("birdPlaces");
    std::vector<Ref<SceneObject>>* birdGroups[] = {&g.birdsPlacesG1, &g.birdsPlacesG2, &g.birdsPlacesG3,
                                                   &g.birdsPlacesG4};
    for (int q = 0; q < 4; ++q) {
        std::vector<glm::vec3> at;
        for (int i = 0; i < 4; ++i) at.push_back(polar(18.3f + 2.4f * float(i % 2), 90.0f * float(q) + 18.0f * float(i) + 10.0f));
        *birdGroups[q] = places(rt, "birdPlace" + std::string(1, char('A' + q)), at, &birdPlaces);
    }

    // Butterflies cross from one side of the meadow to the other.
    SceneObject& sides = rt.create("butterflySides");
    g.SidesBflyPlaces1 = places(rt, "bflySideW", {{-21.0f, 1.0f, -6.0f}, {-21.0f, 1.0f, 5.0f}}, &sides);
    g.SidesBflyPlaces2 = places(rt, "bflySideE", {{21.0f, 1.0f, -5.0f}, {21.0f, 1.0f, 6.0f}}, &sides);

    SceneObject& splasher = rt.create(names::kSplasher);
    splasher.setPosition({0.0f, 0.05f, 0.0f});
    g.splasher = &splasher;
}

}  // namespace pw::scene
