#pragma once
// Scenery that stays where it is gets drawn merged: a few large draws instead of one per
// model, since each draw costs the software rasteriser far more than its triangles do.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/meshes.h"

namespace pw {

struct StillMember {
    const void* key = nullptr;  // the renderer
    std::string model;
    glm::mat4 world{1.0f};
    glm::vec3 colour{1.0f};  // what the model's tinted parts take
};

class StillBatcher {
public:
    // Frames a renderer must keep its place and colour before it joins the batch.
    static constexpr int kFramesToJoin = 30;

    // Every candidate, once a frame, before update().
    void offer(const StillMember& m);
    // Works out this frame's members: true when they differ from the last build, which the
    // caller then rebuilds from members() before drawing. A member that moved or vanished
    // leaves at once, so the batch never shows a thing where it no longer is.
    bool update();
    const std::vector<StillMember>& members() const { return built_; }
    // Drawn by the batch this frame (after update()).
    bool contains(const void* key) const;

private:
    struct Seen {
        StillMember member;
        int stillFrames = 0;
        bool offered = false;
    };
    std::unordered_map<const void*, Seen> seen_;
    std::vector<StillMember> built_;
    std::unordered_map<const void*, size_t> builtIndex_;
};

// The members merged in world space, one piece per square of the ground (cell units wide)
// so that pieces out of view can be skipped. Tints are baked into the vertex colours (which
// then take no further tint). model(name) gives a model's mesh.
template <class ModelFn>
std::vector<MeshData> mergeStill(const std::vector<StillMember>& members, float cell, ModelFn&& model);

bool sameStill(const StillMember& a, const StillMember& b);
// The square of the ground a position stands on.
uint64_t stillPiece(const glm::vec3& position, float cell);
void appendStill(MeshData& into, const MeshData& model, const StillMember& m);
// The same turned to face the other way (normals reversed, triangles wound the other way):
// the back of a sheet seen from both sides.
void appendStillBack(MeshData& into, const MeshData& model, const StillMember& m);
// Drops the faces from index `first` on that turn their back to `eye`, as culling would. The
// software renderer would shade their corners and set them up only to throw them away.
void dropFacesTurnedAway(MeshData& mesh, size_t first, const glm::vec3& eye);

template <class ModelFn>
std::vector<MeshData> mergeStill(const std::vector<StillMember>& members, float cell, ModelFn&& model) {
    std::map<uint64_t, MeshData> pieces;
    for (const auto& m : members) appendStill(pieces[stillPiece(glm::vec3(m.world[3]), cell)], model(m.model), m);
    std::vector<MeshData> out;
    for (auto& [key, piece] : pieces) out.push_back(std::move(piece));
    return out;
}

}  // namespace pw
