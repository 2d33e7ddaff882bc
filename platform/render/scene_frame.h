#pragma once
// What the scene renderer draws in one frame, worked out without GL: the camera and its
// matrices, what lies in view, the sorted lists, the sky and fog tests, the still batch's share,
// the letter cards and the moving models built into one stream. SceneRenderer::prepare runs the
// steps below in their order; its GL passes only read the SceneFrame they fill.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/effects.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/creature_poses.h"
#include "platform/render/meshes.h"
#include "platform/render/still_batch.h"

namespace pw {

constexpr glm::vec2 kFog{45.0f, 170.0f};  // fog starts, fog is at its thickest

// ---- what a renderer's mesh name draws ----

enum class MeshKind : uint8_t {
    Ground, Water, Sky, Tree, Rock, Reed, Bush, Lilypad, Cube, Sphere, Cylinder, Girl, Letter,
    Kitty, Frog, Bird, Butterfly, Sparkle,
    Unknown,  // any other name: drawn as the cube, merged like scenery
    Count
};
MeshKind meshKindFor(const std::string& name);
// The model a kind is built from (buildModel's name); the unknown kind is the cube.
const char* modelNameOf(MeshKind kind);
// Plain one-sided models that may stand still long enough to be merged.
bool isStillKind(MeshKind kind);
// The four animals drawn as posed figures; false for every other kind.
bool creatureOf(MeshKind kind, Creature& out);

// Each renderer's kind, looked up by name once: again only when its name changes.
class MeshKinds {
public:
    MeshKind of(const Renderer& r);
    // Forgets the renderers not asked about since the last call, once they are many: the
    // cache holds no more than about twice what the scene shows.
    void endFrame();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        MeshKind kind = MeshKind::Unknown;
        uint32_t seen = 0;
    };
    std::unordered_map<const Renderer*, Entry> entries_;
    uint32_t frame_ = 1;
    size_t askedThisFrame_ = 0;
};

// ---- the models, as vertices ----

// A model's vertices, the sphere round them, and the colour its tinted parts take when its
// renderer's is plain white.
struct ModelShape {
    std::shared_ptr<const MeshData> mesh;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    glm::vec3 defaultColour{1.0f};
};
// The sphere round a mesh's box: its centre and half its diagonal.
void boundsOf(const MeshData& m, glm::vec3& centre, float& radius);
ModelShape shapeOf(MeshData m);

// Every model the scene is drawn from, built in code on first use.
class SceneModels {
public:
    const ModelShape& model(MeshKind kind);
    // The same with fewer faces, for still scenery far away.
    const MeshData& farModel(MeshKind kind);
    // The girl's parts and the animals' figures, with spheres round their poses; made once.
    void buildFigures();
    const std::vector<ModelShape>& girl() const { return girl_; }
    const GirlJoints& girlJoints() const { return girlJoints_; }
    const std::vector<ModelShape>& figure(Creature c, bool far) const;
    // The sphere round what a kind draws, in its model's space: a figure's with room for its
    // poses to swing.
    void bounds(MeshKind kind, glm::vec3& centre, float& radius);

private:
    std::array<ModelShape, size_t(MeshKind::Count)> models_;
    std::array<std::unique_ptr<MeshData>, size_t(MeshKind::Count)> farModels_;
    std::vector<ModelShape> girl_;
    GirlJoints girlJoints_{};
    glm::vec3 girlCentre_{0.0f};
    float girlRadius_ = 0.0f;
    std::array<std::vector<ModelShape>, size_t(Creature::Count)> figures_, farFigures_;
    std::array<glm::vec3, size_t(Creature::Count)> figureCentre_{};
    std::array<float, size_t(Creature::Count)> figureRadius_{};
};

// ---- plain helpers ----

// The animation controller that poses a renderer's figure: on its own object or the nearest
// parent that has one with a graph; null when none.
const AnimationController* animationFor(const SceneObject& o);
// The colour a renderer is tinted with: its shared material's when it has one.
glm::vec4 tintOf(const Renderer& r);
bool isPlainWhite(const glm::vec4& c);
// What a renderer's model is tinted: its own colour, or the model's when that is plain white.
glm::vec4 modelColour(const Renderer& r, const glm::vec3& defaultColour);
// The largest of a placement's three scales.
float largestScale(const glm::mat4& world);

// The six planes of what a view-projection matrix sees, normals pointing inwards.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& viewProj);
    // False only when the sphere lies wholly outside one plane.
    bool sees(const glm::vec3& centre, float radius) const;
};

// The light the scene is drawn in.
struct Light {
    glm::vec3 towards{0.35f, 0.85f, 0.4f};  // normalised where used
    glm::vec3 colour{0.72f, 0.68f, 0.6f};
    glm::vec3 skyAmbient{0.56f, 0.6f, 0.66f};     // on faces turned up
    glm::vec3 groundAmbient{0.36f, 0.38f, 0.32f};  // on faces turned down
};

// True when a level ground disc (centre, radius) meets every view ray nearer than `reach`:
// then no pixel of a sky that far out can show.
bool groundHidesSky(const glm::mat4& viewProj, const glm::vec3& groundCentre, float groundRadius, float reach);

// The part of a mesh, placed by `world`, farther than `start` from `eye`, among the faces the
// frustum may see: in world space, each vertex's distance from the eye in uv.x. A face that
// crosses the line is cut where the distance along each edge, taken linearly, reaches it.
void cutPast(const MeshData& mesh, const glm::mat4& world, const glm::vec3& eye, float start, const Frustum& frustum,
             MeshData& out);

// A letter card moved into the world, front and back, its uv mapped into its atlas cell
// (offset xy, size zw); the back's glyph is mirrored so that it reads from behind.
void addCard(MeshData& into, const MeshData& card, const glm::mat4& world, const glm::vec4& colour,
             const glm::vec4& cell);

// A model moved into a stream and tinted, without the faces turned from `eye`; two-sided
// sheets go in with their backs as well.
void streamModel(MeshData& stream, const MeshData& model, const glm::mat4& world, const glm::vec4& colour,
                 bool twoSided, const glm::vec3& eye);

// Which cell of the letter atlas holds each text's card: a free one, else the one seen
// longest ago (a level shows far fewer letters than there are cells).
class LetterCells {
public:
    LetterCells(int columns, int rows) : columns_(columns), rows_(rows) {}
    void nextFrame() { ++clock_; }
    // The cell's place in the atlas (offset, size in uv) and its index; `fresh` when the
    // text's card is still to be drawn into it.
    glm::vec4 cellFor(const std::string& text, int& index, bool& fresh);
    glm::vec4 rectOf(int index) const;

private:
    struct Cell {
        int index = 0;
        uint64_t used = 0;
    };
    int columns_, rows_;
    std::map<std::string, Cell> cells_;
    uint64_t clock_ = 0;
};

// ---- the frame ----

struct SceneItem {
    const Renderer* r = nullptr;
    MeshKind kind = MeshKind::Unknown;
    glm::mat4 world{1.0f};
    float distance = 0.0f;
};

// A square of merged still scenery, as its pieces were uploaded.
struct StillPieceBounds {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    bool hasFar = false;  // a version with fewer faces
};
struct PieceInView {
    size_t piece = 0;
    bool far = false;
    float distance = 0.0f;
};
// A card to be drawn into the letter atlas before the cards are.
struct NewLetter {
    std::string text;
    int cell = 0;
};

struct SceneFrame {
    bool prepared = false, camera = false, skyShows = true;
    glm::ivec2 drawable{0};
    int64_t engineFrame = -1;  // the runtime's frame it was prepared in
    double now = 0.0, unscaledTime = 0.0;
    glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    Frustum frustum{glm::mat4(1.0f)};
    glm::vec3 camPos{0.0f};  // the streams leave out the faces turned from it
    float pixelsPerUnit = 0.0f;  // on screen, of something one unit across one unit away
    float reach = 0.0f;  // the sky dome's distance, just inside the far plane
    Light light;
    int culled = 0;  // renderers and still squares left out as out of view
    // Kept between frames so that a frame allocates nothing once they have grown.
    std::vector<SceneItem> solid;  // near to far, the ground last
    std::vector<SceneItem> cards, sparkles, stillCandidates;
    int ground = -1;  // in solid
    std::vector<const ParticleEffect*> effects;
    std::vector<PieceInView> piecesInView;  // near to far
    std::vector<glm::vec4> cells;  // each card's atlas cell
    std::vector<NewLetter> newLetters;
    MeshData solidStream, cardStream;
    MeshData farMeadow;  // the meadow past the fog's start, cut
};

// The steps, in the order prepare takes them. Each reads what the ones before it filled in.
void startFrame(SceneFrame& f, const Runtime& rt, glm::ivec2 drawable);
// The top camera's matrices for this drawable; false when no camera is on.
bool placeCamera(SceneFrame& f, Runtime& rt);
// The light comes from the "sun" object when there is one, never from below the horizon.
void lightFromSun(SceneFrame& f, Runtime& rt);
void gatherEffects(SceneFrame& f, const Runtime& rt);
// Every shown renderer into its list (solid, cards, sparkles), culled against the frustum;
// still scenery is offered to the batch and judged once the batch is updated.
void sortRenderers(SceneFrame& f, const Runtime& rt, MeshKinds& kinds, SceneModels& models, StillBatcher& still);
// The still candidates the batch does not draw, culled, among the solid ones.
void keepUnbatched(SceneFrame& f, const StillBatcher& still, SceneModels& models);
void sortNearToFar(SceneFrame& f);
// Whether the sky can show past a level meadow; if not, the meadow past the fog is cut out.
void testSky(SceneFrame& f, SceneModels& models);
void cutFarMeadow(SceneFrame& f, SceneModels& models);
void cullStillPieces(SceneFrame& f, const std::vector<StillPieceBounds>& pieces);
void placeLetterCards(SceneFrame& f, LetterCells& cells, SceneModels& models);
// The girl, the animals and the other solid models, posed, into the solid stream.
void streamMovingModels(SceneFrame& f, SceneModels& models);

}  // namespace pw
