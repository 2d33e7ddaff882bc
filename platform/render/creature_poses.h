#pragma once
// The pond's animals as jointed low-poly figures built in code, posed from their animation
// state, the girl's pose, and the looks of the particle effects. No GL here: the scene renderer uploads the
// parts once and draws each with the matrix its pose gives.
//
// Figures stand on y 0 and face +z; their left is -x (the world is left-handed). Sizes match
// the single-mesh models of the same name ("frog" 0.35 long, "kitty" 0.6, "bird" 0.3,
// "butterfly" 0.2 wide, built level).
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/meshes.h"

namespace pw {

enum class Creature { Frog, Kitty, Bird, Butterfly, Count };
// The creature a model name draws; false for every other model.
bool creatureFor(const std::string& model, Creature& out);

namespace frog {
enum Part { Body, Tongue, FrontLeft, FrontRight, HindLeft, HindRight, Count };
}
namespace kitty {
enum Part { Body, Head, Tail, FrontLeft, FrontRight, HindLeft, HindRight, Count };
}
namespace bird {
enum Part { Body, Head, WingLeft, WingRight, Tail, Legs, Count };
}
namespace butterfly {
enum Part { Body, WingLeft, WingRight, Count };
}

constexpr int kMaxFigureParts = 8;

struct FigurePart {
    MeshData mesh;    // built around its joint at the origin
    glm::vec3 joint;  // where the joint sits on the figure at rest
};
// One entry per part, in the order of the creature's Part enum. Far: the same parts and joints
// with fewer faces and without the smallest details.
std::vector<FigurePart> buildFigure(Creature c, Detail detail = Detail::Near);
int figurePartCount(Creature c);

struct FigurePose {
    std::array<glm::mat4, kMaxFigureParts> parts;  // part mesh -> figure (model) space
    unsigned hidden = 0;                           // bit i: part i is not drawn
    int count = 0;
    bool shown(int i) const { return i >= 0 && i < count && !(hidden & (1u << unsigned(i))); }
};
// From the controller's current state and normalised time (loops may pass 1). A state the
// figure does not know, or no controller at all (empty state), leaves it at rest.
FigurePose figurePose(Creature c, const std::string& state, float normalizedTime);

// ---- the girl ----

struct GirlPose {
    float armLeft = 0, armRight = 0;  // swing forward (radians, about x)
    float legLeft = 0, legRight = 0;
    float armSpread = 0.15f;          // out to the sides
    float lean = 0;                   // whole body pitch forward
    float lift = 0;                   // whole body up
    float breathe = 1;                // chest scale
    float headNod = 0;
};
// From the animation state's name and its normalised time: "Idle" breathes, a running state
// swings the limbs, "Jump" leaps, "Falls" tumbles.
GirlPose girlPose(const std::string& state, float normalizedTime, double seconds);
// Her parts placed by `world` in a pose: part mesh -> world, in the order of GirlPart, each
// turned about its joint (where buildGirlParts puts it).
using GirlJoints = std::array<glm::vec3, size_t(GirlPart::Count)>;
using GirlPlacement = std::array<glm::mat4, size_t(GirlPart::Count)>;
GirlPlacement posedGirl(const GirlPose& pose, const glm::mat4& world, const GirlJoints& joints);

// ---- particle effect looks ----

// A ring of water drops thrown up and falling back over one emission.
struct SplashDrop {
    glm::vec3 offset{0.0f};  // from the effect's origin
    float size = 0;          // diameter
};
constexpr int kSplashDrops = 18;
// Drop i (0..kSplashDrops-1) at `age` seconds into an emission of `duration` seconds; false
// outside the emission.
bool splashDrop(int i, float age, float duration, SplashDrop& out);

// A small green splat that spreads at once and soaks away near the end.
struct GutsLook {
    float spread = 0;  // 0..1 of the full size
    float alpha = 0;
};
bool gutsLook(float age, float duration, GutsLook& out);

}  // namespace pw
