/*
 * Draws the 2D interface with GL as textured quads cut from one two-channel atlas of shapes and
 * texts. A build walks the canvas items in order, rasterises what entries_ lacks and queues
 * vertices in batch_. A flush draws that queue at once or, while deferred_ is set, closes it as a
 * run that remembers its clip. Runs made ahead by prepare are drawn by render if the size and
 * frame number still match; otherwise render builds and draws directly. Until init has succeeded
 * nothing is queued or drawn.
 */
#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "platform/render/gl.h"
#include "platform/render/meshes.h"

#include "platform/text/text.h"

namespace pw {

int fittedTextSize(int size, int minSize, int width, int room) {
    // Text that already fits, or a room or width that means nothing, keeps its size.
    if (width <= room || room <= 0 || width <= 0 || minSize >= size) return size;
    // Widths grow about linearly with the size; one pixel less keeps rounding inside.
    const int fitted = int(std::floor(float(size) * float(room) / float(width))) - 1;
    // Size 40 measured 300 wide in a room of 200 gives floor(26.67) - 1 = 25. The lower bound wins
    // over the fit, so the result can still be too wide and the caller has to wrap it.
    return std::clamp(fitted, std::max(1, minSize), size);
}

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rectangles that don't meet give zero width or height, never a negative one, which build
    // relies on to skip hidden items.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
ScreenRect onScreen(const CanvasMapping& m, const UiRectArea& a) {
    // Canvas areas have their origin at the bottom with y up, while screen rectangles start at the
    // top with y down. So the area's top edge, y + height, is the corner that gets mapped.
    const glm::vec2 tl = m.toScreen({a.x, a.y + a.height});
    return {tl.x, tl.y, a.width * m.scale, a.height * m.scale};
}
}  // namespace

// Flattens the canvases into one list and keeps the draw order, since later items are painted over
// earlier ones. An item that isn't clipped carries an empty clip rectangle, so clipped must be
// tested before clip is read.
std::vector<UiItem> collectUi(const Runtime& rt, glm::vec2 screen) {
    std::vector<UiItem> out;
    for (const UiCanvasDraw& layer : rt.ui().drawOrder(screen))
        for (const UiDrawItem& d : layer.items)
            out.push_back({d.object, layer.mapping, onScreen(layer.mapping, d.area),
                           d.clipped ? onScreen(layer.mapping, d.clip) : ScreenRect{}, d.clipped});
    return out;
}

glm::vec4 buttonTint(glm::vec4 c, bool hovered, bool pressed, bool usable) {
    if (!usable) {
        // The average is squeezed into a middle range, so that black and white buttons both look
        // faded: white becomes 0.85 and black 0.15, each at 60% of its alpha.
        const float grey = (c.r + c.g + c.b) / 3.0f * 0.7f + 0.15f;
        return {grey, grey, grey, c.a * 0.6f};
    }
    // Pressed is tested before hovered because a button under the pointer is usually both, and the
    // darker look must win.
    if (pressed) return {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
    if (hovered) return {glm::mix(glm::vec3(c), glm::vec3(1.0f), 0.22f), c.a};
    return c;
}

UiRenderer::~UiRenderer() {
    if (!gl::loaded()) return;
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    if (atlas_) gl::DeleteTextures(1, &atlas_);
}

bool UiRenderer::init(TextShaper* text, std::string& error, ProgramCache* programs) {
    // Kept as a plain pointer that is used whenever a new text is rasterised, so the shaper must
    // outlive its use here. Null is accepted: texts then come out empty and are not drawn.
    text_ = text;
    if (!program_.build(shaders::uiVertex, shaders::uiFragment, error, {}, programs)) return false;
    gl::GenVertexArrays(1, &vao_);
    gl::BindVertexArray(vao_);
    gl::GenBuffers(1, &vbo_);
    // The buffer has to be bound before the attribute pointers are set, because each pointer
    // records the buffer bound at that moment.
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = GLsizei(sizeof(UiVertex));
    gl::EnableVertexAttribArray(AttrPosition);
    gl::VertexAttribPointer(AttrPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    gl::EnableVertexAttribArray(AttrUv);
    gl::VertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    gl::EnableVertexAttribArray(AttrColour);
    gl::VertexAttribPointer(AttrColour, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, colour)));
    gl::EnableVertexAttribArray(AttrShade);
    gl::VertexAttribPointer(AttrShade, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, shade)));
    gl::BindVertexArray(0);
    gl::GenTextures(1, &atlas_);
    gl::BindTexture(GL_TEXTURE_2D, atlas_);
    // A texel is two bytes, so rows needn't be a multiple of four: a row 3 texels wide is 6 bytes,
    // and GL's default alignment would step 8 from row to row.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Left unfilled: only places an entry has been written to are ever read (nearest texels,
    // never across an entry's edge). The driver keeps every texel in memory all the same.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RG8, packer_.width(), packer_.height(), 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Set last, so that a failed program build leaves the renderer switched off: build and
    // renderLines return early while this is false.
    ready_ = true;
    return true;
}

// Returns the stored entry for a key, or calls make and uploads its result. The key must name
// everything that affects the pixels, as a hit never calls make. The pointer lasts only until a
// later miss clears entries_, so use it before asking for another entry. Null means there was
// nothing to draw or no room.
const UiRenderer::AtlasEntry* UiRenderer::entry(const std::string& key, const std::function<Coverage()>& make) {
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
    Coverage c = make();
    if (c.width <= 0 || c.height <= 0) return nullptr;
    // The full size is remembered before any halving, since texts are drawn at this size whatever
    // the atlas holds.
    const glm::ivec2 shown(c.width, c.height);
    // Too large for the atlas: halve it until it fits (drawn stretched back to its size,
    // each texel as a block of pixels).
    while (c.width + 1 > packer_.width() || c.height + 1 > packer_.height()) {
        // One texel must be left over in each direction: in an atlas 1024 wide, a picture 1024
        // wide needs 1025 and is halved to 512. Sides never go below 1.
        c.rg = halveImage(c.rg, c.width, c.height, 2);
        c.width = std::max(1, c.width / 2);
        c.height = std::max(1, c.height / 2);
    }
    glm::ivec2 at;
    if (!packer_.place(c.width, c.height, at)) {
        // Full: draw what is queued, then start the atlas again with what is needed from now.
        // Quads waiting to be drawn would read the new entries: such a frame is built again
        // and drawn as it is built. A screen whose texts fill it (a phone's pixel ratio makes
        // them seven times the texels) gets a larger atlas, or it would be filled and cleared
        // again every frame.
        flush();
        // Runs closed earlier in this build still point at places that are about to be reused, so
        // build must discard them all.
        if (deferred_) overflowed_ = true;
        const int side = std::max(packer_.width(), packer_.height());
        // A count below 2 means the atlas was also cleared in this build or the one before, so it
        // is too small for what one frame needs. Sides double in turn: 1024 x 1024 grows to 2048 x
        // 1024, then to 2048 x 2048.
        if (side < kAtlasMaxSide && framesSinceCleared_ < 2) {
            packer_ = packer_.width() > packer_.height() ? AtlasPacker(side, side) : AtlasPacker(side * 2, side);
            gl::BindTexture(GL_TEXTURE_2D, atlas_);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RG8, packer_.width(), packer_.height(), 0, GL_RG, GL_UNSIGNED_BYTE,
                           nullptr);
        }
        framesSinceCleared_ = 0;
        packer_.clear();
        // Packer and entries are cleared together, as an entry left behind would point at texels
        // that now belong to something else.
        entries_.clear();
        if (!packer_.place(c.width, c.height, at)) return nullptr;
    }
    gl::BindTexture(GL_TEXTURE_2D, atlas_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, c.width, c.height, GL_RG, GL_UNSIGNED_BYTE, c.rg.data());
    // A quad costs about as much as this many texels looked up and blended.
    constexpr int kBandCost = 256;
    // The bands are worked out once here and kept with the entry; putEntry then queues one quad
    // for each.
    return &entries_.emplace(key, AtlasEntry{at, c.width, c.height, shown, coveredBands(c, kBandCost)}).first->second;
}

void UiRenderer::put(const ScreenRect& dst, glm::vec2 src0, glm::vec2 src1, const glm::vec4& colour,
                     const glm::vec4& shade) {
    if (dst.w <= 0.0f || dst.h <= 0.0f) return;
    // Atlas texels, not 0..1; the vertex stage divides by the atlas's size.
    const glm::vec2 a(dst.x, dst.y), b(dst.x + dst.w, dst.y + dst.h);
    // Two triangles that share the diagonal from a to b, written out as six vertices because the
    // draws use no index buffer. Colour and shade are the same at all corners, so quads of
    // different colours can share a draw call.
    const UiVertex v[6] = {{{a.x, a.y}, {src0.x, src0.y}, colour, shade}, {{b.x, a.y}, {src1.x, src0.y}, colour, shade},
                           {{b.x, b.y}, {src1.x, src1.y}, colour, shade}, {{a.x, a.y}, {src0.x, src0.y}, colour, shade},
                           {{b.x, b.y}, {src1.x, src1.y}, colour, shade}, {{a.x, b.y}, {src0.x, src1.y}, colour, shade}};
    batch_.insert(batch_.end(), std::begin(v), std::end(v));
    ++quads_;
}

void UiRenderer::putEntry(const AtlasEntry& e, const ScreenRect& dst, const glm::vec4& colour, const glm::vec4& shade) {
    // Texels to pixels one to one, or in blocks for an entry that was halved to fit.
    const glm::vec2 scale(dst.w / float(std::max(e.width, 1)), dst.h / float(std::max(e.height, 1)));
    const glm::vec2 at(e.at);
    for (const TexelRect& b : e.bands)
        put({dst.x + float(b.x0) * scale.x, dst.y + float(b.y0) * scale.y, float(b.x1 - b.x0) * scale.x,
             float(b.y1 - b.y0) * scale.y},
            at + glm::vec2(float(b.x0), float(b.y0)), at + glm::vec2(float(b.x1), float(b.y1)), colour, shade);
}

void UiRenderer::flush() {
    if (deferred_) {
        // Vertices stay in batch_ and the run only notes its range: with runStart_ at 12 and 30
        // vertices queued, it covers 18 from 12 on. An empty range makes no run, so a change of
        // clip with nothing drawn costs no draw call.
        if (batch_.size() > runStart_) {
            Run run;
            run.first = runStart_;
            run.count = batch_.size() - runStart_;
            run.clipped = clipped_;
            std::copy(std::begin(clip_), std::end(clip_), std::begin(run.clip));
            runs_.push_back(run);
        }
        runStart_ = batch_.size();
        return;
    }
    if (batch_.empty()) return;
    upload();
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    ++drawCalls_;
    batch_.clear();
}

// Sends the whole batch and leaves the vertex array and atlas bound for the draw calls that
// follow. beginDrawing must have run before, as it selects the program and the texture unit.
void UiRenderer::upload() {
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(UiVertex)), batch_.data(), GL_STREAM_DRAW);
    gl::BindTexture(GL_TEXTURE_2D, atlas_);
}

void UiRenderer::quad(const ScreenRect& r, const glm::vec4& colour, const Shape& s, const glm::vec4& shade) {
    // The shade colours a second layer, a dropped copy or a disc beneath, which can be visible
    // even where the main colour is fully transparent.
    const bool layered = s.under || s.drop != glm::ivec2(0);
    if (r.w <= 0.5f || r.h <= 0.5f || (colour.a <= 0.0f && !(layered && shade.a > 0.0f))) return;
    ShapeForm form;
    form.kind = ShapeKind(std::clamp(s.kind, 0, 3));
    form.width = int(std::lround(r.w));
    form.height = int(std::lround(r.h));
    // Radius and border are rounded to half pixels, 7.3 to 7.5 for example, so that tiny
    // differences in scale don't each produce a key and an atlas entry of their own.
    form.radius = std::round(s.radius * 2.0f) * 0.5f;
    form.border = std::round(s.border * 2.0f) * 0.5f;
    form.shadow = s.shadow;
    form.under = s.under;
    form.drop = s.drop;
    for (int i = 0; i < 3; ++i) form.tri[i] = s.tri[i];
    if (form.width <= 0 || form.height <= 0) return;
    // The raster is larger than the shape by pad on each side, so the quad starts that much
    // earlier and is wider by twice as much.
    const float pad = float(form.pad());
    // Whole pixels keep the shapes' edges as sharp as they were drawn.
    const float x = std::round(r.x) - pad, y = std::round(r.y) - pad;
    const float w = float(form.width) + 2 * pad, h = float(form.height) + 2 * pad;
    // Small boxes that keep their size are drawn whole: one quad instead of nine.
    constexpr int kWholeBoxPixels = 160 * 160;
    NineSlice nine;
    bool sliced = nineSliceFor(form, nine);
    const std::string key = form.key();
    if (sliced && form.width * form.height <= kWholeBoxPixels) {
        // A size seen for the first time is drawn from the nine-slice tile and only noted. If the
        // next build asks for the same key, the box is rasterised whole. A box that changes size
        // every frame has a new key each time, so it stays sliced and doesn't fill the atlas.
        if (entries_.count(key) || boxesBefore_.count(key))
            sliced = false;
        else
            boxesNow_.insert(key);
    }
    if (sliced) {
        const AtlasEntry* e = entry(nine.tile.key(), [&] { return rasterShape(nine.tile); });
        if (!e) return;
        // The tile is square, with its one stretchable texel at index k. For k = 8 and t = 17 the
        // cuts lie at 0, 8, 9 and 17, and a target 100 wide is cut at 0, 8, 92 and 100.
        const float k = float(nine.corner), t = float(e->width);
        // Tile columns and rows: corner, the middle texel stretched, corner.
        const float src[4] = {0.0f, k + 0.5f, k + 0.5f, t};
        const float srcCut[4] = {0.0f, k, k + 1.0f, t};
        const float dstX[4] = {x, x + k, x + w - (t - k - 1.0f), x + w};
        const float dstY[4] = {y, y + k, y + h - (t - k - 1.0f), y + h};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // The middle column and row start and end at the same texel centre, k + 0.5, so
                // every pixel of the stretched part reads that texel and no corner shows in it.
                const glm::vec2 s0(float(e->at.x) + (col == 1 ? src[1] : srcCut[col]),
                                   float(e->at.y) + (row == 1 ? src[1] : srcCut[row]));
                const glm::vec2 s1(float(e->at.x) + (col == 1 ? src[2] : srcCut[col + 1]),
                                   float(e->at.y) + (row == 1 ? src[2] : srcCut[row + 1]));
                put({dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]}, s0, s1, colour, shade);
            }
        return;
    }
    const AtlasEntry* e = entry(key, [&] { return rasterShape(form); });
    if (e) putEntry(*e, {x, y, w, h}, colour, shade);
}

void UiRenderer::textQuad(const AtlasEntry& e, float x, float y, const glm::vec4& colour, const glm::vec4& shade) {
    // The position is rounded because nearest sampling at a fraction of a pixel could double or
    // skip texels and make letters uneven.
    putEntry(e, {std::round(x), std::round(y), float(e.shown.x), float(e.shown.y)}, colour, shade);
}

void UiRenderer::box(const ScreenRect& r, const glm::vec4& c, float radius, float border, float shadow) {
    Shape s;
    s.kind = 0;
    s.radius = radius;
    s.border = border;
    s.shadow = shadow;
    quad(r, c, s);
}

void UiRenderer::disc(const ScreenRect& r, const glm::vec4& c, float border) {
    Shape s;
    s.kind = 1;
    s.border = border;
    quad(r, c, s);
}

void UiRenderer::triangle(const ScreenRect& r, const glm::vec4& c, glm::vec2 a, glm::vec2 b, glm::vec2 d) {
    Shape s;
    s.kind = 3;
    s.tri[0] = a;
    s.tri[1] = b;
    s.tri[2] = d;
    quad(r, c, s);
}

namespace {
// A part of a rectangle in its own 0..1 units, y up.
ScreenRect sub(const ScreenRect& r, float x0, float y0, float x1, float y1) {
    // With r at 0,0 and 100 x 100, the part from (0.36, 0.62) to (0.62, 0.78) lands at x 36, y 22
    // and is 26 wide and 16 high.
    return {r.x + r.w * x0, r.y + r.h * (1.0f - y1), r.w * (x1 - x0), r.h * (y1 - y0)};
}
// Icons sit in the largest centred square of their rectangle.
ScreenRect square(const ScreenRect& r) {
    const float s = std::min(r.w, r.h);
    return {r.x + (r.w - s) * 0.5f, r.y + (r.h - s) * 0.5f, s, s};
}
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
// Whole pixels between a shape and its copy moved by (dx, dy): as the two would be placed.
glm::ivec2 dropOf(const ScreenRect& r, float dx, float dy) {
    // Rounding both places keeps the shadow where a separate quad would land: from x = 10.4 a move
    // of 0.3 gives 11 - 10 = 1, while rounding 0.3 alone would give 0.
    return {int(std::round(r.x + dx) - std::round(r.x)), int(std::round(r.y + dy) - std::round(r.y))};
}
}  // namespace

void UiRenderer::stroke(const ScreenRect& r, const glm::vec4& c, glm::vec2 a, glm::vec2 b, float width) {
    // A straight bar from a to b (0..1 of r, y up) as two triangles.
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    // Points that coincide have no direction to divide by; the negated test also turns away NaN.
    if (!(len > 1e-6f)) return;
    const glm::vec2 side = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    triangle(r, c, a - side, b - side, b + side);
    triangle(r, c, a - side, b + side, a + side);
}

// Builds each icon from simple shapes in unit coordinates, so it scales with its square. Shapes
// are painted in the order they are queued, so those on top must come last.
void UiRenderer::icon(const std::string& name, const ScreenRect& area, const glm::vec4& c) {
    const ScreenRect r = square(area);
    const float u = r.w;
    const glm::vec4 dark(c.r * 0.3f, c.g * 0.3f, c.b * 0.35f, c.a);
    if (name == "icon-camera") {
        box(sub(r, 0.36f, 0.62f, 0.62f, 0.78f), c, u * 0.04f);
        box(sub(r, 0.12f, 0.24f, 0.88f, 0.7f), c, u * 0.08f);
        disc(sub(r, 0.33f, 0.3f, 0.67f, 0.64f), dark);
        disc(sub(r, 0.4f, 0.37f, 0.6f, 0.57f), c);
    } else if (name == "icon-sound" || name == "icon-speaker") {
        box(sub(r, 0.14f, 0.38f, 0.32f, 0.62f), c, u * 0.03f);
        triangle(r, c, {0.24f, 0.5f}, {0.56f, 0.18f}, {0.56f, 0.82f});
        box(sub(r, 0.64f, 0.4f, 0.7f, 0.6f), c, u * 0.03f);
        box(sub(r, 0.76f, 0.3f, 0.82f, 0.7f), c, u * 0.03f);
    } else if (name == "icon-mute" || name == "icon-sound-off") {
        // The speaker as above, crossed out by a red stroke with a light edge that parts it
        // from the speaker under it.
        box(sub(r, 0.14f, 0.38f, 0.32f, 0.62f), c, u * 0.03f);
        triangle(r, c, {0.24f, 0.5f}, {0.56f, 0.18f}, {0.56f, 0.82f});
        box(sub(r, 0.64f, 0.4f, 0.7f, 0.6f), c, u * 0.03f);
        box(sub(r, 0.76f, 0.3f, 0.82f, 0.7f), c, u * 0.03f);
        // The light stroke comes first and is wider, 0.22 against 0.13, which leaves an edge of
        // 0.045 on both sides: 4.5 pixels in an icon of 100.
        stroke(r, glm::vec4(1.0f, 0.96f, 0.85f, c.a), {0.12f, 0.88f}, {0.88f, 0.12f}, 0.22f);
        stroke(r, glm::vec4(0.85f, 0.1f, 0.1f, c.a), {0.14f, 0.86f}, {0.86f, 0.14f}, 0.13f);
    } else if (name == "icon-camera-face") {
        // The face camera: her face, with a small camera at its side.
        disc(sub(r, 0.22f, 0.06f, 0.94f, 0.78f), c, u * 0.07f);
        disc(sub(r, 0.42f, 0.42f, 0.52f, 0.52f), c);
        disc(sub(r, 0.64f, 0.42f, 0.74f, 0.52f), c);
        triangle(r, c, {0.44f, 0.32f}, {0.72f, 0.32f}, {0.58f, 0.19f});  // a smile
        box(sub(r, 0.14f, 0.86f, 0.28f, 0.96f), c, u * 0.02f);
        box(sub(r, 0.02f, 0.64f, 0.4f, 0.9f), c, u * 0.05f);
        disc(sub(r, 0.11f, 0.67f, 0.31f, 0.87f), dark);
        disc(sub(r, 0.16f, 0.72f, 0.26f, 0.82f), c);
    } else if (name == "icon-pause") {
        box(sub(r, 0.28f, 0.2f, 0.43f, 0.8f), c, u * 0.04f);
        box(sub(r, 0.57f, 0.2f, 0.72f, 0.8f), c, u * 0.04f);
    } else if (name == "icon-play") {
        triangle(r, c, {0.32f, 0.2f}, {0.8f, 0.5f}, {0.32f, 0.8f});
    } else if (name == "icon-start") {
        triangle(r, c, {0.28f, 0.14f}, {0.86f, 0.5f}, {0.28f, 0.86f});
    } else if (name == "icon-hint") {
        // Without a text entry, as when there is no shaper, the question mark is put together from
        // shapes instead.
        if (const AtlasEntry* t = textEntry("?", std::max(8, int(u * 0.75f)), 0)) {
            const float w = float(t->shown.x), h = float(t->shown.y);
            textQuad(*t, r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, c);
        } else {
            disc(sub(r, 0.3f, 0.42f, 0.7f, 0.82f), c, u * 0.09f);
            box(sub(r, 0.45f, 0.28f, 0.55f, 0.48f), c, u * 0.02f);
            disc(sub(r, 0.44f, 0.1f, 0.56f, 0.22f), c);
        }
    } else if (name == "icon-up") {
        triangle(r, c, {0.18f, 0.5f}, {0.82f, 0.5f}, {0.5f, 0.86f});
        box(sub(r, 0.4f, 0.14f, 0.6f, 0.54f), c, u * 0.03f);
    } else if (name == "icon-down") {
        triangle(r, c, {0.18f, 0.5f}, {0.5f, 0.14f}, {0.82f, 0.5f});
        box(sub(r, 0.4f, 0.46f, 0.6f, 0.86f), c, u * 0.03f);
    } else if (name == "icon-jump") {
        triangle(r, c, {0.22f, 0.56f}, {0.78f, 0.56f}, {0.5f, 0.88f});
        box(sub(r, 0.41f, 0.34f, 0.59f, 0.6f), c, u * 0.03f);
        box(sub(r, 0.18f, 0.12f, 0.82f, 0.22f), c, u * 0.05f);
    } else {
        // Unknown icon names show a plain disc, so a misspelt name is still visible on screen.
        disc(sub(r, 0.3f, 0.3f, 0.7f, 0.7f), c);
    }
}

void UiRenderer::image(const UiItem& item, const UiImage& img, const Runtime& rt) {
    const SceneObject& o = *item.object;
    glm::vec4 c = img.colour;
    const std::string& sprite = img.sprite;
    const float s = item.mapping.scale;
    ScreenRect r = item.rect;
    if (auto* b = o.getPart<UiButton>())
        c = buttonTint(c, hovered_ == &o, pressed_ == &o, b->enabled && b->interactable);
    else if (auto* parent = o.parent(); parent && parent->getPart<UiButton>() && startsWith(sprite, "icon-")) {
        // An icon on a button fades with it when the button can't be used, but takes no part in
        // its hover or press tint.
        auto* pb = parent->getPart<UiButton>();
        if (!(pb->enabled && pb->interactable)) c = buttonTint(c, false, false, false);
    }
    (void)rt;
    if (sprite == "heart") {
        // Plain white counts as no colour chosen and gets the heart's own red; any other colour is
        // kept. The frame sprite below does the same.
        const bool white = c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
        const glm::vec4 fill = white ? glm::vec4(0.93f, 0.2f, 0.3f, c.a) : c;
        Shape sh;
        sh.kind = 2;
        const ScreenRect q = square(r);
        // At scale 1 the shadow lies 2 pixels right and 3 down. It travels in the same quad as the
        // heart, coloured by shade.
        sh.drop = dropOf(q, 2 * s, 3 * s);
        quad(q, fill, sh, glm::vec4(0, 0, 0.05f, 0.25f * c.a));
    } else if (sprite == "circle") {
        disc(r, c);
    } else if (sprite == "joystick-base") {
        // The ring and the dim disc inside it in one quad.
        Shape ring;
        ring.kind = 1;
        ring.border = std::max(2.0f, 6.0f * s);
        ring.under = true;
        quad(r, glm::vec4(glm::vec3(c), 0.75f * c.a), ring, glm::vec4(glm::vec3(c) * 0.25f, 0.35f * c.a));
    } else if (sprite == "joystick-knob") {
        // The knob follows the joystick's values inside its base.
        if (auto* p = o.parent()) {
            if (auto* joy = p->getPart<UiJoystick>()) {
                if (auto* pr = p->getPart<UiRect>()) {
                    const UiRectArea a = pr->worldArea();
                    // Travel stops the knob's edge at the base's edge: a base of 200 and a knob of
                    // 80 leave 100 - 40 = 60 pixels each way. It is never negative, so a knob
                    // larger than its base stays put.
                    const float travel = std::max(0.0f, std::min(a.width, a.height) * 0.5f * s - r.w * 0.5f);
                    r.x += joy->horizontal * travel;
                    // Up is positive on the joystick but negative on screen, hence the
                    // subtraction.
                    r.y -= joy->vertical * travel;
                }
            }
        }
        Shape knob;
        knob.kind = 1;
        knob.drop = dropOf(r, 2 * s, 4 * s);
        quad(r, c, knob, glm::vec4(0, 0, 0.05f, 0.3f * c.a));
        disc(sub(r, 0.22f, 0.45f, 0.62f, 0.85f), glm::vec4(1, 1, 1, 0.35f * c.a));
    } else if (sprite == "frame") {
        const bool white = c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
        const glm::vec4 red = white ? glm::vec4(0.95f, 0.1f, 0.1f, c.a) : c;
        // A wide faint border goes under a narrower, stronger one, so the frame fades towards the
        // inside.
        box(r, glm::vec4(glm::vec3(red), red.a * 0.35f), 0.0f, 60.0f * s);
        box(r, red, 0.0f, 22.0f * s);
    } else if (sprite == "panel") {
        box(r, c, 28.0f * s, 0.0f, 0.35f);
    } else if (sprite == "button") {
        box(r, c, std::min(r.w, r.h) * 0.22f, 0.0f, 0.4f);
        box(sub(r, 0.06f, 0.55f, 0.94f, 0.93f), glm::vec4(1, 1, 1, 0.16f * c.a), std::min(r.w, r.h) * 0.18f);
    } else if (sprite == "blank") {
        const float t = std::max(3.0f, 8.0f * s);
        box({r.x + r.w * 0.1f, r.y + r.h - t, r.w * 0.8f, t}, c, t * 0.5f);
    } else if (startsWith(sprite, "icon-")) {
        icon(sprite, r, c);
    } else {
        box(r, c, 8.0f * s);
    }
}

const UiRenderer::AtlasEntry* UiRenderer::textEntry(const std::string& text, int pixelSize, int maxWidth,
                                                    int shadowShift) {
    if (text.empty()) return nullptr;
    // Clamped before the key is made, so that requests with the same effective shift share an
    // entry.
    shadowShift = std::clamp(shadowShift, 0, 16);
    // Appended, not summed: g++ 12 warns falsely on the sum at -O3.
    std::string key = "t";
    // The key reads like t32/0/2/Hello: pixel size, wrap width, shadow shift, text. The text comes
    // last, so a slash inside it can't be mistaken for a separator. Colour is left out because it
    // is applied per vertex, which lets one entry serve a text in any colour.
    key += std::to_string(pixelSize);
    key += '/';
    key += std::to_string(maxWidth);
    key += '/';
    key += std::to_string(shadowShift);
    key += '/';
    key += text;
    return entry(key, [&] {
        Coverage c;
        if (text_) {
            const TextBitmap b = text_->render(text, pixelSize, maxWidth);
            if (b.width > 0 && b.height > 0 && b.rgba.size() >= size_t(b.width) * size_t(b.height) * 4) {
                c.width = b.width;
                c.height = b.height;
                c.rg.assign(size_t(b.width) * size_t(b.height) * 2, 0);
                // Only the shaper's alpha is kept, in the first channel; the second starts at zero
                // and is there for the shadow.
                for (size_t i = 0; i < size_t(b.width) * size_t(b.height); ++i) c.rg[i * 2] = b.rgba[i * 4 + 3];
                if (shadowShift > 0) c = withDropShadow(c, shadowShift);
            }
        }
        return c;
    });
}

void UiRenderer::label(const UiItem& item, const UiLabel& l) {
    const float s = item.mapping.scale;
    const int px = std::clamp(int(std::lround(l.fontSize * s)), 6, 400);
    const int maxWidth = item.rect.w > 8.0f ? int(item.rect.w) : 0;
    const bool styled = dynamic_cast<const UiStyledLabel*>(&l) != nullptr;
    // A dark shadow keeps light text readable over the bright pond. A plain label's rides in
    // the text's own quad; a styled one has two, drawn as quads of their own.
    const float off = std::max(1.0f, (styled ? 3.0f : 2.0f) * s);
    const float brightness = (l.colour.r + l.colour.g + l.colour.b) / 3.0f;
    const bool shadowed = brightness > 0.45f;
    // The shift is only for plain labels with light text. It is then at least 1, because off is,
    // so a shift of 0 on a shadowed label further down means a styled one.
    const int shift = shadowed && !styled ? int(std::lround(off)) : 0;
    const AtlasEntry* t = nullptr;
    if (l.minFontSize > 0.0f && maxWidth > 0) {
        // Measured on one line first: a long word or meaning shrinks before it wraps.
        const int minPx = std::clamp(int(std::lround(l.minFontSize * s)), 6, px);
        t = textEntry(l.text, px, 0, shift);
        // Size 40 with a one-line width of 300 in 200 pixels is drawn again at 25, or at minPx if
        // that is larger. The second entry is made with the wrap width, for texts too long even
        // then. If the size doesn't change, the one-line entry is used as it is.
        const int fitted = t ? fittedTextSize(px, minPx, t->shown.x - shift, maxWidth) : px;
        if (fitted != px) t = textEntry(l.text, fitted, maxWidth, shift);
    } else {
        t = textEntry(l.text, px, maxWidth, shift);
    }
    if (!t) return;
    // The shadow's extra pixels are taken off before aligning, or the text itself would sit left
    // of and above the centre: an entry 102 wide with shift 2 is centred as 100.
    const float w = float(t->shown.x - shift), h = float(t->shown.y - shift);
    float x = item.rect.x + (item.rect.w - w) * 0.5f;
    if (l.align == TextAlign::Left) x = item.rect.x;
    if (l.align == TextAlign::Right) x = item.rect.x + item.rect.w - w;
    const float y = item.rect.y + (item.rect.h - h) * 0.5f;
    const glm::vec4 shadow(0.05f, 0.05f, 0.12f, (styled ? 0.75f : 0.5f) * l.colour.a);
    if (shadowed && shift == 0) {
        textQuad(*t, x + off, y + off, shadow);
        textQuad(*t, x - off * 0.5f, y + off, shadow);
    }
    textQuad(*t, x, y, l.colour, shift > 0 ? shadow : kShadow);
}

void UiRenderer::setClip(const UiItem& item) {
    // A new clip ends the batch: what is queued was meant for the old one.
    const bool clipped = item.clipped;
    GLint x = 0, y = 0;
    GLsizei w = 0, h = 0;
    if (clipped) {
        const ScreenRect& c = item.clip;
        x = GLint(std::floor(c.x));
        // GL counts the scissor box from the bottom of the drawable: in one 600 high, a clip at y
        // 100 that is 200 high starts at 600 - 300 = 300.
        y = GLint(std::floor(float(drawable_.y) - (c.y + c.h)));
        w = GLsizei(std::ceil(c.w));
        h = GLsizei(std::ceil(c.h));
    }
    // Items under the same clip go on in the same batch, and two unclipped items match whatever
    // their numbers are.
    if (clipped == clipped_ && (!clipped || (x == clip_[0] && y == clip_[1] && w == clip_[2] && h == clip_[3]))) return;
    flush();
    clipped_ = clipped;
    clip_[0] = x;
    clip_[1] = y;
    clip_[2] = w;
    clip_[3] = h;
    // flush has to run before the fields change, since it draws or records with the old clip.
    // While deferred, GL is left alone and render applies each run's clip later.
    if (!deferred_) applyClip(clipped_, clip_);
}

void UiRenderer::applyClip(bool clipped, const int clip[4]) {
    if (!clipped) {
        gl::Disable(GL_SCISSOR_TEST);
        return;
    }
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(clip[0], clip[1], clip[2], clip[3]);
}

void UiRenderer::beginDrawing(glm::ivec2 drawable) {
    gl::Viewport(0, 0, drawable.x, drawable.y);
    // Without a depth test, queue order alone decides what covers what.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Enable(GL_BLEND);
    // This blend adds the source as it is, so colours must leave the fragment stage already
    // multiplied by their alpha.
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    program_.set("uViewport", glm::vec2(drawable));
    program_.set("uAtlas", 0);
    program_.set("uAtlasSize", glm::vec2(float(packer_.width()), float(packer_.height())));
    gl::ActiveTexture(GL_TEXTURE0);
}

void UiRenderer::endDrawing() {
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

void UiRenderer::build(const Runtime& rt, glm::ivec2 drawable, bool deferred) {
    quads_ = 0;
    ++frame_;
    framesSinceCleared_ = std::min(framesSinceCleared_ + 1, 1000);
    // The last build's box keys become the ones to compare with, and the older set is emptied for
    // this build.
    std::swap(boxesBefore_, boxesNow_);
    boxesNow_.clear();
    batch_.clear();
    runs_.clear();
    runStart_ = 0;
    prepared_ = false;
    overflowed_ = false;
    // Comes after the resets, so a build that can't run leaves no vertices or runs of an earlier
    // frame to be drawn.
    if (!ready_ || drawable.x <= 0 || drawable.y <= 0) return;
    drawable_ = drawable;
    deferred_ = deferred;
    clipped_ = false;
    if (!deferred) beginDrawing(drawable);
    std::vector<const UiImage*> images;
    std::vector<const UiLabel*> labels;
    for (const UiItem& item : collectUi(rt, glm::vec2(drawable))) {
        // Rows of a list scrolled out of its viewport cost nothing.
        if (item.clipped) {
            // Tested before setClip, so that a hidden item doesn't end the batch by changing the
            // clip.
            const ScreenRect seen = item.clip.intersect(item.rect);
            if (seen.w <= 0 || seen.h <= 0) continue;
        }
        setClip(item);
        // One look at each part; pictures under their object's texts.
        images.clear();
        labels.clear();
        for (const auto& part : item.object->parts()) {
            if (!part || !part->alive() || !part->enabled) continue;
            if (const auto* img = dynamic_cast<const UiImage*>(part.get())) images.push_back(img);
            else if (const auto* l = dynamic_cast<const UiLabel*>(part.get())) labels.push_back(l);
        }
        for (const UiImage* img : images) image(item, *img, rt);
        for (const UiLabel* l : labels) label(item, *l);
    }
    // Closes or draws what the last clip left queued; this has to happen while deferred_ still
    // tells flush which of the two to do.
    flush();
    deferred_ = false;
    if (deferred) {
        // After an overflow, some quads would read texels that were replaced, so nothing is kept
        // and render builds the frame again.
        prepared_ = !overflowed_;
        preparedSize_ = drawable;
        preparedFrame_ = rt.time().frameCount;
        if (!prepared_) {
            batch_.clear();
            runs_.clear();
        }
    } else {
        endDrawing();
    }
}

// Draws nothing, but new shapes and texts are uploaded to the atlas on the way, so the GL context
// must be current here too.
void UiRenderer::prepare(const Runtime& rt, glm::ivec2 drawable) { build(rt, drawable, true); }

void UiRenderer::renderLines(const std::vector<Line>& lines, const glm::vec4& veil, glm::ivec2 drawable) {
    drawCalls_ = 0;
    quads_ = 0;
    if (!ready_ || drawable.x <= 0 || drawable.y <= 0) return;
    // Drawn as it is built; whatever was prepared is for another frame.
    batch_.clear();
    runs_.clear();
    runStart_ = 0;
    prepared_ = false;
    deferred_ = false;
    clipped_ = false;
    drawable_ = drawable;
    beginDrawing(drawable);
    if (veil.a > 0.0f) box({0.0f, 0.0f, float(drawable.x), float(drawable.y)}, veil, 0.0f);
    std::vector<const AtlasEntry*> shown;
    float height = 0.0f;
    for (const Line& l : lines) {
        const AtlasEntry* e = textEntry(l.text, std::clamp(int(std::lround(l.size)), 6, 400), drawable.x);
        shown.push_back(e);
        if (e) height += float(e->shown.y);
        height += l.gapAfter;
    }
    if (!lines.empty()) height -= lines.back().gapAfter;
    float y = std::round((float(drawable.y) - height) * 0.5f);
    for (size_t i = 0; i < lines.size() && i < shown.size(); ++i) {
        if (const AtlasEntry* e = shown[i]) {
            textQuad(*e, std::round((float(drawable.x) - float(e->shown.x)) * 0.5f), y, lines[i].colour);
            y += float(e->shown.y);
        }
        y += lines[i].gapAfter;
    }
    flush();
    endDrawing();
}

void UiRenderer::render(const Runtime& rt, glm::ivec2 drawable) {
    drawCalls_ = 0;
    // Prepared runs serve only the frame number and size they were built for; a resize or a new
    // frame in between means building again.
    if (!prepared_ || preparedSize_ != drawable || preparedFrame_ != rt.time().frameCount) {
        build(rt, drawable, false);
        return;
    }
    // Cleared before drawing, as the runs are used once and emptied below.
    prepared_ = false;
    if (!runs_.empty()) {
        beginDrawing(drawable);
        upload();
        bool clipped = false;
        for (const Run& run : runs_) {
            // Drawing starts with the scissor off, so unclipped runs need no call until a clipped
            // one has come before them.
            if (run.clipped || clipped) {
                clipped = run.clipped;
                applyClip(run.clipped, run.clip);
            }
            gl::DrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
            ++drawCalls_;
        }
        endDrawing();
    }
    batch_.clear();
    runs_.clear();
}

}  // namespace pw
