#pragma once
// Draws the user interface: every active canvas in order, its elements in tree order.
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_shapes.h"

namespace pw {

class TextShaper;

// The pixel size a label is drawn at: its size, or smaller down to minSize when the text's
// width at that size (widthAtSize) is more than room; never below minSize.
int fittedTextSize(int size, int minSize, int widthAtSize, int room);

// Screen rectangle: x, y of the top-left corner, width, height; y down.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    ScreenRect intersect(const ScreenRect& o) const;
    glm::vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// One element as drawn: its object, where it is on the screen and what clips it.
struct UiItem {
    SceneObject* object = nullptr;
    CanvasMapping mapping;
    ScreenRect rect;
    ScreenRect clip;
    bool clipped = false;
};
// The engine's draw order on a screen of that size: every shown element with a rectangle,
// canvases in order, each tree depth first.
std::vector<UiItem> collectUi(const Runtime& rt, glm::vec2 screenSize);

// Button looks: lighter under the pointer, darker pressed, grey when not usable.
glm::vec4 buttonTint(glm::vec4 colour, bool hovered, bool pressed, bool usable);

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // programs, when given, must outlive the renderer.
    bool init(TextShaper* text, std::string& error, ProgramCache* programs = nullptr);
    // The pointer's state for button looks (either may be null).
    void setPointer(const SceneObject* hovered, const SceneObject* pressed) {
        hovered_ = hovered;
        pressed_ = pressed;
    }
    // Builds the frame's quads without drawing, so that it can run while the renderer still
    // draws the last frame; render then only draws them, when the engine has taken no step in
    // between and the size is the same. Else render builds and draws.
    void prepare(const Runtime& rt, glm::ivec2 drawable);
    void render(const Runtime& rt, glm::ivec2 drawable);
    // Lines of text centred one under the other over what is drawn, under a veil of one colour
    // (none when its alpha is 0): a screen that needs no scene, such as the page's tap prompt
    // while the game is still being built. Sizes and gaps in pixels.
    struct Line {
        std::string text;
        float size = 0;
        glm::vec4 colour{1.0f};
        float gapAfter = 0;
    };
    void renderLines(const std::vector<Line>& lines, const glm::vec4& veil, glm::ivec2 drawable);
    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }  // drawn last frame

private:
    struct Shape {
        int kind = 0;  // 0 box, 1 ellipse, 2 heart, 3 triangle
        float radius = 0, border = 0;
        glm::vec2 tri[3] = {};
        float shadow = 0;
        bool under = false;     // a ring with its fill, drawn in `shade`
        glm::ivec2 drop{0, 0};  // a copy moved right and down, drawn in `shade`
    };
    // The soft shadow's colour; `shade` is the colour of whatever the shape's green holds.
    static constexpr glm::vec4 kShadow{0.0f, 0.0f, 0.05f, 1.0f};
    void quad(const ScreenRect& r, const glm::vec4& colour, const Shape& s, const glm::vec4& shade = kShadow);
    void box(const ScreenRect& r, const glm::vec4& c, float radius, float border = 0, float shadow = 0);
    void disc(const ScreenRect& r, const glm::vec4& c, float border = 0);
    void triangle(const ScreenRect& r, const glm::vec4& c, glm::vec2 a, glm::vec2 b, glm::vec2 d);
    void stroke(const ScreenRect& r, const glm::vec4& c, glm::vec2 a, glm::vec2 b, float width);
    void image(const UiItem& item, const UiImage& img, const Runtime& rt);
    void icon(const std::string& name, const ScreenRect& r, const glm::vec4& c);
    void label(const UiItem& item, const UiLabel& l);
    // A place in the atlas: texels from at, width x height; shown is its size on screen,
    // larger when it was halved to fit.
    struct AtlasEntry {
        glm::ivec2 at{0};
        int width = 0, height = 0;
        glm::ivec2 shown{0};
        std::vector<TexelRect> bands;  // what of it has any cover, from its corner
    };
    struct UiVertex {
        glm::vec2 position;  // window pixels, y down
        glm::vec2 uv;
        glm::vec4 colour;
        glm::vec4 shade;
    };
    const AtlasEntry* entry(const std::string& key, const std::function<Coverage()>& make);
    // With a shadow shift, green holds the text again moved that many pixels right and down:
    // its shadow, drawn under it in the same quad.
    const AtlasEntry* textEntry(const std::string& text, int pixelSize, int maxWidth, int shadowShift = 0);
    void textQuad(const AtlasEntry& e, float x, float y, const glm::vec4& colour, const glm::vec4& shade = kShadow);
    void put(const ScreenRect& dst, glm::vec2 src0, glm::vec2 src1, const glm::vec4& colour,
             const glm::vec4& shade = kShadow);
    // A whole entry drawn over dst: only its covered bands.
    void putEntry(const AtlasEntry& e, const ScreenRect& dst, const glm::vec4& colour, const glm::vec4& shade = kShadow);
    void flush();
    void setClip(const UiItem& item);
    // Builds the frame's quads; drawn at once unless deferred, when they wait in runs.
    void build(const Runtime& rt, glm::ivec2 drawable, bool deferred);
    void beginDrawing(glm::ivec2 drawable);
    void endDrawing();
    void upload();  // batch_ into the vertex buffer, with the atlas bound
    void applyClip(bool clipped, const int clip[4]);

    TextShaper* text_ = nullptr;
    ShaderProgram program_;
    unsigned vao_ = 0, vbo_ = 0, atlas_ = 0;
    // Wide enough for the widest panel; one screen's shapes and texts take under half of it.
    AtlasPacker packer_{1024, 512};
    // It grows to at most this on a side when one screen's texts and shapes fill it within
    // two frames; 2048 is the least any WebGL2 or GL 3.3 driver allows.
    static constexpr int kAtlasMaxSide = 2048;
    int framesSinceCleared_ = 1000;
    std::unordered_map<std::string, AtlasEntry> entries_;
    // Boxes drawn this frame and the last, as nine slices: one that keeps its size gets an
    // entry of its own and is drawn whole, while one whose size moves stays in slices.
    std::unordered_set<std::string> boxesNow_, boxesBefore_;
    std::vector<UiVertex> batch_;
    // A prepared frame: its quads in batch_, drawn in runs that share a clip.
    struct Run {
        size_t first = 0, count = 0;
        bool clipped = false;
        int clip[4] = {};
    };
    std::vector<Run> runs_;
    size_t runStart_ = 0;
    bool deferred_ = false, prepared_ = false, overflowed_ = false;
    glm::ivec2 preparedSize_{0};
    int64_t preparedFrame_ = -1;  // the runtime's frame the quads were built in
    bool clipped_ = false;
    int clip_[4] = {};
    glm::ivec2 drawable_{0};
    int frame_ = 0;
    int drawCalls_ = 0, quads_ = 0;
    const SceneObject* hovered_ = nullptr;
    const SceneObject* pressed_ = nullptr;
    bool ready_ = false;
};

}  // namespace pw
