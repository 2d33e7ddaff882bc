/*
 * Builds the frog, kitty, bird and butterfly from simple shapes and works out how their parts
 * stand at a moment of a named animation, and does the same for the girl's pose and two particle
 * effects. buildFigure makes each mesh around its own joint; figurePose lets the creature's pose
 * function fill a Rig, then turns that into one matrix per part. Meshes, joint tables and matrices
 * share the order of the Part enum, so a part added to one must be added to all. No state is kept
 * between calls: the same input gives the same pose.
 */
#include "platform/render/creature_poses.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace pw {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;

glm::mat4 T(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }
glm::mat4 S(glm::vec3 s) { return glm::scale(glm::mat4(1.0f), s); }
// Positive RX tips +z down (a nose dips, a hanging limb swings back); positive RY turns +z
// towards +x; positive RZ tips +y towards -x.
glm::mat4 RX(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(1, 0, 0)); }
glm::mat4 RY(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 1, 0)); }
glm::mat4 RZ(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 0, 1)); }
// Scales first and moves afterwards, so the position is not affected by the size.
glm::mat4 at(glm::vec3 p, glm::vec3 s) { return T(p) * S(s); }

const glm::vec4 kBlack = fixedColour({0.05f, 0.05f, 0.05f});

// Joints at rest, in the order of each creature's Part enum.
const glm::vec3 kFrogJoints[frog::Count] = {
    {0, 0.1f, 0}, {0, 0.105f, 0.172f}, {-0.08f, 0.07f, 0.09f}, {0.08f, 0.07f, 0.09f},
    {-0.1f, 0.08f, -0.08f}, {0.1f, 0.08f, -0.08f}};
const glm::vec3 kKittyJoints[kitty::Count] = {
    {0, 0.24f, 0}, {0, 0.32f, 0.2f}, {0, 0.3f, -0.23f}, {-0.08f, 0.16f, 0.15f},
    {0.08f, 0.16f, 0.15f}, {-0.08f, 0.16f, -0.15f}, {0.08f, 0.16f, -0.15f}};
const glm::vec3 kBirdJoints[bird::Count] = {
    {0, 0.13f, 0}, {0, 0.18f, 0.08f}, {-0.055f, 0.16f, 0.02f}, {0.055f, 0.16f, 0.02f},
    {0, 0.14f, -0.12f}, {0, 0.08f, 0.01f}};
const glm::vec3 kButterflyJoints[butterfly::Count] = {{0, 0, 0}, {-0.006f, 0.003f, 0.005f}, {0.006f, 0.003f, 0.005f}};

// A null result means the creature has no figure here; figurePose checks for it before it uses the
// table.
const glm::vec3* jointsOf(Creature c) {
    switch (c) {
        case Creature::Frog: return kFrogJoints;
        case Creature::Kitty: return kKittyJoints;
        case Creature::Bird: return kBirdJoints;
        case Creature::Butterfly: return kButterflyJoints;
        default: return nullptr;
    }
}

// ---- the figures ----

// Far away a figure is a few pixels across: its round shapes get fewer sides, and details too
// small to see there (eyes, noses, mouths, paws, feelers, spots) are left out by the builders.
struct Shapes {
    bool far = false;
    // Far away, 7 segments become 5 and 5 become 4, never fewer, and the rings drop to 2 whatever
    // was asked.
    MeshData sphere(int segments, int rings, glm::vec4 colour = tinted()) const {
        return far ? makeSphere(std::max(4, segments - 2), 2, colour) : makeSphere(segments, rings, colour);
    }
    MeshData cone(int segments, glm::vec4 colour = tinted()) const {
        return makeCone(far ? std::max(4, segments - 2) : segments, colour);
    }
    MeshData cylinder(int segments, glm::vec4 colour = tinted(), bool caps = true) const {
        return makeCylinder(far ? 3 : segments, colour, caps);
    }
    MeshData disc(int segments, int rings, float radius, glm::vec4 colour = tinted()) const {
        return makeDisc(far ? std::max(4, segments - 2) : segments, rings, radius, colour);
    }
};

// Positions are relative to the part's joint, not to the ground, with +z to the front and the left
// side at -x. The other builders below follow the same rule.
std::vector<FigurePart> frogFigure(const Shapes& k) {
    std::vector<FigurePart> p(frog::Count);
    MeshData& body = p[frog::Body].mesh;
    body.append(k.sphere(7, 3), at({0, 0, 0}, {0.26f, 0.15f, 0.32f}));
    body.append(k.sphere(5, 3, fixedColour({0.88f, 0.9f, 0.6f})), at({0, -0.025f, 0.03f}, {0.22f, 0.1f, 0.26f}));
    body.append(k.sphere(5, 3), at({0, 0.02f, 0.1f}, {0.22f, 0.12f, 0.16f}));
    for (float s : {-1.0f, 1.0f}) {
        body.append(k.sphere(5, 3, fixedColour({0.95f, 0.95f, 0.85f})), at({s * 0.065f, 0.075f, 0.1f}, glm::vec3(0.085f)));
        if (!k.far) body.append(k.sphere(4, 2, kBlack), at({s * 0.07f, 0.085f, 0.135f}, glm::vec3(0.04f)));
    }
    if (!k.far) body.append(makeBox(fixedColour({0.15f, 0.2f, 0.1f})), at({0, 0.005f, 0.168f}, {0.08f, 0.007f, 0.012f}));

    // Along +z from the mouth, one unit long: the pose stretches it out.
    MeshData& tongue = p[frog::Tongue].mesh;
    const glm::vec4 pink = fixedColour({0.95f, 0.4f, 0.5f});
    // Read from the right: the cylinder is thinned, laid from y onto z, then moved forward by half
    // its length so that it starts at the joint. Without that move half of it would reach back
    // into the body, and stretching it would push both ends out.
    tongue.append(k.cylinder(4, pink), T({0, 0, 0.5f}) * RX(kPi * 0.5f) * S({0.025f, 1.0f, 0.012f}));
    tongue.append(k.sphere(5, 3, pink), at({0, 0, 1.0f}, {0.045f, 0.015f, 0.04f}));

    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        MeshData& front = p[side == 0 ? frog::FrontLeft : frog::FrontRight].mesh;
        front.append(k.cylinder(4, tinted(), false), T({s * 0.01f, -0.03f, 0.015f}) * RX(-0.35f) * S({0.04f, 0.075f, 0.04f}));
        front.append(k.sphere(6, 3), at({s * 0.02f, -0.065f, 0.03f}, {0.06f, 0.015f, 0.07f}));
        MeshData& hind = p[side == 0 ? frog::HindLeft : frog::HindRight].mesh;
        hind.append(k.sphere(6, 3), at({s * 0.03f, -0.02f, 0.0f}, {0.08f, 0.07f, 0.17f}));
        hind.append(k.sphere(5, 3), at({s * 0.05f, -0.05f, 0.02f}, {0.05f, 0.04f, 0.14f}));
        hind.append(k.sphere(6, 3), at({s * 0.05f, -0.075f, 0.09f}, {0.07f, 0.012f, 0.09f}));
    }
    return p;
}

std::vector<FigurePart> kittyFigure(const Shapes& k) {
    std::vector<FigurePart> p(kitty::Count);
    const glm::vec4 cream = fixedColour({0.98f, 0.92f, 0.82f});
    const glm::vec4 pink = fixedColour({0.92f, 0.55f, 0.6f});
    MeshData& body = p[kitty::Body].mesh;
    body.append(k.sphere(7, 3), at({0, 0, 0}, {0.28f, 0.24f, 0.5f}));
    body.append(k.sphere(5, 3, cream), at({0, -0.035f, 0.1f}, {0.2f, 0.17f, 0.28f}));

    MeshData& head = p[kitty::Head].mesh;
    // Set off from the neck joint so that a nod swings the whole head: the joint at (0, 0.32, 0.2)
    // puts the skull's centre at (0, 0.37, 0.28).
    head.append(k.sphere(7, 3), at({0, 0.05f, 0.08f}, {0.24f, 0.21f, 0.22f}));
    if (!k.far) head.append(k.sphere(5, 3, cream), at({0, 0.0f, 0.165f}, {0.12f, 0.08f, 0.07f}));
    for (float s : {-1.0f, 1.0f}) {
        head.append(k.cone(6), at({s * 0.07f, 0.18f, 0.07f}, {0.07f, 0.1f, 0.05f}));
        // The outer ears above stay even far away because they shape the outline; the inner ears
        // and eyes do not.
        if (k.far) continue;
        head.append(k.cone(6, pink), at({s * 0.07f, 0.17f, 0.088f}, {0.04f, 0.07f, 0.02f}));
        head.append(k.sphere(5, 3, fixedColour({0.1f, 0.18f, 0.06f})), at({s * 0.055f, 0.08f, 0.175f}, glm::vec3(0.04f)));
    }
    if (!k.far) head.append(k.sphere(5, 3, pink), at({0, 0.035f, 0.2f}, glm::vec3(0.03f)));

    MeshData& tail = p[kitty::Tail].mesh;
    // Built standing straight up from its joint. The poses lean it backwards with a negative RX.
    tail.append(k.cylinder(4, tinted(), false), at({0, 0.15f, 0}, {0.05f, 0.3f, 0.05f}));
    tail.append(k.sphere(5, 3), at({0, 0.3f, 0}, glm::vec3(0.055f)));

    // Counts through the enum, so the four legs must stay next to each other, from FrontLeft to
    // HindRight.
    for (int leg = kitty::FrontLeft; leg <= kitty::HindRight; ++leg) {
        MeshData& m = p[size_t(leg)].mesh;
        // The leg hangs down from its hip, so an RX swings it like a pendulum. With the hip at
        // 0.16 and a length of 0.15, the paw's centre rests 0.01 above the ground.
        m.append(k.cylinder(4, tinted(), false), at({0, -0.075f, 0}, {0.07f, 0.15f, 0.07f}));
        if (!k.far) m.append(k.sphere(5, 3, cream), at({0, -0.15f, 0.01f}, {0.08f, 0.04f, 0.09f}));
    }
    return p;
}

std::vector<FigurePart> birdFigure(const Shapes& k) {
    std::vector<FigurePart> p(bird::Count);
    const glm::vec4 orange = fixedColour({0.95f, 0.7f, 0.15f});
    MeshData& body = p[bird::Body].mesh;
    body.append(k.sphere(7, 3), at({0, 0, 0}, {0.13f, 0.12f, 0.22f}));
    body.append(k.sphere(5, 3, fixedColour({0.85f, 0.55f, 0.35f})), at({0, -0.012f, 0.045f}, {0.105f, 0.095f, 0.14f}));

    MeshData& head = p[bird::Head].mesh;
    head.append(k.sphere(5, 3), at({0, 0.035f, 0.03f}, glm::vec3(0.1f)));
    // The cone points up as built; a quarter turn about x makes it point forward as the beak.
    head.append(k.cone(6, orange), T({0, 0.03f, 0.095f}) * RX(kPi * 0.5f) * S({0.035f, 0.06f, 0.035f}));
    for (float s : {-1.0f, 1.0f})
        if (!k.far) head.append(k.sphere(4, 2, kBlack), at({s * 0.035f, 0.05f, 0.06f}, glm::vec3(0.02f)));

    // Wings are built spread, their long axis out to the side; the pose folds them.
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        MeshData& wing = p[side == 0 ? bird::WingLeft : bird::WingRight].mesh;
        wing.append(k.sphere(6, 3), at({s * 0.08f, 0, -0.02f}, {0.16f, 0.018f, 0.09f}));
        wing.append(k.sphere(6, 3, fixedColour({0.25f, 0.2f, 0.18f})), at({s * 0.13f, 0, -0.035f}, {0.07f, 0.014f, 0.06f}));
    }
    p[bird::Tail].mesh.append(makeBox(), at({0, 0, -0.06f}, {0.07f, 0.015f, 0.12f}));
    // Both legs are one part with a single joint, so they can only tuck or swing together.
    MeshData& legs = p[bird::Legs].mesh;
    for (float s : {-1.0f, 1.0f}) {
        legs.append(k.cylinder(4, orange), at({s * 0.025f, -0.04f, 0}, {0.012f, 0.08f, 0.012f}));
        if (!k.far) legs.append(makeBox(orange), at({s * 0.025f, -0.078f, 0.015f}, {0.02f, 0.006f, 0.04f}));
    }
    return p;
}

std::vector<FigurePart> butterflyFigure(const Shapes& k) {
    std::vector<FigurePart> p(butterfly::Count);
    const glm::vec4 dark = fixedColour({0.15f, 0.1f, 0.1f});
    MeshData& body = p[butterfly::Body].mesh;
    // A few pixels on screen: the fewest faces that still read as body, head and feelers.
    body.append(k.cylinder(4, dark, false), RX(kPi * 0.5f) * S({0.018f, 0.12f, 0.018f}));
    body.append(k.sphere(4, 2, dark), at({0, 0.004f, 0.066f}, glm::vec3(0.03f)));
    // Each feeler is first leaned forward by RX and then spread outwards by RZ: for s = 1 the
    // angle is -0.35, which tips it towards +x.
    for (float s : {-1.0f, 1.0f})
        if (!k.far)
            body.append(k.cylinder(3, dark, false), T({s * 0.012f, 0.02f, 0.088f}) * RZ(-s * 0.35f) * RX(0.9f) *
                                               S({0.005f, 0.05f, 0.005f}));
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        MeshData& wing = p[side == 0 ? butterfly::WingLeft : butterfly::WingRight].mesh;
        // A disc of radius 0.5 is one unit across, so the scale gives the wing's full width and
        // length. The y scale stays 1 because the disc is flat.
        wing.append(k.disc(7, 1, 0.5f), T({s * 0.055f, 0, 0.022f}) * RY(s * 0.25f) * S({0.11f, 1.0f, 0.09f}));
        wing.append(k.disc(6, 1, 0.5f), at({s * 0.042f, 0, -0.035f}, {0.075f, 1.0f, 0.065f}));
        // The spot lies 0.0015 above the wing; at the same height the two surfaces would flicker
        // through each other.
        if (!k.far) wing.append(k.disc(5, 1, 0.5f, dark), at({s * 0.075f, 0.0015f, 0.03f}, {0.025f, 1.0f, 0.025f}));
    }
    return p;
}

// ---- the poses ----

// Whole-figure motion about a pivot, and one local matrix per part about its joint.
struct Rig {
    // Pitch and roll are in radians and turn the figure about the pivot; lift is added afterwards,
    // straight up.
    float lift = 0, pitch = 0, roll = 0;
    glm::vec3 squash{1.0f};
    glm::vec3 pivot{0.0f};
    std::array<glm::mat4, kMaxFigureParts> local;
    // One bit per part, at the part's enum value; a set bit hides it.
    unsigned hidden = 0;
    // A pose writes only the parts it moves, so all the others need an identity matrix to stay at
    // rest.
    Rig() { local.fill(glm::mat4(1.0f)); }
};

// Uses floor, so negative times wrap forward as well: -0.25 gives 0.75.
float fract(float x) { return x - std::floor(x); }
float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    // Starts and ends with no slope, so a movement eases in and out: 0.25 gives about 0.16, and
    // 0.5 gives 0.5.
    return x * x * (3.0f - 2.0f * x);
}

// A bird's or a butterfly's wing: swept back along the body (fold 1) or spread (fold 0),
// tips raised by `flap`.
glm::mat4 wing(float side, float fold, float flap) {
    // The twist comes first, then the flap, then the sweep. With side -1 for left and 1 for right,
    // flap and sweep are mirrored while the twist is the same for both. Fully folded, the sweep is
    // 1.45 radians, about 83 degrees.
    return RY(side * 1.45f * fold) * RZ(side * flap) * RX(1.3f * fold);
}

// Movements that play once use t, which holds at the end, and loops use f, which wraps: at 1.25, t
// is 1 and f is 0.25. The other creatures' poses make the same choice. An unknown state leaves the
// frog at rest with its tongue hidden.
void frogPose(Rig& r, const std::string& s, float nt) {
    const float t = std::clamp(nt, 0.0f, 1.0f), f = fract(nt);
    r.pivot = kFrogJoints[frog::Body];
    r.hidden = 1u << frog::Tongue;
    r.local[frog::Tongue] = S({1, 1, 0.02f});
    auto legs = [&](float fl, float fr, float hl, float hr) {
        r.local[frog::FrontLeft] = RX(fl);
        r.local[frog::FrontRight] = RX(fr);
        r.local[frog::HindLeft] = RX(hl);
        r.local[frog::HindRight] = RX(hr);
    };
    if (s == "Idle") {
        // Two whole sine waves per loop, so the end meets the beginning without a jump.
        r.local[frog::Body] = S({1.0f, 1.0f + 0.04f * std::sin(kTau * 2.0f * f), 1.0f});  // the throat breathes
    } else if (s == "Jump") {
        if (t < 0.2f) {  // crouch
            const float k = t / 0.2f;
            r.lift = -0.02f * k;
            r.pitch = -0.15f * k;
            legs(0.2f * k, 0.2f * k, -0.15f * k, -0.15f * k);
        } else {
            // The flight takes 0.65 of the clip. Halfway, at t = 0.525, u is 0.5: the frog is at
            // its full height of 0.22, the body is level and the legs are stretched furthest.
            const float u = std::min((t - 0.2f) / 0.65f, 1.0f), arc = std::sin(kPi * u);
            r.lift = 0.22f * arc;
            r.pitch = -0.45f * std::cos(kPi * u);  // nose up at take-off, down to land
            legs(-0.9f * arc, -0.9f * arc, 1.2f * arc, 1.2f * arc);
        }
    } else if (s == "Crawl") {
        const float w = std::sin(kTau * f);
        r.lift = -0.01f;
        r.roll = 0.06f * w;
        // Opposite signs pair the legs diagonally: front left moves with hind right, and front
        // right with hind left.
        legs(0.4f * w, -0.4f * w, -0.35f * w, 0.35f * w);
    } else if (s == "Tongue") {
        const float e = std::sin(kPi * t);
        r.pitch = -0.12f * e;
        // The mesh is one unit long, so this scale is the tongue's reach: 0.32 at the middle of
        // the clip. The lower limit keeps the matrix from collapsing to zero length.
        r.local[frog::Tongue] = S({1, 1, std::max(0.32f * e, 0.02f)});
        // Clears the mask from about t = 0.016 to 0.984; outside that the tongue is too short to
        // show and stays hidden.
        if (e > 0.05f) r.hidden = 0;
    } else if (s == "Swim") {
        const float k = 0.5f + 0.5f * std::sin(kTau * f);
        r.lift = -0.06f;  // half under the surface
        r.pitch = -0.08f;
        // The pairs work against each other: when the hind legs are fully back at 1.3, the front
        // ones are at 0.
        legs(0.5f * (1.0f - k), 0.5f * (1.0f - k), 1.3f * k, 1.3f * k);
        // Multiplied from the left, so the sideways turn acts on the leg after it has swung back.
        // It needs the matrix that legs has just set.
        r.local[frog::HindLeft] = RY(-0.4f * k) * r.local[frog::HindLeft];
        r.local[frog::HindRight] = RY(0.4f * k) * r.local[frog::HindRight];
    } else if (s == "Smashed") {
        const float k = smooth01(t / 0.15f);
        r.pivot = {0, 0, 0};  // flattened onto the ground
        // Reached at t = 0.15 and then held: the height shrinks to 0.28, so the body's joint sinks
        // from 0.1 to 0.028. With the pivot at the body it would stay at 0.1 and the frog would
        // float.
        r.squash = {1.0f + 0.4f * k, 1.0f - 0.72f * k, 1.0f + 0.25f * k};
        r.local[frog::FrontLeft] = RZ(-1.2f * k);
        r.local[frog::FrontRight] = RZ(1.2f * k);
        r.local[frog::HindLeft] = RZ(-1.0f * k) * RX(1.0f * k);
        r.local[frog::HindRight] = RZ(1.0f * k) * RX(1.0f * k);
    } else if (s == "TurnLeft" || s == "TurnRight") {
        // Only the lean and the steps are made here, and both are back at zero when the clip ends;
        // the change of heading is not part of this pose.
        const float side = s == "TurnLeft" ? 1.0f : -1.0f, step = std::sin(kTau * t);
        r.roll = side * 0.14f * std::sin(kPi * t);  // leans into the turn
        legs(0.35f * step, -0.35f * step, -0.3f * step, 0.3f * step);
    }
}

void kittyPose(Rig& r, const std::string& s, float nt) {
    const float t = std::clamp(nt, 0.0f, 1.0f), f = fract(nt);
    r.pivot = kKittyJoints[kitty::Body];
    r.local[kitty::Tail] = RX(-0.6f);
    auto legs = [&](float front, float hind, float offset) {
        r.local[kitty::FrontLeft] = RX(front);
        r.local[kitty::FrontRight] = RX(front + offset);
        r.local[kitty::HindLeft] = RX(hind);
        r.local[kitty::HindRight] = RX(hind + offset);
    };
    if (s == "kitIdle") {
        r.local[kitty::Body] = S({1.0f, 1.0f + 0.02f * std::sin(kTau * 2.0f * f), 1.0f});
        r.local[kitty::Head] = RY(0.3f * std::sin(kTau * f)) * RX(0.05f * std::sin(kTau * 2.0f * f));
        // The tail is leaned back first and then swayed from side to side, so it keeps its slope
        // while it wags.
        r.local[kitty::Tail] = RZ(0.35f * std::sin(kTau * f)) * RX(-0.6f);
    } else if (s == "kitRun") {
        const float p = kTau * f, w = std::sin(p);
        // The absolute value gives two bounces for each full swing of the legs.
        r.lift = 0.035f * std::abs(w);
        r.pitch = 0.08f * w;
        legs(-0.75f * w, 0.75f * w, 0.0f);
        // Replaces the right legs that the call above set in step with the left. They run 0.4
        // radians ahead, about 6% of a cycle, so the pairs do not move as one; these lines must
        // stay after the call.
        r.local[kitty::FrontRight] = RX(-0.75f * std::sin(p + 0.4f));
        r.local[kitty::HindRight] = RX(0.75f * std::sin(p + 0.4f));
        r.local[kitty::Head] = RX(-0.08f * w);
        r.local[kitty::Tail] = RX(-1.25f + 0.15f * std::sin(2.0f * p));
    } else if (s == "kitJump") {
        if (t < 0.2f) {  // crouch
            const float k = t / 0.2f;
            r.lift = -0.05f * k;
            r.pitch = -0.1f * k;
            legs(0.2f * k, -0.3f * k, 0.0f);
        } else if (t < 0.8f) {
            // The flight lasts from 0.2 to 0.8. At t = 0.5 the arc is 1, which gives the full lift
            // of 0.32 with the body level.
            const float u = (t - 0.2f) / 0.6f, arc = std::sin(kPi * u);
            r.lift = 0.32f * arc;
            r.pitch = -0.35f * std::cos(kPi * u);
            legs(-1.0f * arc, 0.9f * arc, 0.0f);
            r.local[kitty::Tail] = RX(-0.6f - 0.6f * arc);
        } else {  // land
            // Runs from 1 down to 0, so the cat sinks on landing and has straightened up by the
            // last frame.
            const float k = 1.0f - (t - 0.8f) / 0.2f;
            r.lift = -0.05f * k;
            r.pitch = 0.1f * k;
            legs(0.15f * k, -0.2f * k, 0.0f);
        }
    }
}

void birdPose(Rig& r, const std::string& s, float nt) {
    const float t = std::clamp(nt, 0.0f, 1.0f), f = fract(nt);
    // Leans about the top of the legs rather than the body's centre, so the feet stay close to
    // where they stand.
    r.pivot = kBirdJoints[bird::Legs];
    // The folded wings are the default. A branch changes these two values only if it needs to, and
    // the wings are set once at the end from whatever they hold.
    float fold = 1.0f, flap = -0.4f;
    r.local[bird::Tail] = RX(0.3f);
    if (s == "Idle") {
        r.local[bird::Body] = S({1.0f, 1.0f + 0.03f * std::sin(kTau * 2.0f * f), 1.0f});
        r.local[bird::Head] = RY(0.45f * std::sin(kTau * f));
        r.local[bird::Tail] = RX(0.3f + 0.08f * std::sin(kTau * 2.0f * f));
    } else if (s == "peck") {
        // Cutting off the negative half gives one peck in the first half of the loop and a pause
        // in the second. At the lowest point, f = 0.25, body and head add up to 0.45 + 0.55 = 1
        // radian.
        const float w = std::max(0.0f, std::sin(kTau * f)), d = w * w;
        r.pitch = 0.45f * d;
        r.local[bird::Head] = RX(0.55f * d);
    } else if (s == "ruffle") {
        // The slow wave e is zero at both ends of the loop and scales the fast shaking, so the
        // feathers puff up and settle without a jump.
        const float e = std::sin(kPi * f), shake = std::sin(kTau * 7.0f * f);
        r.local[bird::Body] = S({1.0f + 0.18f * e, 1.0f + 0.15f * e, 1.0f + 0.08f * e});
        r.roll = 0.12f * e * shake;
        r.local[bird::Head] = RX(0.15f * e * shake);
        fold = 1.0f - 0.2f * e;
        flap = -0.4f + 0.35f * e * std::abs(shake);
    } else if (s == "sing") {
        r.pitch = -0.15f;  // chest out
        r.local[bird::Body] = S({1.05f, 1.05f, 1.05f});
        r.local[bird::Head] = RX(-0.55f + 0.1f * std::sin(kTau * 4.0f * f));
        r.local[bird::Tail] = RX(-0.1f);
    } else if (s == "fly") {
        const float p = kTau * f;
        fold = 0.0f;
        // Swings between -0.7 and 1.2 radians, so the wings rise further above the body than they
        // drop below it. The lift runs the opposite way.
        flap = 0.25f + 0.95f * std::sin(p);
        r.pitch = 0.1f;
        r.lift = 0.01f * std::sin(p + kPi);
        r.local[bird::Legs] = RX(1.3f);  // tucked back
        r.local[bird::Tail] = RX(0.05f);
    } else if (s == "landing") {
        fold = smooth01((t - 0.5f) / 0.5f);
        // Goes from the braking spread to the folded rest: 0.7 at the start, 0.4 at t = 0.5 when
        // folding begins, and -0.4 at the end, which is the default the standing poses use.
        flap = (0.7f - 0.6f * t) * (1.0f - fold) - 0.4f * fold;
        r.pitch = -0.45f * (1.0f - t);  // nose up, braking
        r.local[bird::Legs] = RX(-0.6f * (1.0f - t));
    }
    r.local[bird::WingLeft] = wing(-1.0f, fold, flap);
    r.local[bird::WingRight] = wing(1.0f, fold, flap);
}

void butterflyPose(Rig& r, const std::string& s, float nt) {
    // The only state that moves it; with another name the wings stay spread flat.
    if (s != "fly 0") return;
    const float p = kTau * fract(nt), a = 0.25f + 0.95f * std::sin(p);
    r.lift = 0.008f * std::sin(p + kPi);  // the body dips as the wings beat down
    // Opposite signs raise both tips together, because the wings point to opposite sides.
    r.local[butterfly::WingLeft] = RZ(-a);
    r.local[butterfly::WingRight] = RZ(a);
}

}  // namespace

// Jump and falls must match the whole name, while run and walk may be anywhere in it; letter case
// does not matter. Other names get the standing pose, which uses the running clock in seconds
// instead of the clip's time.
GirlPose girlPose(const std::string& state, float normalizedTime, double seconds) {
    GirlPose p;
    std::string lower = state;
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const float t = std::clamp(normalizedTime, 0.0f, 1.0f);
    if (lower == "jump") {
        // Zero at both ends, so the jump begins and ends standing.
        const float arc = std::sin(kPi * t);
        p.lift = 0.55f * arc;
        p.legLeft = -0.9f * arc;
        p.legRight = 0.5f * arc;
        p.armLeft = p.armRight = 2.6f * arc;
        p.armSpread = 0.15f + 0.4f * arc;
        p.lean = 0.15f * arc;
    } else if (lower == "falls") {
        // Trip forward, lie a moment, push back up.
        const float down = t < 0.3f ? t / 0.3f : (t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f);
        // Fully down is 1.35 radians, about 77 degrees. At t = 0.15 and again at t = 0.85 she is
        // halfway there, at 0.675.
        p.lean = 1.35f * down;
        p.lift = 0.08f * std::sin(kPi * t);
        p.armLeft = p.armRight = 1.4f * down;
        p.armSpread = 0.15f + 0.5f * down;
        p.legLeft = 0.3f * down;
        p.legRight = -0.2f * down;
        p.headNod = -0.4f * down;
    } else if (lower.find("run") != std::string::npos || lower.find("walk") != std::string::npos) {
        // Uses the unclamped time, since a sine repeats by itself; a clamped one would freeze the
        // run after its first cycle.
        const float s = std::sin(2.0f * kPi * normalizedTime);
        p.legLeft = 0.75f * s;
        p.legRight = -0.75f * s;
        p.armLeft = -0.9f * s;
        p.armRight = 0.9f * s;
        p.lean = 0.18f;
        // Highest when the legs pass each other and zero when they are furthest apart, so she
        // rises twice per cycle.
        p.lift = 0.05f * std::abs(std::cos(2.0f * kPi * normalizedTime));
    } else {
        // One breath takes three seconds. The angle is worked out in double, so the movement stays
        // smooth when the clock has run for a long time.
        const float b = float(std::sin(seconds * 2.0 * 3.14159265 / 3.0));
        p.breathe = 1.0f + 0.03f * b;
        p.armLeft = p.armRight = 0.05f * b;
        p.headNod = 0.04f * b;
    }
    return p;
}

GirlPlacement posedGirl(const GirlPose& p, const glm::mat4& world, const GirlJoints& joints) {
    GirlPlacement placed;
    // The rotation comes after the move, so she leans about the origin at her raised position and
    // not about the world's origin.
    const glm::mat4 root = glm::rotate(glm::translate(world, glm::vec3(0, p.lift, 0)), p.lean, glm::vec3(1, 0, 0));
    auto joint = [&](GirlPart which) { return joints[size_t(which)]; };
    // The chest breathes about its own height, the head rides up with it.
    const float chest = 0.74f;
    glm::mat4 body = glm::translate(root, glm::vec3(0, chest, 0));
    // Scales about the chest's height: a point at 0.74 stays put, while one at 1.04 moves to 1.049
    // when breathe is 1.03. Only the height changes.
    body = glm::translate(glm::scale(body, glm::vec3(1.0f, p.breathe, 1.0f)), glm::vec3(0, -chest, 0));
    placed[size_t(GirlPart::Body)] = body;
    // The head is moved up rather than stretched: at breathe 1.03 it rises by 0.012.
    const glm::vec3 lift(0, (p.breathe - 1.0f) * 0.4f, 0);
    placed[size_t(GirlPart::Head)] =
        glm::rotate(glm::translate(root, joint(GirlPart::Head) + lift), p.headNod, glm::vec3(1, 0, 0));
    auto limb = [&](GirlPart which, float swing, float spread) {
        glm::mat4 m = glm::translate(root, joint(which));
        m = glm::rotate(m, spread, glm::vec3(0, 0, 1));
        // The sign is turned round because a positive angle about x swings a hanging limb back;
        // here a positive swing brings it forward.
        placed[size_t(which)] = glm::rotate(m, -swing, glm::vec3(1, 0, 0));
    };
    // Left and right get opposite spreads, so the arms open as mirror images; the legs do the same
    // with a small fixed angle.
    limb(GirlPart::ArmLeft, p.armLeft, p.armSpread);
    limb(GirlPart::ArmRight, p.armRight, -p.armSpread);
    limb(GirlPart::LegLeft, p.legLeft, 0.03f);
    limb(GirlPart::LegRight, p.legRight, -0.03f);
    return placed;
}

// The name must match exactly, letter case included. If it does not, out keeps its old value, so
// callers have to look at the result first.
bool creatureFor(const std::string& model, Creature& out) {
    static const std::pair<const char*, Creature> names[] = {
        {"frog", Creature::Frog}, {"kitty", Creature::Kitty}, {"bird", Creature::Bird}, {"butterfly", Creature::Butterfly}};
    for (const auto& [name, c] : names)
        if (model == name) {
            out = c;
            return true;
        }
    return false;
}

int figurePartCount(Creature c) {
    switch (c) {
        case Creature::Frog: return frog::Count;
        case Creature::Kitty: return kitty::Count;
        case Creature::Bird: return bird::Count;
        case Creature::Butterfly: return butterfly::Count;
        default: return 0;
    }
}

// Both levels of detail give the same parts in the same order, so one pose fits either. A creature
// without a figure gives an empty list, and returns before the joint table is needed.
std::vector<FigurePart> buildFigure(Creature c, Detail detail) {
    std::vector<FigurePart> parts;
    const Shapes k{detail == Detail::Far};
    glm::vec3 colour{1.0f};
    switch (c) {
        case Creature::Frog:
            parts = frogFigure(k);
            colour = {0.35f, 0.7f, 0.25f};
            break;
        case Creature::Kitty:
            parts = kittyFigure(k);
            colour = {0.95f, 0.62f, 0.3f};
            break;
        case Creature::Bird:
            parts = birdFigure(k);
            colour = {0.45f, 0.35f, 0.3f};
            break;
        case Creature::Butterfly:
            parts = butterflyFigure(k);
            colour = {0.95f, 0.55f, 0.15f};
            break;
        default: return parts;
    }
    const glm::vec3* joints = jointsOf(c);
    for (size_t i = 0; i < parts.size(); ++i) {
        // Pairs mesh and joint by index alone, which holds as long as the builder sizes its list
        // by the same Count as the table.
        parts[i].joint = joints[i];
        parts[i].mesh.defaultColour = colour;
    }
    return parts;
}

// A creature without joints gets a default pose. A time that is not finite or is too large is
// replaced by 0: near a million, floats are 0.0625 apart, so a loop would move in visible jerks.
FigurePose figurePose(Creature c, const std::string& state, float normalizedTime) {
    FigurePose out;
    const glm::vec3* joints = jointsOf(c);
    if (!joints) return out;
    // Clip times far past a loop's end lose their fraction; any phase of a loop will do then.
    const float nt = std::isfinite(normalizedTime) && std::abs(normalizedTime) < 1e6f ? normalizedTime : 0.0f;
    Rig r;
    switch (c) {
        case Creature::Frog: frogPose(r, state, nt); break;
        case Creature::Kitty: kittyPose(r, state, nt); break;
        case Creature::Bird: birdPose(r, state, nt); break;
        case Creature::Butterfly: butterflyPose(r, state, nt); break;
        default: break;
    }
    // Works from the right: the pivot goes to the origin, the figure is squashed, pitched and
    // rolled there, put back and then lifted. Squashing first keeps it along the figure's own
    // axes.
    const glm::mat4 root = T({0, r.lift, 0}) * T(r.pivot) * RZ(r.roll) * RX(r.pitch) * S(r.squash) * T(-r.pivot);
    out.count = figurePartCount(c);
    out.hidden = r.hidden;
    // Each part hangs directly from the root and not from another part, so scaling the body for a
    // breath does not stretch or move the head. A pose that should carry several parts along has
    // to use lift, pitch, roll or squash.
    for (int i = 0; i < out.count; ++i) out.parts[size_t(i)] = root * T(joints[i]) * r.local[size_t(i)];
    return out;
}

// ---- particle effect looks ----

bool splashDrop(int i, float age, float duration, SplashDrop& out) {
    // The tests are negated so that NaN fails them too. On false, out is left as it was.
    if (!(duration > 0.0f) || !(age >= 0.0f) || age >= duration || i < 0 || i >= kSplashDrops) return false;
    const float t = age / duration;
    const int ring = i % 2;  // an inner ring thrown high, an outer one low and wide
    const float a = kTau * float(i) / float(kSplashDrops) + 0.17f * float(ring);
    // Depends on the index alone, so a drop keeps its own height and size from frame to frame
    // instead of trembling.
    const float jitter = std::sin(float(i) * 12.9898f) * 0.5f + 0.5f;
    // The inner ring widens from 0.15 to 0.5 over the effect's life, the outer one from 0.25 to
    // 0.85.
    const float radius = 0.15f + 0.1f * float(ring) + (0.35f + 0.25f * float(ring)) * t;
    // The last factors form a parabola that is 0 at both ends and 1 at half time. Inner drops peak
    // between 0.55 and 0.67, outer ones between 0.3 and 0.42.
    const float height = (0.55f - 0.25f * float(ring) + 0.12f * jitter) * 4.0f * t * (1.0f - t);
    out.offset = {std::cos(a) * radius, height, std::sin(a) * radius};
    out.size = (0.07f + 0.02f * jitter) * (1.0f - 0.5f * t);
    return true;
}

bool gutsLook(float age, float duration, GutsLook& out) {
    if (!(duration > 0.0f) || !(age >= 0.0f) || age >= duration) return false;
    // Spreads out within 0.12 seconds, or over the whole life if that is shorter, so the full size
    // is still reached.
    out.spread = smooth01(age / std::min(0.12f, duration));
    const float fadeFrom = 0.7f * duration;
    // Opaque for the first 70% and then a straight fade: with a duration of 2, the fade starts at
    // 1.4 and alpha is 0.5 at 1.7.
    out.alpha = age < fadeFrom ? 1.0f : 1.0f - (age - fadeFrom) / (duration - fadeFrom);
    return true;
}

}  // namespace pw
