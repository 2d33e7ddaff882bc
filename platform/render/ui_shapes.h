#pragma once
// The interface's shapes drawn once on the CPU into a shared atlas, so that a frame of the
// interface is a few textured draws whose pixels cost one lookup each.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace pw {

enum class ShapeKind { Box = 0, Ellipse = 1, Heart = 2, Triangle = 3 };

struct ShapeForm {
    ShapeKind kind = ShapeKind::Box;
    int width = 0, height = 0;  // the shape itself, in pixels
    float radius = 0;           // box corners
    float border = 0;           // > 0: only a ring this wide
    float shadow = 0;           // strength of a soft shadow under it
    glm::vec2 tri[3] = {};      // triangle corners, 0..1 of the shape, y up
    // Instead of the soft shadow, green may hold the whole shape under its ring (`under`), or
    // the shape again moved `drop` pixels right and down: a layer under it in one quad.
    bool under = false;
    glm::ivec2 drop{0, 0};
    // Room round the shape for its shadow, on every side.
    int pad() const { return shadow > 0.0f ? 8 : std::max(std::abs(drop.x), std::abs(drop.y)); }
    std::string key() const;
};

// Two channels a pixel: red the shape's cover, green its shadow's; rows top down. The
// bitmap is the shape with pad() pixels on every side.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> rg;
};
Coverage rasterShape(const ShapeForm& s);

// The cover again in green, moved `shift` texels right and down, the bitmap grown to hold it:
// a shadow that one quad draws under the cover.
Coverage withDropShadow(const Coverage& c, int shift);

// Texels x0 .. x1 - 1 by rows y0 .. y1 - 1 of a bitmap.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Bands of whole rows that together hold every texel with any cover, each as narrow as its
// rows allow. Drawn instead of the whole bitmap, they leave out only texels that add nothing,
// which the software renderer would look up and blend all the same. Each band is weighed as
// `bandCost` texels more, so that a few wide bands win over many tight ones.
std::vector<TexelRect> coveredBands(const Coverage& c, int bandCost);

// A box of any size from one small tile: corners as drawn, edges and middle stretched from
// the tile's middle row and column. Empty when the box is too small for its tile (draw it
// whole then).
struct NineSlice {
    ShapeForm tile;  // the square box the slices come from
    int corner = 0;  // pixels of the tile (pad included) each corner slice takes
};
bool nineSliceFor(const ShapeForm& box, NineSlice& out);

// Entries packed into one texture, each placed as high up as it fits (a skyline: how far down
// each run of columns is taken), so that entries of many heights share the rows. When full,
// everything is dropped and packing starts again (the caller draws what it has first).
class AtlasPacker {
public:
    AtlasPacker(int width, int height) : width_(width), height_(height) { clear(); }
    explicit AtlasPacker(int side) : AtlasPacker(side, side) {}
    int width() const { return width_; }
    int height() const { return height_; }
    // Top-left corner of a free w x h place, one empty pixel kept round it; false when full
    // or too large.
    bool place(int w, int h, glm::ivec2& at);
    void clear();

private:
    struct Run {
        int x, width, top;  // columns x .. x + width - 1 are taken down to row `top`
    };
    int width_, height_;
    std::vector<Run> skyline_;
};

}  // namespace pw
