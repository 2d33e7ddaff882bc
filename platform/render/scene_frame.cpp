/*
 * Turns the runtime's visible renderers, effects and camera into the lists and vertex streams of a
 * SceneFrame. startFrame empties the frame, placeCamera sets the matrices and frustum that the
 * culling steps test against, and sortRenderers splits what is shown into solid items, cards,
 * sparkles and still candidates. keepUnbatched then moves the candidates that the still batch does
 * not hold into the solid list, so the batch has to be updated between those two steps. Sorting
 * fixes the ground's index, which testSky and then cutFarMeadow depend on. SceneModels and
 * MeshKinds keep models and name lookups from one frame to the next, and the frame's vectors are
 * cleared rather than replaced.
 */
#include "platform/render/scene_frame.h"

#include <algorithm>
#include <cmath>

namespace pw {

namespace {
// In the order of MeshKind, as buildModel names them.
constexpr const char* kKindNames[] = {"ground", "water",    "sky",    "tree",   "rock", "reed",
                                      "bush",   "lilypad",  "cube",   "sphere", "cylinder", "girl",
                                      "letter", "kitty",    "frog",   "bird",   "butterfly", "sparkle"};
// Ties the table's length to the enum: a kind added before Unknown without a name here stops the
// build. The order is not checked, so a name in the wrong place would silently draw another model.
static_assert(std::size(kKindNames) == size_t(MeshKind::Unknown), "a name for every known kind");

// What the screen shows registers itself: no search through every object and part.
bool isShown(const Part* p) {
    // The order matters: the object is asked about only after the part itself is known to be
    // non-null and alive.
    return p && p->alive() && p->enabled && p->object().alive() && p->object().activeInHierarchy();
}

// A sphere round the model as the renderer places it; effects and sparkles always draw, and so
// does the ground, which is everywhere.
bool inView(const SceneFrame& f, SceneModels& models, MeshKind kind, const glm::mat4& world) {
    if (kind == MeshKind::Sparkle || kind == MeshKind::Ground) return true;
    glm::vec3 centre(0.0f);
    float radius = 0.0f;
    models.bounds(kind, centre, radius);
    // The centre takes the whole placement, but the radius takes just the largest scale, so the
    // sphere still encloses a model stretched unevenly. With scales 1, 3, 1 a radius of 2 becomes
    // 6.
    return f.frustum.sees(glm::vec3(world * glm::vec4(centre, 1.0f)), radius * largestScale(world));
}

// Clearing a vector keeps its capacity, so a stream refilled to the same size next frame needs no
// new memory.
void clear(MeshData& m) {
    m.vertices.clear();
    m.indices.clear();
}

void streamGirl(SceneFrame& f, SceneModels& models, const Renderer& r, const glm::mat4& world) {
    static const std::string idle = "Idle";
    const std::string* state = &idle;
    float nt = 0.0f;
    // The controller is looked for downwards from the renderer's object, unlike animationFor,
    // which climbs the parents. Without one that has a graph, the girl stands in the idle pose at
    // time 0.
    if (auto* anim = r.object().getPartInChildren<AnimationController>(); anim && anim->graph) {
        state = &anim->currentState();
        nt = anim->normalizedTime();
    }
    const std::vector<ModelShape>& parts = models.girl();
    if (parts.empty()) return;
    const GirlPlacement placed = posedGirl(girlPose(*state, nt, f.unscaledTime), world, models.girlJoints());
    const glm::vec4 colour = tintOf(r);
    // One colour serves all her parts: a plain white renderer takes the first part's default, not
    // each part's own.
    const glm::vec4 tint = isPlainWhite(colour) ? glm::vec4(parts[0].defaultColour, colour.a) : colour;
    // Placements and parts are matched by index, so the loop ends at the shorter of the two.
    for (size_t i = 0; i < placed.size() && i < parts.size(); ++i)
        if (parts[i].mesh) streamModel(f.solidStream, *parts[i].mesh, placed[i], tint, false, f.camPos);
}

void streamFigure(SceneFrame& f, SceneModels& models, Creature c, const SceneItem& item) {
    static const std::string atRest;
    const Renderer& r = *item.r;
    const AnimationController* anim = animationFor(r.object());
    // A creature with no animated parent still gets a pose, from the resting state's name at time
    // 0.
    const FigurePose pose = figurePose(c, anim ? anim->currentState() : atRest, anim ? anim->normalizedTime() : 0.0f);
    // Fewer faces once the figure's bounds are under this many pixels across.
    constexpr float kFarPixels = 32.0f;
    glm::vec3 centre(0.0f);
    float radius = 0.0f;
    models.bounds(item.kind, centre, radius);
    const float across = 2.0f * radius * largestScale(item.world) * f.pixelsPerUnit;
    // This is size divided by distance, compared with the limit but written as a product so that
    // nothing divides by zero. With 800 pixels per unit, radius 0.5 and scale 1, across is 800: at
    // distance 30 the limit is 960 and the figure is far, at 20 it is 640 and the figure stays
    // detailed. The floor on the distance keeps a figure at the camera detailed.
    const bool far = across < kFarPixels * std::max(item.distance, 1e-3f);
    const std::vector<ModelShape>& farParts = models.figure(c, true);
    const std::vector<ModelShape>& parts = far && !farParts.empty() ? farParts : models.figure(c, false);
    if (parts.empty()) return;
    const glm::vec4 tint = modelColour(r, parts[0].defaultColour);
    // The same pose index picks the part in both the detailed and the far list, so buildFigure has
    // to return its parts in the same order at either detail.
    for (int i = 0; i < pose.count && size_t(i) < parts.size(); ++i) {
        if (!pose.shown(i) || !parts[size_t(i)].mesh) continue;
        // Wings are single sheets, seen from both sides; bodies are closed.
        const bool twoSided = c == Creature::Butterfly && i != butterfly::Body;
        // The pose moves the part within the figure first, then the item's placement takes it into
        // the world; swapping the factors would swing parts round the world's origin.
        streamModel(f.solidStream, *parts[size_t(i)].mesh, item.world * pose.parts[size_t(i)], tint, twoSided, f.camPos);
    }
}
}  // namespace

// ---- mesh kinds ----

MeshKind meshKindFor(const std::string& name) {
    // A linear search over strings, which is why the per-frame path goes through MeshKinds and its
    // cache.
    for (size_t i = 0; i < std::size(kKindNames); ++i)
        if (name == kKindNames[i]) return MeshKind(i);
    return MeshKind::Unknown;
}

const char* modelNameOf(MeshKind kind) {
    // Unknown's value equals the table's length, so it fails this test, as does Count, and gets
    // the cube's name.
    return size_t(kind) < std::size(kKindNames) ? kKindNames[size_t(kind)] : "cube";
}

bool isStillKind(MeshKind kind) {
    switch (kind) {
        // Lily pads lie on the water, always seen from above like the water itself.
        case MeshKind::Tree: case MeshKind::Rock: case MeshKind::Reed: case MeshKind::Bush: case MeshKind::Lilypad:
        case MeshKind::Cube: case MeshKind::Sphere: case MeshKind::Cylinder: case MeshKind::Unknown: return true;
        default: return false;
    }
}

// On false, out is left as it was, so callers may read it only after a true result.
bool creatureOf(MeshKind kind, Creature& out) {
    switch (kind) {
        case MeshKind::Frog: out = Creature::Frog; return true;
        case MeshKind::Kitty: out = Creature::Kitty; return true;
        case MeshKind::Bird: out = Creature::Bird; return true;
        case MeshKind::Butterfly: out = Creature::Butterfly; return true;
        default: return false;
    }
}

// The address is the key and is never dereferenced later, so an entry may outlive its renderer
// until endFrame drops it.
MeshKind MeshKinds::of(const Renderer& r) {
    auto [it, added] = entries_.try_emplace(&r);
    Entry& e = it->second;
    // A renderer freed and another made at its address is told apart by its name too.
    if (added || e.name != r.mesh) {
        e.name = r.mesh;
        e.kind = meshKindFor(r.mesh);
    }
    // Counts a renderer once per frame however often it is asked about. A new entry has seen 0 and
    // frame_ is never 0, so its first question is counted too.
    if (e.seen != frame_) {
        e.seen = frame_;
        ++askedThisFrame_;
    }
    return e.kind;
}

void MeshKinds::endFrame() {
    // With 100 renderers asked about, nothing is dropped until the table holds more than 264
    // entries; then those not seen this frame go. This has to come before frame_ moves on, or
    // every entry would look stale.
    if (entries_.size() > askedThisFrame_ * 2 + 64)
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.seen != frame_ ? entries_.erase(it) : std::next(it);
    // Skips 0 when the counter wraps, because 0 marks an entry that has not been asked about yet.
    frame_ = frame_ + 1 == 0 ? 1 : frame_ + 1;
    askedThisFrame_ = 0;
}

// ---- models ----

void boundsOf(const MeshData& m, glm::vec3& centre, float& radius) {
    // An empty mesh leaves centre and radius as the caller set them, so callers give them values
    // first.
    if (m.vertices.empty()) return;
    glm::vec3 lo(m.vertices[0].position), hi = lo;
    for (const auto& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    centre = (lo + hi) * 0.5f;
    // Half the diagonal reaches the box's corners, so every vertex is inside, though the sphere is
    // often larger than needed: a cube 2 across gets about 1.73.
    radius = glm::length(hi - lo) * 0.5f;
}

ModelShape shapeOf(MeshData m) {
    ModelShape s;
    s.defaultColour = m.defaultColour;
    // The colour and bounds are read before the next line moves the mesh away; after that m has
    // nothing reliable to measure.
    boundsOf(m, s.centre, s.radius);
    s.mesh = std::make_shared<const MeshData>(std::move(m));
    return s;
}

const ModelShape& SceneModels::model(MeshKind kind) {
    // Every unknown name is drawn as the cube: one model for all of them.
    const size_t k = kind == MeshKind::Unknown || size_t(kind) >= models_.size() ? size_t(MeshKind::Cube) : size_t(kind);
    // The array has a fixed size and a slot is filled once, so the returned reference stays valid
    // as long as this SceneModels does.
    ModelShape& s = models_[k];
    if (!s.mesh) s = shapeOf(buildModel(modelNameOf(MeshKind(k))));
    return s;
}

// Kept apart from models_, so asking for the far version does not build the detailed one, nor the
// reverse.
const MeshData& SceneModels::farModel(MeshKind kind) {
    const size_t k = kind == MeshKind::Unknown || size_t(kind) >= models_.size() ? size_t(MeshKind::Cube) : size_t(kind);
    std::unique_ptr<MeshData>& m = farModels_[k];
    if (!m) m = std::make_unique<MeshData>(buildModel(modelNameOf(MeshKind(k)), Detail::Far));
    return *m;
}

void SceneModels::buildFigures() {
    // The girl's parts double as the mark that everything here is built; the figures below are
    // appended to, so a second pass would double them.
    if (!girl_.empty()) return;
    // Bounds of the posed figures: their parts at rest (each moved to its joint), with room
    // for the poses to swing.
    struct Bounds {
        // Starts inside out, so the first vertex sets both corners.
        glm::vec3 lo{1e9f}, hi{-1e9f};
        void add(const MeshData& m, const glm::vec3& offset) {
            for (const auto& v : m.vertices) {
                lo = glm::min(lo, v.position + offset);
                hi = glm::max(hi, v.position + offset);
            }
        }
        void out(glm::vec3& centre, float& radius) const {
            // Still inside out means no vertex was added; the centre and radius keep their zeros.
            if (lo.x > hi.x) return;
            centre = (lo + hi) * 0.5f;
            // Half the diagonal, and half as much again for the swing: a box with a diagonal of 5
            // gives 3.75. A pose reaching beyond that could be culled while part of it is in view.
            radius = glm::length(hi - lo) * 0.5f * 1.5f;
        }
    };
    Bounds girl;
    for (auto& part : buildGirlParts()) {
        // Before the push, girl_.size() is this part's own index, so the joint lands in the slot
        // that matches its mesh.
        if (girl_.size() < girlJoints_.size()) girlJoints_[girl_.size()] = part.joint;
        // Measured before the mesh is moved into its shape on the next line.
        girl.add(part.mesh, part.joint);
        girl_.push_back(shapeOf(std::move(part.mesh)));
    }
    girl.out(girlCentre_, girlRadius_);
    for (size_t c = 0; c < size_t(Creature::Count); ++c) {
        Bounds figure;
        for (auto& part : buildFigure(Creature(c))) {
            figure.add(part.mesh, glm::vec3(0.0f));
            figures_[c].push_back(shapeOf(std::move(part.mesh)));
        }
        figure.out(figureCentre_[c], figureRadius_[c]);
        // The far parts do not enter the bounds: the sphere of the detailed figure serves for both
        // versions.
        for (auto& part : buildFigure(Creature(c), Detail::Far)) farFigures_[c].push_back(shapeOf(std::move(part.mesh)));
    }
}

const std::vector<ModelShape>& SceneModels::figure(Creature c, bool far) const {
    static const std::vector<ModelShape> none;
    // A creature out of range gets an empty list that lives for the whole run, so returning a
    // reference to it is valid; streamFigure draws nothing for it.
    if (size_t(c) >= figures_.size()) return none;
    return far ? farFigures_[size_t(c)] : figures_[size_t(c)];
}

void SceneModels::bounds(MeshKind kind, glm::vec3& centre, float& radius) {
    Creature creature;
    // Girl and animal spheres are filled in by buildFigures; until it has run they are points at
    // the model's origin. The other kinds build their model here on the first question.
    if (kind == MeshKind::Girl) {
        centre = girlCentre_;
        radius = girlRadius_;
    } else if (creatureOf(kind, creature)) {
        centre = figureCentre_[size_t(creature)];
        radius = figureRadius_[size_t(creature)];
    } else {
        const ModelShape& m = model(kind);
        centre = m.centre;
        radius = m.radius;
    }
}

// ---- plain helpers ----

const AnimationController* animationFor(const SceneObject& o) {
    // Starts with the object itself and climbs, and a controller without a graph does not stop the
    // climb.
    for (const SceneObject* a = &o; a; a = a->parent())
        for (const auto& part : a->parts())
            if (const auto* c = dynamic_cast<const AnimationController*>(part.get()); c && c->graph) return c;
    return nullptr;
}

glm::vec4 tintOf(const Renderer& r) { return r.sharedMaterial ? r.sharedMaterial->colour : r.colour; }

// Alpha is not looked at, so a half-transparent white still counts as plain white and takes the
// model's default colour.
bool isPlainWhite(const glm::vec4& c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

glm::vec4 modelColour(const Renderer& r, const glm::vec3& defaultColour) {
    const glm::vec4 c = tintOf(r);
    return isPlainWhite(c) ? glm::vec4(defaultColour, c.a) : c;
}

// The first three columns are the model's axes after placement, so their lengths are its scales;
// the fourth is the position and is left out.
float largestScale(const glm::mat4& world) {
    return std::max(
        {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
}

Frustum::Frustum(const glm::mat4& m) {
    // Each plane from the rows of the matrix: w +- x, w +- y, w +- z.
    for (int i = 0; i < 3; ++i) {
        // glm indexes a matrix by column first, so a row is gathered across the columns. With the
        // identity matrix and i = 0 the two planes are (1, 0, 0, 1) and (-1, 0, 0, 1), which hold
        // x between -1 and 1.
        const glm::vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]);
        const glm::vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[i * 2] = w + row;
        planes[i * 2 + 1] = w - row;
    }
    for (auto& p : planes) {
        // Scaled to a normal of length 1 so that a plane's result is a true distance, which sees
        // can compare with a radius.
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
}

// Each plane is tested alone, so a sphere beyond a corner of the view can pass all six and be
// drawn needlessly; one in view is not refused.
bool Frustum::sees(const glm::vec3& c, float radius) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
}

bool groundHidesSky(const glm::mat4& viewProj, const glm::vec3& groundCentre, float groundRadius, float reach) {
    const glm::mat4 inv = glm::inverse(viewProj);
    // Takes a point from clip space back to the world; z of -1 is the near plane and 1 the far
    // one. The test on w avoids a division by zero.
    auto at = [&](float x, float y, float z) {
        const glm::vec4 p = inv * glm::vec4(x, y, z, 1.0f);
        return std::abs(p.w) > 1e-12f ? glm::vec3(p) / p.w : glm::vec3(0.0f);
    };
    // What the corner rays see bounds what every ray between them sees: the rays that meet
    // the plane that near form a convex cone, and where they meet it a convex patch.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f}) {
            const glm::vec3 from = at(x, y, -1.0f), to = at(x, y, 1.0f);
            const glm::vec3 d = to - from;
            const float len = glm::length(d);
            // Written as a negation so that a NaN from a matrix that cannot be inverted also ends
            // in false, which keeps the sky drawn. The test on reach below does the same.
            if (!(len > 0.0f)) return false;
            const glm::vec3 dir = d / len;
            const float above = from.y - groundCentre.y;
            // The ray has to start above the ground and point down, which also makes the divisor
            // below non-zero. Starting 10 above with dir.y at -0.5, it lands after 20 units.
            if (above <= 0.0f || dir.y >= 0.0f) return false;
            const float t = above / -dir.y;
            if (!(t <= reach)) return false;
            const glm::vec3 hit = from + dir * t;
            if (glm::length(glm::vec2(hit.x - groundCentre.x, hit.z - groundCentre.z)) > groundRadius) return false;
        }
    return true;
}

void cutPast(const MeshData& mesh, const glm::mat4& world, const glm::vec3& eye, float start, const Frustum& frustum,
             MeshData& out) {
    out.vertices.clear();
    out.indices.clear();
    // The inverse transpose keeps normals perpendicular to their faces when the placement's scales
    // differ.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(world)));
    const size_t count = mesh.vertices.size();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t* tri = &mesh.indices[i];
        // A face with an index past the vertices is skipped before any of them is read.
        if (std::max({tri[0], tri[1], tri[2]}) >= count) continue;
        Vertex v[3];
        float past[3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& m = mesh.vertices[tri[k]];
            v[k] = m;
            v[k].position = glm::vec3(world * glm::vec4(m.position, 1.0f));
            v[k].normal = normalMat * m.normal;
            // The mesh's own uv is given up here: the stream carries the distance in its place.
            v[k].uv = glm::vec2(glm::length(v[k].position - eye), 0.0f);
            past[k] = v[k].uv.x - start;
        }
        // A face needs at least one corner truly past the line; one that merely touches it is
        // dropped, and so is one whose distances are all NaN.
        if (!(past[0] > 0.0f) && !(past[1] > 0.0f) && !(past[2] > 0.0f)) continue;
        const glm::vec3 centre = (v[0].position + v[1].position + v[2].position) / 3.0f;
        const float radius = std::max({glm::length(v[0].position - centre), glm::length(v[1].position - centre),
                                       glm::length(v[2].position - centre)});
        // The sphere round the face's middle reaches its farthest corner, so no face in view is
        // lost.
        if (!frustum.sees(centre, radius)) continue;
        // The face's corners past the line, and where its edges cross it: at most four.
        Vertex kept[4];
        int n = 0;
        for (int a = 0; a < 3; ++a) {
            const int b = (a + 1) % 3;
            if (past[a] >= 0.0f) kept[n++] = v[a];
            // The line crosses either two edges or none. One corner past it gives three points,
            // two give four.
            if ((past[a] >= 0.0f) != (past[b] >= 0.0f) && n < 4) {
                // One side is at least 0 and the other below it, so the divisor is not zero. With
                // start 45 and corners at 50 and 30, past is 5 and -15 and t is 0.25, which puts
                // the new corner's uv.x at exactly 45.
                const float t = past[a] / (past[a] - past[b]);
                Vertex& c = kept[n++];
                c.position = glm::mix(v[a].position, v[b].position, t);
                c.normal = glm::mix(v[a].normal, v[b].normal, t);
                c.colour = glm::mix(v[a].colour, v[b].colour, t);
                c.uv = glm::mix(v[a].uv, v[b].uv, t);
            }
        }
        const auto base = uint32_t(out.vertices.size());
        for (int k = 0; k < n; ++k) {
            const float len = glm::length(kept[k].normal);
            // Mixed or scaled normals are no longer of length 1; one that has vanished points
            // straight up instead of dividing by zero.
            kept[k].normal = len > 0.0f ? kept[k].normal / len : glm::vec3(0, 1, 0);
            out.vertices.push_back(kept[k]);
        }
        // A fan from the first corner: four points give faces 0 1 2 and 0 2 3, in the order the
        // corners were walked, so the winding is kept.
        for (int k = 1; k + 1 < n; ++k) out.indices.insert(out.indices.end(), {base, base + uint32_t(k), base + uint32_t(k + 1)});
    }
}

void addCard(MeshData& into, const MeshData& card, const glm::mat4& world, const glm::vec4& colour,
             const glm::vec4& cell) {
    StillMember placed;
    placed.world = world;
    placed.colour = glm::vec3(colour);
    // The front, then the back with its glyph mirrored so that it reads from behind too.
    const size_t front = into.vertices.size(), back = front + card.vertices.size();
    appendStill(into, card, placed);
    appendStillBack(into, card, placed);
    // The loop starts at front because earlier cards in the stream already have atlas coordinates
    // and must not be mapped twice. Finding the back relies on appendStill adding one vertex per
    // card vertex.
    for (size_t i = front; i < into.vertices.size(); ++i) {
        glm::vec2& uv = into.vertices[i].uv;
        if (i >= back) uv.x = 1.0f - uv.x;
        // The clamp holds the uv just inside the cell, so filtering does not pick up the
        // neighbouring card's edge. On the back, 0.2 is mirrored to 0.8, and in a cell at 0.25
        // that is 0.25 wide it ends at 0.45.
        uv = glm::vec2(cell.x, cell.y) + glm::clamp(uv, 0.004f, 0.996f) * glm::vec2(cell.z, cell.w);
    }
}

void streamModel(MeshData& stream, const MeshData& model, const glm::mat4& world, const glm::vec4& colour,
                 bool twoSided, const glm::vec3& eye) {
    StillMember placed;
    placed.world = world;
    placed.colour = glm::vec3(colour);
    // Marks where this model's indices begin, so the last step is pointed at its faces and not at
    // those streamed earlier.
    const size_t first = stream.indices.size();
    appendStill(stream, model, placed);
    if (twoSided) appendStillBack(stream, model, placed);
    dropFacesTurnedAway(stream, first, eye);
}

glm::vec4 LetterCells::rectOf(int index) const {
    // Raised to at least 1 so that an atlas without cells divides by neither zero nor a negative
    // count.
    const int columns = std::max(columns_, 1), rows = std::max(rows_, 1);
    const float cellU = 1.0f / float(columns), cellV = 1.0f / float(rows);
    // Cells run along the rows: in an atlas of 4 by 2, index 5 is column 1 of row 1, at (0.25,
    // 0.5) with size (0.25, 0.5).
    return glm::vec4(float(index % columns) * cellU, float(index / columns) * cellV, cellU, cellV);
}

glm::vec4 LetterCells::cellFor(const std::string& text, int& index, bool& fresh) {
    fresh = false;
    index = 0;
    if (columns_ <= 0 || rows_ <= 0) return rectOf(0);
    auto it = cells_.find(text);
    if (it != cells_.end()) {
        it->second.used = clock_;
        index = it->second.index;
        return rectOf(index);
    }
    // Cells are given out in order and an entry is erased only to be replaced at once, so the
    // number of entries is also the next free index.
    index = int(cells_.size());
    if (index >= columns_ * rows_) {
        auto oldest = cells_.begin();
        for (auto i = cells_.begin(); i != cells_.end(); ++i)
            if (i->second.used < oldest->second.used) oldest = i;
        // The index is taken before the erase, which makes the iterator invalid. The new text
        // inherits the cell and is marked fresh, so its card is drawn over the old one.
        index = oldest->second.index;
        cells_.erase(oldest);
    }
    cells_[text] = {index, clock_};
    fresh = true;
    return rectOf(index);
}

// ---- the steps ----

void startFrame(SceneFrame& f, const Runtime& rt, glm::ivec2 drawable) {
    f.prepared = true;
    f.camera = false;
    f.skyShows = true;
    f.drawable = drawable;
    f.engineFrame = rt.time().frameCount;
    f.now = rt.now();
    f.unscaledTime = rt.time().unscaledTime;
    // Identity matrices and the frustum made from them stand in until placeCamera succeeds, so no
    // later read meets last frame's view.
    f.view = f.proj = f.viewProj = glm::mat4(1.0f);
    f.frustum = Frustum(f.viewProj);
    f.camPos = glm::vec3(0.0f);
    f.pixelsPerUnit = 0.0f;
    f.reach = 0.0f;
    f.light = Light{};
    f.culled = 0;
    f.ground = -1;
    for (auto* list : {&f.solid, &f.cards, &f.sparkles, &f.stillCandidates}) list->clear();
    f.effects.clear();
    f.piecesInView.clear();
    f.cells.clear();
    f.newLetters.clear();
    clear(f.solidStream);
    clear(f.cardStream);
    clear(f.farMeadow);
}

bool placeCamera(SceneFrame& f, Runtime& rt) {
    Camera* cam = rt.visibility().topCamera();
    // Set before the drawable is checked: with a camera but an empty drawable the function returns
    // false while f.camera is true.
    f.camera = cam != nullptr;
    if (!cam || f.drawable.x <= 0 || f.drawable.y <= 0) return false;
    // The aspect is written to the camera itself, before its projection is asked for, and the
    // check above has ruled out a height of 0.
    cam->aspect = float(f.drawable.x) / float(f.drawable.y);
    f.view = cam->view();
    f.proj = cam->projection();
    f.viewProj = f.proj * f.view;
    f.frustum = Frustum(f.viewProj);
    // For a perspective view, proj[1][1] is the cotangent of half the vertical angle: at 90
    // degrees and 1080 pixels high this gives 540.
    f.pixelsPerUnit = std::abs(f.proj[1][1]) * float(f.drawable.y) * 0.5f;
    f.camPos = cam->object().position();
    // The sky dome sits round the camera just inside the far plane; the model is 1 across,
    // its flat faces a little inside its corners.
    f.reach = std::max(cam->farPlane * 0.9f, cam->nearPlane * 4.0f);
    return true;
}

void lightFromSun(SceneFrame& f, Runtime& rt) {
    Light light;
    glm::vec3& lightDir = light.towards;
    lightDir = glm::normalize(lightDir);
    // The sun's forward is the way its light travels, so it is negated to point towards the light.
    // A missing or inactive sun leaves the default.
    if (SceneObject* sun = rt.findByName("sun"); sun && sun->activeInHierarchy()) lightDir = -sun->forward();
    // Lifts a low sun and normalises again: (0.8, -0.6, 0) becomes (0.8, 0.15, 0) and then about
    // (0.98, 0.18, 0). The fixed height also keeps the vector from having zero length.
    if (lightDir.y < 0.15f) lightDir = glm::normalize(glm::vec3(lightDir.x, 0.15f, lightDir.z));
    f.light = light;
}

void gatherEffects(SceneFrame& f, const Runtime& rt) {
    for (const ParticleEffect* fx : rt.visibility().effects())
        if (isShown(fx) && fx->emitting && fx->isPlaying()) f.effects.push_back(fx);
}

void sortRenderers(SceneFrame& f, const Runtime& rt, MeshKinds& kinds, SceneModels& models, StillBatcher& still) {
    for (const Renderer* r : rt.visibility().renderers()) {
        if (!isShown(r)) continue;
        const MeshKind kind = kinds.of(*r);
        // The sky goes into no list; whether it shows is told by skyShows. It is skipped after its
        // kind is asked for, so its cache entry counts as used.
        if (kind == MeshKind::Sky) continue;
        const glm::mat4 world = r->object().worldMatrix();
        // Still scenery is offered without a view test, so what the batch is offered does not
        // change when the camera turns.
        if (isStillKind(kind)) {
            // Judged once every candidate has been seen.
            still.offer({r, r->mesh, world, glm::vec3(modelColour(*r, models.model(kind).defaultColour))});
            // The distance is left at 0 here; keepUnbatched works it out for those that need one.
            f.stillCandidates.push_back({r, kind, world, 0.0f});
            continue;
        }
        if (!inView(f, models, kind, world)) {
            ++f.culled;
            continue;
        }
        // The ground lies under everything: last, so that what stands on it hides it.
        const float d = kind == MeshKind::Ground ? 1e30f : glm::length(glm::vec3(world[3]) - f.camPos);
        (kind == MeshKind::Sparkle ? f.sparkles : kind == MeshKind::Letter ? f.cards : f.solid).push_back({r, kind, world, d});
    }
    // Has to follow the loop: it drops entries by whether this frame asked about them.
    kinds.endFrame();
}

void keepUnbatched(SceneFrame& f, const StillBatcher& still, SceneModels& models) {
    for (const SceneItem& item : f.stillCandidates) {
        // What the batch holds is culled by the square in cullStillPieces, so adding it here would
        // draw it twice.
        if (still.contains(item.r)) continue;
        if (!inView(f, models, item.kind, item.world)) {
            ++f.culled;
            continue;
        }
        f.solid.push_back({item.r, item.kind, item.world, glm::length(glm::vec3(item.world[3]) - f.camPos)});
    }
}

void sortNearToFar(SceneFrame& f) {
    // Near to far, so that hidden pixels are rejected before they are shaded.
    std::sort(f.solid.begin(), f.solid.end(), [](const SceneItem& a, const SceneItem& b) { return a.distance < b.distance; });
    f.ground = -1;
    // Searched for after the sort, which moves the items; if there are several grounds, the last
    // one counts.
    for (size_t i = 0; i < f.solid.size(); ++i)
        if (f.solid[i].kind == MeshKind::Ground) f.ground = int(i);
}

void testSky(SceneFrame& f, SceneModels& models) {
    // Looking down at a level meadow no sky shows. Then the meadow nearer than the fog is one
    // colour: the screen is cleared to it and only the meadow the fog reaches is drawn.
    f.skyShows = true;
    if (f.ground < 0 || size_t(f.ground) >= f.solid.size()) return;
    const glm::mat4& gw = f.solid[size_t(f.ground)].world;
    const glm::vec3 up(gw[1]);
    // Level means tilted by less than about 2.6 degrees. The length is tested first because
    // normalising a zero vector gives NaN.
    if (glm::length(up) > 0.0f && glm::normalize(up).y > 0.999f) {
        // The smaller horizontal scale, so that a ground stretched one way is not taken to cover
        // more than it does.
        const float scale = std::min(glm::length(glm::vec3(gw[0])), glm::length(glm::vec3(gw[2])));
        // The mesh keeps half its box's diagonal; a flat disc's box is square. Its edges,
        // a polygon's, run a little inside its corners.
        const float discRadius = models.model(MeshKind::Ground).radius * 0.7071f * 0.97f;
        // A disc of radius 100 keeps about 141.4 as its model radius, and the two factors bring
        // that to about 97, a little less than the real disc, so doubt falls on the side of
        // drawing the sky.
        f.skyShows = !groundHidesSky(f.viewProj, glm::vec3(gw[3]), discRadius * scale, f.reach);
    }
}

void cutFarMeadow(SceneFrame& f, SceneModels& models) {
    // Cut here, not by the renderer: it would cut face by face on the thread that draws.
    clear(f.farMeadow);
    // Needs testSky's answer for this same frame; with the sky showing, the stream stays empty.
    if (f.skyShows || f.ground < 0 || size_t(f.ground) >= f.solid.size()) return;
    const ModelShape& ground = models.model(MeshKind::Ground);
    if (ground.mesh) cutPast(*ground.mesh, f.solid[size_t(f.ground)].world, f.camPos, kFog.x, f.frustum, f.farMeadow);
}

void cullStillPieces(SceneFrame& f, const std::vector<StillPieceBounds>& pieces) {
    // Squares near to far as well: the near trees hide the far ones before they are shaded.
    // A square wholly far enough that a unit there is under this many pixels across is drawn
    // with fewer faces.
    constexpr float kFarPixelsPerUnit = 28.0f;
    f.piecesInView.clear();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const StillPieceBounds& piece = pieces[i];
        if (!f.frustum.sees(piece.centre, piece.radius)) {
            ++f.culled;
            continue;
        }
        const float distance = glm::length(piece.centre - f.camPos);
        // Judged at the square's nearest point: at 840 pixels per unit that point has to be more
        // than 30 units away. With the camera inside the sphere the right side is negative, so the
        // square keeps its full detail.
        const bool far = piece.hasFar && f.pixelsPerUnit < kFarPixelsPerUnit * (distance - piece.radius);
        // The index refers to the caller's pieces, so it stays right after the sort below.
        f.piecesInView.push_back({i, far, distance});
    }
    std::sort(f.piecesInView.begin(), f.piecesInView.end(),
              [](const PieceInView& a, const PieceInView& b) { return a.distance < b.distance; });
}

void placeLetterCards(SceneFrame& f, LetterCells& cells, SceneModels& models) {
    // The letter cards, built into one stream.
    if (f.cards.empty()) return;
    static const glm::vec3 palette[] = {{1.0f, 0.85f, 0.2f}, {1.0f, 0.45f, 0.35f}, {0.4f, 0.85f, 1.0f},
                                        {0.6f, 1.0f, 0.45f}, {1.0f, 0.6f, 0.95f}, {1.0f, 0.7f, 0.3f}};
    const ModelShape& card = models.model(MeshKind::Letter);
    // Advances the clock before any cell is asked for, so that texts shown now count as newer than
    // those last seen in earlier frames.
    cells.nextFrame();
    f.cells.clear();
    for (const SceneItem& item : f.cards) {
        int index = 0;
        bool fresh = false;
        // One cell is pushed per card, in the cards' order; the loop below pairs them by index.
        f.cells.push_back(cells.cellFor(item.r->text, index, fresh));
        if (fresh) f.newLetters.push_back({item.r->text, index});
    }
    for (size_t i = 0; i < f.cards.size(); ++i) {
        const SceneItem& item = f.cards[i];
        const Renderer* r = item.r;
        const glm::vec4 tint = tintOf(*r);
        // A white card gets its colour from its text's first byte, so the same letter keeps its
        // colour: 'A' is 65, and 65 % 6 picks entry 5. The cast to unsigned char keeps bytes above
        // 127 from becoming a huge index.
        const glm::vec4 c = isPlainWhite(tint)
                                ? glm::vec4(palette[size_t(r->text.empty() ? 0 : (unsigned char)r->text[0]) % 6], 1)
                                : tint;
        if (card.mesh) addCard(f.cardStream, *card.mesh, item.world, c, f.cells[i]);
    }
}

void streamMovingModels(SceneFrame& f, SceneModels& models) {
    for (const SceneItem& item : f.solid) {
        Creature creature;
        if (item.kind == MeshKind::Girl) {
            streamGirl(f, models, *item.r, item.world);
        } else if (creatureOf(item.kind, creature)) {
            streamFigure(f, models, creature, item);
        } else if (item.kind == MeshKind::Ground || item.kind == MeshKind::Water) {
            // Drawn with the scenery.
        } else {
            // Still models that the batch did not take end up here too, with unknown names drawn
            // as the cube.
            const ModelShape& m = models.model(item.kind);
            if (m.mesh) streamModel(f.solidStream, *m.mesh, item.world, modelColour(*item.r, m.defaultColour), false, f.camPos);
        }
    }
}

}  // namespace pw
