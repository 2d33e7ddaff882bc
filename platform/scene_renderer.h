#pragma once
// Draws the 3D pond from the active camera with the highest depth.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/effects.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/creature_poses.h"
#include "platform/meshes.h"
#include "platform/shaders.h"

namespace pw {

class TextShaper;

constexpr int kWaterFrames = 16;

// The active camera with the highest depth (the later one on a tie); null when none.
Camera* pickCamera(const Runtime& rt);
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

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs the GL context; text may be null (letters then show as plain discs).
    bool init(TextShaper* text, std::string& error);
    void render(Runtime& rt, glm::ivec2 drawable);
    int drawCalls() const { return drawCalls_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        glm::vec3 defaultColour{1.0f};
    };
    GpuMesh upload(const MeshData& m);
    const GpuMesh& mesh(const std::string& name);
    void draw(const GpuMesh& m, const glm::mat4& model, const glm::vec4& colour);
    unsigned letterTexture(const std::string& text);
    void drawGirl(Runtime& rt, const Renderer& r, const glm::mat4& world, const glm::vec4& colour);
    void drawSparkle(const Renderer& r, const glm::mat4& world, const glm::vec4& colour, double now,
                     const glm::mat4& view);
    void drawSparkleBurst(const glm::mat4& world, const glm::vec3& tint, float alpha, double age,
                          const glm::mat4& view);
    void drawFigure(Creature c, const Renderer& r, const glm::mat4& world);
    void drawEffect(const ParticleEffect& fx, const glm::mat4& view);
    glm::vec4 colourFor(const Renderer& r, const GpuMesh& m) const;

    TextShaper* text_ = nullptr;
    ShaderProgram lit_, card_, sky_;
    ShaderProgram* current_ = nullptr;  // the lit program being drawn with
    std::map<std::string, GpuMesh> meshes_;
    std::vector<GpuMesh> girl_;
    std::array<std::vector<GpuMesh>, size_t(Creature::Count)> figures_;
    std::vector<glm::vec3> girlJoints_;
    GpuMesh quad_, skyTriangle_;
    unsigned waterTextures_[kWaterFrames] = {};
    unsigned dotTexture_ = 0;
    std::map<std::string, unsigned> letters_;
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
    std::vector<Item> solid_, cards_, sparkleItems_;
    std::vector<const ParticleEffect*> effects_;
    int drawCalls_ = 0;
    bool ready_ = false;
};

}  // namespace pw
