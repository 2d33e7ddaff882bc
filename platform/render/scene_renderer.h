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
#include "platform/render/scene_frame.h"
#include "platform/render/shaders.h"
#include "platform/render/still_batch.h"

namespace pw {

class TextShaper;

constexpr int kWaterFrames = 16;
constexpr int kWaterSize = 128;  // texels across a frame

// The ripple frame a water renderer shows: the one a texture or material name names
// ("water0".."water15"), else one cycling with time.
int waterFrameFor(const std::string& material, double seconds);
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

// What the lit program draws for a plain, unfogged face of this colour and normal.
glm::vec3 litColour(const glm::vec3& colour, const glm::vec3& normal, const Light& light);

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
    // The frame's work that needs no GL (the steps of scene_frame.h): what is seen, from where,
    // and the moving models built into one stream; besides, the still batch's squares and new
    // letter cards are uploaded. Done by render when not done for this engine frame and size;
    // called on its own it can run while the renderer still draws the last frame.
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
        size_t vertexBytes = 0, indexBytes = 0;  // the buffers' storage
    };
    GpuMesh upload(const MeshData& m);
    static void release(GpuMesh& m);
    GpuMesh solidGpu_, cardGpu_;
    void flush(MeshData& data, GpuMesh& gpu, const glm::vec4& colour = glm::vec4(1.0f));
    // The few models drawn on their own (the rest go through the streams), uploaded on first use.
    const GpuMesh& mesh(MeshKind kind);
    void draw(const GpuMesh& m, const glm::mat4& model, const glm::vec4& colour);
    // The cards prepare gave new cells, drawn into the letter atlas.
    void drawNewLetters();
    void drawLetter(const std::string& text, int index);
    void drawSparkle(const Renderer& r, const glm::mat4& world, const glm::vec4& colour, double now,
                     const glm::mat4& view);
    void drawSparkleBurst(const glm::mat4& world, const glm::vec3& tint, float alpha, double age,
                          const glm::mat4& view);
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
    SceneModels models_;
    MeshKinds kinds_;
    std::array<GpuMesh, size_t(MeshKind::Count)> meshes_;
    GpuMesh quad_, skyDome_;
    GpuMesh farMeadowGpu_;
    glm::vec3 skySun_{0.0f};  // the sun the dome's colours were worked out for
    unsigned waterTextures_[kWaterFrames] = {};
    unsigned dotTexture_ = 0;
    // Cards as large as the nearest letters stand on screen; room for every letter a to z
    // and a few more (the one seen longest ago gives way).
    static constexpr int kLetterCard = 80, kLetterColumns = 8, kLetterRows = 4;
    static constexpr int kLetterLevels = 4;                    // smaller levels: 40 .. 5 a card
    LetterCells letterCells_{kLetterColumns, kLetterRows};
    unsigned letterAtlas_ = 0;
    struct SparkleSeen {
        std::weak_ptr<Life> life;
        double since = 0;
    };
    std::map<const Renderer*, SparkleSeen> sparkles_;
    StillBatcher still_;
    // Each square of still scenery as it is near and as it is far, where its models have
    // fewer faces.
    struct StillPiece {
        GpuMesh near, far;
    };
    std::vector<StillPiece> stillPieces_;
    std::vector<StillPieceBounds> stillBounds_;  // the same squares, for prepare
    void rebuildStill();
    // What prepare found, for render.
    SceneFrame frame_;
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
