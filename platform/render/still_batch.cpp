/*
 * Finds scenery that has stopped moving and bakes it into shared meshes in world space. offer
 * counts the frames each renderer stays identical, update turns those counts into the member list,
 * and the append functions copy a member's model into a larger mesh. An update covers the offers
 * made since the one before it, so offers must come first each frame.
 */
#include "platform/render/still_batch.h"

#include <algorithm>
#include <cmath>

namespace pw {

bool sameStill(const StillMember& a, const StillMember& b) {
    return a.key == b.key && a.model == b.model && a.world == b.world && a.colour == b.colour;
}

void StillBatcher::offer(const StillMember& m) {
    // A first offer, or one that differs in anything, starts the count at 0, so 30 more identical
    // offers are needed to join.
    auto [it, added] = seen_.try_emplace(m.key);
    Seen& s = it->second;
    if (!added && sameStill(s.member, m)) {
        ++s.stillFrames;
    } else {
        s.member = m;
        s.stillFrames = 0;
    }
    s.offered = true;
}

bool StillBatcher::update() {
    // Most frames nothing joins or leaves: that is found out before anything is copied.
    size_t joined = 0;
    bool changed = false;
    for (auto it = seen_.begin(); it != seen_.end();) {
        Seen& s = it->second;
        if (!s.offered) {
            it = seen_.erase(it);
            continue;
        }
        s.offered = false;
        if (s.stillFrames >= kFramesToJoin) {
            ++joined;
            if (!changed) {
                // Looks for a joined member that is new to the last build or differs from it; one
                // find is enough, so later ones skip the lookup.
                const auto found = builtIndex_.find(it->first);
                changed = found == builtIndex_.end() || !sameStill(built_[found->second], s.member);
            }
        }
        ++it;
    }
    // The count catches leavers: with A and B built and B just moved, A still matches but joined
    // is 1 against 2, so the batch is rebuilt.
    if (!changed && joined == built_.size()) return false;
    std::vector<StillMember> next;
    next.reserve(joined);
    for (const auto& [key, s] : seen_)
        if (s.stillFrames >= kFramesToJoin) next.push_back(s.member);
    built_ = std::move(next);
    builtIndex_.clear();
    for (size_t i = 0; i < built_.size(); ++i) builtIndex_[built_[i].key] = i;
    return true;
}

bool StillBatcher::contains(const void* key) const { return builtIndex_.count(key) != 0; }

uint64_t stillPiece(const glm::vec3& p, float cell) {
    // Written as a negation so that a NaN cell also ends here, with everything in one piece.
    if (!(cell > 0.0f)) return 0;
    auto square = [cell](float v) {
        const float f = std::floor(v / cell);
        // Far-off positions share the outermost squares, broken ones the middle.
        return uint32_t(int32_t(std::isnan(f) ? 0.0f : std::clamp(f, -1.0e6f, 1.0e6f)));
    };
    // Floor keeps squares even across zero: with cell 10, x = -3 gives square -1 and x = 3 gives
    // 0.
    return (uint64_t(square(p.x)) << 32) | uint64_t(square(p.z));
}

void appendStill(MeshData& into, const MeshData& model, const StillMember& m) {
    const size_t base = into.vertices.size(), first = into.indices.size();
    into.vertices.resize(base + model.vertices.size());
    into.indices.resize(first + model.indices.size());
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(m.world)));
    Vertex* out = into.vertices.data() + base;
    for (const Vertex& v : model.vertices) {
        out->position = glm::vec3(m.world * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMat * v.normal;
        const float len2 = glm::dot(n, n);
        out->normal = len2 > 0.0f ? n * (1.0f / std::sqrt(len2)) : glm::vec3(0, 1, 0);
        // Alpha 1 marks the parts that take the tint; after baking, none does.
        const glm::vec3 c(v.colour);
        // A vertex of 0.8 with tint 0.5 becomes 0.4 at alpha 1 and stays 0.8 at alpha 0.
        out->colour = glm::vec4(c + (c * m.colour - c) * v.colour.a, 0.0f);
        out->uv = v.uv;
        ++out;
    }
    const auto offset = uint32_t(base);
    uint32_t* idx = into.indices.data() + first;
    for (uint32_t i : model.indices) *idx++ = offset + i;
}

void appendStillBack(MeshData& into, const MeshData& model, const StillMember& m) {
    const size_t first = into.vertices.size(), firstIndex = into.indices.size();
    appendStill(into, model, m);
    for (size_t i = first; i < into.vertices.size(); ++i) into.vertices[i].normal *= -1.0f;
    // Swapping two corners, (0,1,2) to (0,2,1), reverses the winding.
    for (size_t t = firstIndex; t + 2 < into.indices.size(); t += 3) std::swap(into.indices[t + 1], into.indices[t + 2]);
}

namespace {
// Outside faces wind so that this normal points out; one seen edge on shows nothing.
bool turnedTowards(const MeshData& mesh, const uint32_t* face, const glm::vec3& eye) {
    const size_t count = mesh.vertices.size();
    if (face[0] >= count || face[1] >= count || face[2] >= count) return false;
    const glm::vec3& a = mesh.vertices[face[0]].position;
    const glm::vec3 n = glm::cross(mesh.vertices[face[1]].position - a, mesh.vertices[face[2]].position - a);
    return glm::dot(n, eye - a) > 0.0f;
}
}  // namespace

void dropFacesTurnedAway(MeshData& mesh, size_t first, const glm::vec3& eye) {
    std::vector<uint32_t>& idx = mesh.indices;
    size_t out = first;
    for (size_t t = first; t + 2 < idx.size(); t += 3)
        if (turnedTowards(mesh, &idx[t], eye)) {
            // Kept faces slide down in place; out never passes t, so no unread index is
            // overwritten. Vertices stay, as other faces may use them.
            idx[out++] = idx[t];
            idx[out++] = idx[t + 1];
            idx[out++] = idx[t + 2];
        }
    idx.resize(std::min(out, idx.size()));
}

}  // namespace pw
