#pragma once
// Meshes built in code from simple shapes. Sizes at scale 1:
//   "cube" 1 x 1 x 1, "sphere" diameter 1, "cylinder" diameter 1 and height 1 (all centred);
//   "ground" a disc of radius 100 at y 0 (with a skirt of grass out to the horizon); "water" a
//   disc of radius 1 just above y 0 (scale it to the pond); "tree" about 4 high, "rock" 0.8
//   wide, "reed" 1.3 high, "bush" 1.2 wide, "lilypad" 0.8 wide, "kitty" 0.6 long, "frog" 0.35
//   long, "bird" 0.3 long, "butterfly" 0.2 wide, "girl" 1.5 high; these stand on y 0 and face
//   +z (the renderer draws the four animals as posed figures, platform/creature_poses.h).
//   "letter" a 2.5 x 2.5 card centred on the object (1 m at the (0.4, 0.4, 1) scale the level
//   start gives the copies), its glyph reading from +z; "sparkle" a burst about 1 across.
// The world is left-handed: looking along +z with +y up, +x is to the right.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace pw {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 colour{1.0f};
    glm::vec2 uv{0.0f};
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 defaultColour{1.0f};  // used when the renderer's colour is plain white

    // Adds another mesh moved by m, with its colour replaced when colour.a >= 0.
    void append(const MeshData& other, const glm::mat4& m = glm::mat4(1.0f),
                glm::vec4 colour = glm::vec4(-1.0f));
    bool empty() const { return indices.empty(); }
};

// A tinted colour (takes the renderer's colour) and a fixed one.
inline glm::vec4 tinted(glm::vec3 c = glm::vec3(1.0f)) { return {c, 1.0f}; }
inline glm::vec4 fixedColour(glm::vec3 c) { return {c, 0.0f}; }

MeshData makeBox(glm::vec4 colour = tinted());
MeshData makeSphere(int segments = 16, int rings = 10, glm::vec4 colour = tinted());
// caps false: an open tube, for stalks and legs too thin for their ends to be seen.
MeshData makeCylinder(int segments = 16, glm::vec4 colour = tinted(), bool caps = true);
MeshData makeCone(int segments = 16, glm::vec4 colour = tinted(), bool base = true);
MeshData makeDisc(int segments, int rings, float radius, glm::vec4 colour = tinted());
MeshData makeQuad();  // x-y plane, -0.5..0.5, facing +z, uv 0..1

// The named models above; an unknown name gives the cube.
// Far: the same model with fewer faces, for things a few pixels across.
enum class Detail { Near, Far };
MeshData buildModel(const std::string& name, Detail detail = Detail::Near);
bool isKnownModel(const std::string& name);
const std::vector<std::string>& modelNames();

// The girl is drawn in parts so that her pose (platform/render/creature_poses.h) can move them.
enum class GirlPart { Body, Head, ArmLeft, ArmRight, LegLeft, LegRight, Count };
struct GirlPartMesh {
    MeshData mesh;      // built around its joint at the origin
    glm::vec3 joint;    // where the joint sits on the figure at rest
};
std::vector<GirlPartMesh> buildGirlParts();

// One frame of the ripple flip-book: size x size RGBA, tiling, frame in 0..frames-1.
std::vector<uint8_t> rippleFrame(int frame, int frames, int size);
// A picture at half its size (odd edges keep their last pixels), each 2 x 2 averaged.
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& px, int width, int height, int channels);

}  // namespace pw
