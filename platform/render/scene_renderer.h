#pragma once
// Draws the 3D pond from the active camera with the highest depth.
#include <array>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/effects.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/creature_poses.h"
#include "platform/render/meshes.h"
#include "platform/render/shaders.h"
#include "platform/render/still_batch.h"

namespace pw {

class TextShaper;

constexpr int kWaterFrames = 16;
constexpr int kWaterSize = 128;  // texels across a frame

// The ripple frame a water renderer shows: the one a texture or material name names
// ("water0".."water15"), else one cycling with time.
int waterFrameFor(const std::string& material, double seconds);
// The animation controller that poses a renderer's figure: on its own object or the nearest
// parent that has one with a graph; null when none.
const AnimationController* animationFor(const SceneObject& o);
// The colour a renderer is tinted with: its shared material's when it has one.
glm::vec4 tintOf(const Renderer& r);
// Sparkles grow and fade over their first second; false once done.
struct SparkleLook {
    float radius = 0, size = 0, alpha = 0;
};
bool sparkleLook(double age, SparkleLook& out);
// Glyph fill (red) and a dark ring around it (green) on a square card texture; the glyph is
// cropped to its own pixels and scaled to fill the card.
std::vector<uint8_t> letterCard(const std::vector<uint8_t>& rgba, int width, int height, int cardSize, int ring);

// The sky's colour looking along a direction: horizon to zenith above, to the meadow's green
// below, with a glow round the sun.
glm::vec3 skyColour(const glm::vec3& direction, const glm::vec3& sunDir);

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
// What the lit program draws for a plain, unfogged face of this colour and normal.
glm::vec3 litColour(const glm::vec3& colour, const glm::vec3& normal, const Light& light);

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

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The water's flip-book frames, grey, kWaterFrames of kWaterSize squared: no GL, so they
    // can be made on another thread while the window opens.
    using WaterFrames = std::vector<std::vector<uint8_t>>;
    static WaterFrames makeWaterFrames();
    // Needs the GL context; text may be null (letters then show as plain discs). The water's
    // frames come from `water` when given, else they are made here. Programs come from and go
    // to `programs` when given; it must outlive the renderer.
    bool init(TextShaper* text, std::string& error, const std::function<WaterFrames()>& water = {},
              ProgramCache* programs = nullptr);
    // The frame's work that needs no GL: what is seen, from where, and the moving models built
    // into one stream. Done by render when not done for this engine frame and size; called on
    // its own it can run while the renderer still draws the last frame.
    void prepare(Runtime& rt, glm::ivec2 drawable);
    void render(Runtime& rt, glm::ivec2 drawable);
    int drawCalls() const { return drawCalls_; }
    int triangles() const { return triangles_; }  // drawn last frame, sky included
    int culled() const { return culled_; }  // renderers left out last frame as out of view

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        glm::vec3 defaultColour{1.0f};
        glm::vec3 centre{0.0f};  // a sphere round every vertex
        float radius = 0.0f;
        std::shared_ptr<const MeshData> cpu;  // kept for drawing through a stream
        size_t vertexBytes = 0, indexBytes = 0;  // the buffers' storage
    };
    GpuMesh upload(const MeshData& m, bool keepVertices = true);
    static void release(GpuMesh& m);
    // While a stream is set, draw() adds the mesh to it, moved and tinted, instead of drawing:
    // one draw for many models. Two-sided meshes go in with their back faces as well.
    MeshData* stream_ = nullptr;
    bool streamTwoSided_ = false;
    MeshData solidStream_, cardStream_;
    MeshData farMeadow_;  // the meadow past the fog's start, cut
    GpuMesh solidGpu_, cardGpu_;
    void flush(MeshData& data, GpuMesh& gpu, const glm::vec4& colour = glm::vec4(1.0f));
    const GpuMesh& mesh(const std::string& name);
    void draw(const GpuMesh& m, const glm::mat4& model, const glm::vec4& colour);
    // Where a text's card lies in the letter atlas (offset, size in uv); made on first use.
    glm::vec4 letterCell(const std::string& text);
    void drawGirl(Runtime& rt, const Renderer& r, const glm::mat4& world, const glm::vec4& colour);
    void drawSparkle(const Renderer& r, const glm::mat4& world, const glm::vec4& colour, double now,
                     const glm::mat4& view);
    void drawSparkleBurst(const glm::mat4& world, const glm::vec3& tint, float alpha, double age,
                          const glm::mat4& view);
    void drawFigure(Creature c, const Renderer& r, const glm::mat4& world, float distance);
    void drawEffect(const ParticleEffect& fx, const glm::mat4& view);
    glm::vec4 colourFor(const Renderer& r, const GpuMesh& m) const;

    TextShaper* text_ = nullptr;
    ProgramCache* programs_ = nullptr;
    void use(ShaderProgram& p);
    ShaderProgram lit_, litTextured_, card_;
    void buildLatePrograms();
    bool lateTried_ = false;
    ShaderProgram foggedGround_;  // draws only the meadow the fog reaches
    ShaderProgram* current_ = nullptr;  // the lit program being drawn with
    std::map<std::string, GpuMesh> meshes_;
    std::vector<GpuMesh> girl_;
    std::array<std::vector<GpuMesh>, size_t(Creature::Count)> figures_, farFigures_;
    float pixelsPerUnit_ = 0.0f;  // on screen, of something one unit across one unit away
    std::vector<glm::vec3> girlJoints_;
    GpuMesh quad_, skyDome_;
    GpuMesh farMeadowGpu_;
    glm::vec3 skySun_{0.0f};  // the sun the dome's colours were worked out for
    glm::vec3 girlCentre_{0.0f}, figureCentre_[size_t(Creature::Count)];
    float girlRadius_ = 0.0f, figureRadius_[size_t(Creature::Count)] = {};
    unsigned waterTextures_[kWaterFrames] = {};
    unsigned dotTexture_ = 0;
    // Cards as large as the nearest letters stand on screen; room for every letter a to z
    // and a few more (the one seen longest ago gives way).
    static constexpr int kLetterCard = 80, kLetterColumns = 8, kLetterRows = 4;
    static constexpr int kLetterLevels = 4;                    // smaller levels: 40 .. 5 a card
    struct LetterCell {
        int index = 0;
        uint64_t used = 0;
    };
    std::map<std::string, LetterCell> letters_;
    unsigned letterAtlas_ = 0;
    uint64_t letterClock_ = 0;
    std::vector<glm::vec4> cells_;
    struct SparkleSeen {
        std::weak_ptr<Life> life;
        double since = 0;
    };
    std::map<const Renderer*, SparkleSeen> sparkles_;
    // Kept between frames so that a frame allocates nothing once they have grown.
    struct Item {
        const Renderer* r;
        glm::mat4 world;
        float distance;
    };
    std::vector<Item> solid_, cards_, sparkleItems_, stillCandidates_;
    StillBatcher still_;
    // Each square of still scenery as it is near and as it is far, where its models have
    // fewer faces.
    struct StillPiece {
        GpuMesh near, far;
    };
    std::vector<StillPiece> stillPieces_;
    std::map<std::string, MeshData> farModels_;
    std::vector<std::pair<const GpuMesh*, float>> piecesInView_;  // with their distance
    void rebuildStill();
    std::vector<const ParticleEffect*> effects_;
    // What prepare found, for render.
    struct Frame {
        bool prepared = false, camera = false, skyShows = true;
        glm::ivec2 drawable{0};
        int64_t engineFrame = -1;  // the runtime's frame it was prepared in
        glm::mat4 view{1.0f}, viewProj{1.0f};
        glm::vec3 camPos{0.0f};
        Light light;
        double now = 0.0;
        float reach = 0.0f;
        int ground = -1;  // in solid_
    };
    Frame frame_;
    int drawCalls_ = 0, culled_ = 0, triangles_ = 0;
    long framesDrawn_ = 0;  // frames drawn from a camera
    // A software renderer clears depth pixel by pixel; there the buffer is kept over this many
    // frames, each drawn into its own slice of the depth range.
    int depthSlices_ = 1, depthSlice_ = 0;
    glm::ivec2 depthSize_{0};
    unsigned nextDepthSlice(glm::ivec2 drawable);  // sets the depth range; the clear it needs
    bool ready_ = false;
};

}  // namespace pw
