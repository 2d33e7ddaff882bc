/*
 * Draws the interface: render() has collectUi() flatten the canvases into a back-to-front list of
 * items, then paints the images and labels of each. Canvas units (y up) become screen pixels (y
 * down, origin top left) through CanvasMapping, and the drawing code works in pixels from there
 * on. Shapes, icons and text all end in quad(), which draws one unit square and tells the shader
 * the shape by a kind number. Text is kept as textures between frames and dropped once unused for
 * a while. init() has to succeed first, and the GL context must be current for init(), render()
 * and the destructor.
 */
#include "platform/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/gl.h"

#if __has_include("platform/text.h")
#include "platform/text.h"
#define PW_UI_HAS_TEXT 1
#endif

namespace pw {

glm::vec2 CanvasMapping::toScreen(glm::vec2 c) const {
    return {offset.x + c.x * scale, screen.y - (offset.y + c.y * scale)};
}

glm::vec2 CanvasMapping::toCanvas(glm::vec2 p) const {
    // A scale of zero would divide by zero, so 1 stands in and the result stays finite.
    const float s = scale > 0.0f ? scale : 1.0f;
    return {(p.x - offset.x) / s, (screen.y - p.y - offset.y) / s};
}

CanvasMapping canvasMapping(glm::vec2 reference, glm::vec2 screen) {
    CanvasMapping m;
    m.screen = screen;
    // An empty canvas or window (a minimised one, say) would give a division by zero or a zero
    // scale, so the mapping keeps its default scale and offset.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return m;
    // Fit: the whole canvas stays on screen whatever the window's shape.
    m.scale = std::min(screen.x / reference.x, screen.y / reference.y);
    // The space left over is split evenly on both sides. An 800x600 canvas on a 1600x900 screen
    // gets scale min(2, 1.5) = 1.5 and offset (200, 0), so its centre (400, 300) lands on pixel
    // (800, 450).
    m.offset = (screen - reference * m.scale) * 0.5f;
    return m;
}

// Rectangles that do not meet give a width or height of 0, not a negative one: spans 0..10 and
// 20..30 give x0 = 20, x1 = 10, w = 0. Callers test for that to find what is out of sight.
ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
// Walks depth first and adds a parent before its children, so children are painted over it and
// later siblings over earlier ones. An inactive object ends the walk for its whole subtree. `clip`
// and `clipped` are passed by value, so what a viewport changes reaches its descendants but not
// its siblings.
void collect(SceneObject* o, const CanvasMapping& map, const std::set<const SceneObject*>& viewports, bool clipped,
             ScreenRect clip, std::vector<UiItem>& out) {
    if (!o || !o->alive() || !o->activeSelf()) return;
    UiItem item;
    item.object = o;
    item.mapping = map;
    if (auto* r = o->getPart<UiRect>()) {
        const UiRectArea a = r->worldArea();
        // The area's y is its lower edge, while a screen rectangle starts at the top left, hence
        // a.y + a.height.
        const glm::vec2 tl = map.toScreen({a.x, a.y + a.height});
        item.rect = {tl.x, tl.y, a.width * map.scale, a.height * map.scale};
    }
    item.clip = clip;
    item.clipped = clipped;
    out.push_back(item);
    // Done after the item is stored: a viewport's own picture is cut by the viewports around it,
    // not by itself. Nested viewports narrow the clip to what they share.
    if (viewports.count(o)) {
        clip = clipped ? clip.intersect(item.rect) : item.rect;
        clipped = true;
    }
    // A nested canvas is a layer of its own.
    for (SceneObject* c : o->children())
        if (!c->getPart<UiCanvas>()) collect(c, map, viewports, clipped, clip, out);
}
}  // namespace

std::vector<UiItem> collectUi(const Runtime& rt, glm::vec2 screen) {
    std::vector<std::pair<UiCanvas*, size_t>> canvases;
    std::set<const SceneObject*> viewports;
    size_t n = 0;
    for (const auto& o : rt.objects()) {
        if (!o || !o->alive()) continue;
        // Gathered before the activity test, so a viewport clips its children even while the
        // object holding the scroll view is inactive.
        for (auto* sv : o->getParts<UiScrollView>())
            if (SceneObject* vp = sv->viewport.get()) viewports.insert(vp);
        if (!o->activeInHierarchy()) continue;
        if (auto* c = o->getPart<UiCanvas>(); c && c->enabled) canvases.push_back({c, n++});
    }
    // Lower `order` is painted first; the stable sort leaves canvases of equal order as they stand
    // in the object list.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first->order < b.first->order; });
    std::vector<UiItem> out;
    for (const auto& [canvas, i] : canvases) {
        (void)i;
        const CanvasMapping map = canvasMapping(canvas->referenceSize, screen);
        // Each canvas starts unclipped and with its own mapping, so one nested under a scroll
        // viewport is not cut by it.
        collect(&canvas->object(), map, viewports, false, {}, out);
    }
    return out;
}

// Unusable wins over pressed, and pressed over hovered. The unusable grey is squeezed into
// 0.15..0.85, so white becomes 0.85 and black 0.15, both at 60% of their alpha; hovering moves
// each channel 22% of the way to white, 0.5 becoming 0.61.
glm::vec4 buttonTint(glm::vec4 c, bool hovered, bool pressed, bool usable) {
    if (!usable) {
        const float grey = (c.r + c.g + c.b) / 3.0f * 0.7f + 0.15f;
        return {grey, grey, grey, c.a * 0.6f};
    }
    if (pressed) return {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
    if (hovered) return {glm::mix(glm::vec3(c), glm::vec3(1.0f), 0.22f), c.a};
    return c;
}

UiRenderer::~UiRenderer() {
    // Without loaded GL functions the pointers below are null and must not be called.
    if (!gl::loaded()) return;
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    // An entry whose text gave no bitmap may hold id 0, which glDeleteTextures ignores.
    for (auto& [k, t] : texts_) gl::DeleteTextures(1, &t.id);
}

bool UiRenderer::init(TextShaper* text, std::string& error) {
    // The pointer is kept, not owned: the shaper must outlive the renderer's use of it. Null is
    // allowed and leaves the labels undrawn.
    text_ = text;
    if (!program_.build(shaders::uiVertex, shaders::uiFragment, error)) return false;
    // Two triangles covering the unit square, three floats per vertex with z = 0; the place and
    // size on screen come from uRect in quad().
    const float quadVerts[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    gl::GenVertexArrays(1, &vao_);
    gl::BindVertexArray(vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, sizeof quadVerts, quadVerts, GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(AttrPosition);
    // The null pointer means offset 0 in the buffer bound at this moment, so the bind and this
    // call must keep their order. The vertex array remembers both for render().
    gl::VertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    gl::BindVertexArray(0);
    ready_ = true;
    return true;
}

// Relies on render() having put the program in use and bound the vertex array, and for kind 4 on
// the caller having bound the texture. Uniforms keep their values between draws, so all the common
// ones are set anew each time; otherwise a radius or shadow would leak into the next shape.
void UiRenderer::quad(const ScreenRect& r, const glm::vec4& colour, const Shape& s) {
    if (r.w <= 0.5f || r.h <= 0.5f || colour.a <= 0.0f) return;
    // Room for the soft shadow outside the rectangle.
    const float pad = s.shadow > 0.0f ? 8.0f : 0.0f;
    // A 100x40 box at (10, 10) with a shadow is drawn as 116x56 at (2, 2); uPad gives the shader
    // the margin that was added.
    const ScreenRect q{r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
    program_.set("uRect", glm::vec4(q.x, q.y, q.w, q.h));
    program_.set("uColour", colour);
    program_.set("uShape", s.kind);
    program_.set("uRadius", s.radius);
    program_.set("uBorder", s.border);
    program_.set("uShadow", glm::vec4(0.0f, 0.0f, 0.05f, s.shadow));
    program_.set("uPad", pad);
    if (s.kind == 3) {
        const int loc = program_.location("uTri");
        // The corners go into consecutive elements of uTri, from the location of the first.
        const float v[6] = {s.tri[0].x, s.tri[0].y, s.tri[1].x, s.tri[1].y, s.tri[2].x, s.tri[2].y};
        gl::Uniform2f(loc, v[0], v[1]);
        gl::Uniform2f(loc + 1, v[2], v[3]);
        gl::Uniform2f(loc + 2, v[4], v[5]);
    }
    gl::DrawArrays(GL_TRIANGLES, 0, 6);
    ++drawCalls_;
}

// Radius and border are screen pixels like the rectangle, so callers derive them from the
// mapping's scale or from the size of the rectangle.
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

// The corners are in the rectangle's own 0..1 units with y up, as in sub(). The calls in icon()
// all list them anticlockwise.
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
    // The flip turns the upper bound y1 into the top edge: with r.y = 100, r.h = 50 and y from 0.2
    // to 0.8, the part starts at 110 and is 30 high.
    return {r.x + r.w * x0, r.y + r.h * (1.0f - y1), r.w * (x1 - x0), r.h * (y1 - y0)};
}
// Icons sit in the largest centred square of their rectangle.
ScreenRect square(const ScreenRect& r) {
    const float s = std::min(r.w, r.h);
    return {r.x + (r.w - s) * 0.5f, r.y + (r.h - s) * 0.5f, s, s};
}
// Searching backwards from position 0 can match at the start alone, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
}  // namespace

// Builds each icon from shapes given as fractions of a square, so it keeps its look at any size.
// Later shapes cover earlier ones: the camera's dark lens must follow its body, and the light
// centre the lens. An unknown name gives a plain disc.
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
        box(sub(r, 0.14f, 0.38f, 0.32f, 0.62f), c, u * 0.03f);
        triangle(r, c, {0.24f, 0.5f}, {0.56f, 0.18f}, {0.56f, 0.82f});
        // Two triangles sharing a diagonal make one slanted bar; the next two make the bar
        // crossing it.
        triangle(r, c, {0.64f, 0.36f}, {0.7f, 0.32f}, {0.86f, 0.62f});
        triangle(r, c, {0.64f, 0.36f}, {0.86f, 0.62f}, {0.8f, 0.66f});
        triangle(r, c, {0.64f, 0.62f}, {0.8f, 0.32f}, {0.86f, 0.36f});
        triangle(r, c, {0.64f, 0.62f}, {0.86f, 0.36f}, {0.7f, 0.66f});
    } else if (name == "icon-pause") {
        box(sub(r, 0.28f, 0.2f, 0.43f, 0.8f), c, u * 0.04f);
        box(sub(r, 0.57f, 0.2f, 0.72f, 0.8f), c, u * 0.04f);
    } else if (name == "icon-play") {
        triangle(r, c, {0.32f, 0.2f}, {0.8f, 0.5f}, {0.32f, 0.8f});
    } else if (name == "icon-start") {
        triangle(r, c, {0.28f, 0.14f}, {0.86f, 0.5f}, {0.28f, 0.86f});
    } else if (name == "icon-hint") {
        // The question mark is a glyph at three quarters of the square's size, at least 8 pixels.
        // When no texture can be had, the shapes in the else branch imitate it.
        const TextTexture* t = textTexture("?", std::max(8, int(u * 0.75f)), 0);
        if (t && t->width > 0) {
            Shape s;
            s.kind = 4;
            // A cached texture comes back from textTexture() unbound, so it has to be bound before
            // the quad.
            gl::BindTexture(GL_TEXTURE_2D, t->id);
            const float w = float(t->width), h = float(t->height);
            quad({r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h}, c, s);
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
        disc(sub(r, 0.3f, 0.3f, 0.7f, 0.7f), c);
    }
}

void UiRenderer::image(const UiItem& item, const UiImage& img, const Runtime& rt) {
    const SceneObject& o = *item.object;
    glm::vec4 c = img.colour;
    const std::string& sprite = img.sprite;
    const float s = item.mapping.scale;
    ScreenRect r = item.rect;
    // An image on the button object itself shows hover, press and the unusable state. An icon that
    // is a child of the button follows the unusable state alone.
    if (auto* b = o.getPart<UiButton>())
        c = buttonTint(c, hovered_ == &o, pressed_ == &o, b->enabled && b->interactable);
    else if (auto* parent = o.parent(); parent && parent->getPart<UiButton>() && startsWith(sprite, "icon-")) {
        auto* pb = parent->getPart<UiButton>();
        if (!(pb->enabled && pb->interactable)) c = buttonTint(c, false, false, false);
    }
    (void)rt;
    if (sprite == "heart") {
        // White is taken as "no colour chosen" and becomes red; another tint is kept. "frame"
        // below does the same.
        const bool white = c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
        const glm::vec4 fill = white ? glm::vec4(0.93f, 0.2f, 0.3f, c.a) : c;
        Shape sh;
        sh.kind = 2;
        const ScreenRect q = square(r);
        // The shadow goes first, 2 canvas units right and 3 down, so that the heart covers most of
        // it.
        quad({q.x + 2 * s, q.y + 3 * s, q.w, q.h}, glm::vec4(0, 0, 0.05f, 0.25f * c.a), sh);
        quad(q, fill, sh);
    } else if (sprite == "circle") {
        disc(r, c);
    } else if (sprite == "joystick-base") {
        disc(r, glm::vec4(glm::vec3(c) * 0.25f, 0.35f * c.a));
        // The rim is 6 canvas units wide, but at least 2 pixels so that it survives on small
        // windows.
        disc(r, glm::vec4(glm::vec3(c), 0.75f * c.a), std::max(2.0f, 6.0f * s));
    } else if (sprite == "joystick-knob") {
        // The knob follows the joystick's values inside its base.
        if (auto* p = o.parent()) {
            if (auto* joy = p->getPart<UiJoystick>()) {
                if (auto* pr = p->getPart<UiRect>()) {
                    const UiRectArea a = pr->worldArea();
                    // How far the knob's centre may go with its edge still inside the base. A base
                    // 200 units across at scale 1 and a knob 80 pixels wide leave 100 - 40 = 60
                    // pixels, so horizontal = 0.5 shifts it by 30. A knob larger than the base
                    // gets 0 and stays put.
                    const float travel = std::max(0.0f, std::min(a.width, a.height) * 0.5f * s - r.w * 0.5f);
                    r.x += joy->horizontal * travel;
                    // Stick up is positive while screen y grows downwards.
                    r.y -= joy->vertical * travel;
                }
            }
        }
        disc({r.x + 2 * s, r.y + 4 * s, r.w, r.h}, glm::vec4(0, 0, 0.05f, 0.3f * c.a));
        disc(r, c);
        disc(sub(r, 0.22f, 0.45f, 0.62f, 0.85f), glm::vec4(1, 1, 1, 0.35f * c.a));
    } else if (sprite == "frame") {
        const bool white = c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
        const glm::vec4 red = white ? glm::vec4(0.95f, 0.1f, 0.1f, c.a) : c;
        // A wide faint border first, then the narrower strong one over it, which gives a glow.
        box(r, glm::vec4(glm::vec3(red), red.a * 0.35f), 0.0f, 60.0f * s);
        box(r, red, 0.0f, 22.0f * s);
    } else if (sprite == "panel") {
        box(r, c, 28.0f * s, 0.0f, 0.35f);
    } else if (sprite == "button") {
        box(r, c, std::min(r.w, r.h) * 0.22f, 0.0f, 0.4f);
        box(sub(r, 0.06f, 0.55f, 0.94f, 0.93f), glm::vec4(1, 1, 1, 0.16f * c.a), std::min(r.w, r.h) * 0.18f);
    } else if (sprite == "blank") {
        // A bar along the bottom edge, 80% of the width, 8 canvas units thick but no less than 3
        // pixels.
        const float t = std::max(3.0f, 8.0f * s);
        box({r.x + r.w * 0.1f, r.y + r.h - t, r.w * 0.8f, t}, c, t * 0.5f);
    } else if (startsWith(sprite, "icon-")) {
        icon(sprite, r, c);
    } else {
        box(r, c, 8.0f * s);
    }
}

// Returns the cached texture for a text, making it on the first request. A text that yields no
// bitmap is cached too, so it is not shaped again each frame; callers must check the width as well
// as null. The pointer is good until render() drops the entry at the end of a frame.
const UiRenderer::TextTexture* UiRenderer::textTexture(const std::string& text, int pixelSize, int maxWidth) {
    if (text.empty()) return nullptr;
    // The numbers come first, so a text with slashes of its own cannot collide with another key:
    // "24/300/a/b" reads one way.
    const std::string key = std::to_string(pixelSize) + "/" + std::to_string(maxWidth) + "/" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TextTexture t;
    t.lastUsed = frame_;
#ifdef PW_UI_HAS_TEXT
    if (text_) {
        const TextBitmap b = text_->render(text, pixelSize, maxWidth);
        // The length test keeps TexImage2D from reading past the end of the pixels.
        if (b.width > 0 && b.height > 0 && b.rgba.size() >= size_t(b.width) * size_t(b.height) * 4) {
            gl::GenTextures(1, &t.id);
            gl::BindTexture(GL_TEXTURE_2D, t.id);
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.width, b.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, b.rgba.data());
            // No mipmaps are uploaded, and GL's default minifying filter wants them: without this
            // line the texture would be incomplete and not sample as text.
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t.width = b.width;
            t.height = b.height;
        }
    }
#else
    (void)pixelSize;
    (void)maxWidth;
#endif
    return &texts_.emplace(key, t).first->second;
}

void UiRenderer::label(const UiItem& item, const UiLabel& l) {
    const float s = item.mapping.scale;
    // Glyphs are drawn at their final pixel size instead of being stretched: size 32 at scale 1.5
    // is rendered at 48. The bounds keep a tiny or huge window from asking for absurd sizes.
    const int px = std::clamp(int(std::lround(l.fontSize * s)), 6, 400);
    // A rectangle of 8 pixels or less is no use as a wrapping width; 0 turns wrapping off.
    const int maxWidth = item.rect.w > 8.0f ? int(item.rect.w) : 0;
    const TextTexture* t = textTexture(l.text, px, maxWidth);
    if (!t || t->width <= 0) return;
    const float w = float(t->width), h = float(t->height);
    float x = item.rect.x + (item.rect.w - w) * 0.5f;
    if (l.align == TextAlign::Left) x = item.rect.x;
    if (l.align == TextAlign::Right) x = item.rect.x + item.rect.w - w;
    // Centred vertically, so text taller than its rectangle sticks out equally above and below.
    const float y = item.rect.y + (item.rect.h - h) * 0.5f;
    Shape sh;
    sh.kind = 4;
    gl::BindTexture(GL_TEXTURE_2D, t->id);
    const bool styled = dynamic_cast<const UiStyledLabel*>(&l) != nullptr;
    // A dark shadow keeps light text readable over the bright pond.
    const float off = std::max(1.0f, (styled ? 3.0f : 2.0f) * s);
    // The plain mean of the channels; dark text at 0.45 or below goes without a shadow.
    const float brightness = (l.colour.r + l.colour.g + l.colour.b) / 3.0f;
    if (brightness > 0.45f) {
        const glm::vec4 shadow(0.05f, 0.05f, 0.12f, (styled ? 0.75f : 0.5f) * l.colour.a);
        quad({x + off, y + off, w, h}, shadow, sh);
        // A second shadow to the lower left thickens the edge of styled text on both sides.
        if (styled) quad({x - off * 0.5f, y + off, w, h}, shadow, sh);
    }
    quad({x, y, w, h}, l.colour, sh);
}

void UiRenderer::setClip(const UiItem& item) {
    if (!item.clipped) {
        gl::Disable(GL_SCISSOR_TEST);
        return;
    }
    gl::Enable(GL_SCISSOR_TEST);
    const ScreenRect& c = item.clip;
    // GL counts scissor rows from the bottom, so the clip's lower edge is what gets flipped: in a
    // drawable 900 high, a clip at y = 100 with height 200 starts at row 600.
    gl::Scissor(GLint(std::floor(c.x)), GLint(std::floor(float(drawable_.y) - (c.y + c.h))), GLsizei(std::ceil(c.w)),
                GLsizei(std::ceil(c.h)));
}

void UiRenderer::render(const Runtime& rt, glm::ivec2 drawable) {
    drawCalls_ = 0;
    ++frame_;
    if (!ready_ || drawable.x <= 0 || drawable.y <= 0) return;
    drawable_ = drawable;
    gl::Viewport(0, 0, drawable.x, drawable.y);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // This blending expects colour already multiplied by alpha, so the shader has to output it
    // that way although the text bitmaps hold straight alpha.
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Must come before the uniforms here and in quad(), which are set on the program in use.
    program_.use();
    program_.set("uViewport", glm::vec2(drawable));
    program_.set("uTexture", 0);
    // uTexture reads unit 0, so the later texture binds must land on that unit.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(vao_);
    for (const UiItem& item : collectUi(rt, glm::vec2(drawable))) {
        if (!item.object->getPart<UiRect>()) continue;
        // Rows of a list scrolled out of its viewport cost nothing.
        if (item.clipped) {
            const ScreenRect seen = item.clip.intersect(item.rect);
            if (seen.w <= 0 || seen.h <= 0) continue;
        }
        setClip(item);
        // Images before labels, so an object's text lies on top of its own background.
        for (auto* img : item.object->getParts<UiImage>())
            if (img->enabled) image(item, *img, rt);
        for (auto* l : item.object->getParts<UiLabel>())
            if (l->enabled) label(item, *l);
    }
    // A scissor left on would also cut later clears and draws. Depth test and face culling stay
    // off, so code that needs them after this has to enable them.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
    // Text that changed (the score, the word row) leaves old textures behind.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A texture last drawn in frame 10 goes at the end of frame 131. Doing this after the
        // drawing means no pointer from textTexture() is still in use.
        if (frame_ - it->second.lastUsed > 120) {
            if (it->second.id) gl::DeleteTextures(1, &it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pw
