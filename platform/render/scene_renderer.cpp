#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation.h"
#include "platform/render/gl.h"

#include "platform/text/text.h"

namespace pw {

namespace {
constexpr glm::vec3 kHorizon{0.78f, 0.88f, 0.96f};
constexpr glm::vec3 kZenith{0.33f, 0.58f, 0.9f};
constexpr glm::vec3 kBelow{0.42f, 0.6f, 0.35f};

// The smaller levels made here: the driver's own mipmap making starts a shader compile
// that costs the start-up a tenth of a second on a software renderer.
void uploadLevels(GLenum format, int w, int h, int channels, std::vector<uint8_t> px, int maxLevel, int x = -1,
                  int y = -1) {
    for (int level = 0; level <= maxLevel; ++level) {
        const GLint inner = format == GL_RED ? GL_R8 : format == GL_RG ? GL_RG8 : GL_RGBA8;
        if (x < 0) gl::TexImage2D(GL_TEXTURE_2D, level, inner, w, h, 0, format, GL_UNSIGNED_BYTE, px.data());
        else gl::TexSubImage2D(GL_TEXTURE_2D, level, x >> level, y >> level, w, h, format, GL_UNSIGNED_BYTE, px.data());
        if (w == 1 && h == 1) break;
        px = halveImage(px, w, h, channels);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

// A stream's buffer is written over in the storage it has, which grows when it must: new
// storage every frame costs the software renderer an allocation, and for the larger streams
// memory mapped and unmapped again, each frame. Each stream is drawn once a frame, after the
// last frame's drawing is done, so nothing waits on the write.
void refill(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity + capacity / 2);
        gl::BufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) gl::BufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// The attributes of a Vertex, from the bound vertex buffer into the bound vertex array.
void vertexLayout() {
    const auto stride = GLsizei(sizeof(Vertex));
    gl::EnableVertexAttribArray(AttrPosition);
    gl::VertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    gl::EnableVertexAttribArray(AttrNormal);
    gl::VertexAttribPointer(AttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    gl::EnableVertexAttribArray(AttrColour);
    gl::VertexAttribPointer(AttrColour, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
    gl::EnableVertexAttribArray(AttrUv);
    gl::VertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

// A new texture, bound, smoothed when magnified. Mipmapped ones take one level per pixel: a
// second blend between levels costs every pixel again.
unsigned newTexture(bool repeat, bool mipmapped) {
    unsigned t = 0;
    gl::GenTextures(1, &t);
    gl::BindTexture(GL_TEXTURE_2D, t);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    return t;
}

float hash1(float x) {
    float h = std::sin(x * 91.345f) * 47453.5453f;
    return h - std::floor(h);
}

// Not among the shared loader's functions; only this renderer turns the winding round.
PFNGLFRONTFACEPROC frontFace = nullptr;
}  // namespace

glm::vec3 skyColour(const glm::vec3& direction, const glm::vec3& sunDir) {
    const float len = glm::length(direction);
    const glm::vec3 d = len > 0.0f ? direction / len : glm::vec3(0, 1, 0);
    const glm::vec3 c = d.y >= 0.0f ? glm::mix(kHorizon, kZenith, std::pow(d.y, 0.6f))
                                    : glm::mix(kHorizon, kBelow, std::clamp(-d.y * 4.0f, 0.0f, 1.0f));
    const float sunLen = glm::length(sunDir);
    const float glow = sunLen > 0.0f ? std::pow(std::max(glm::dot(d, sunDir / sunLen), 0.0f), 12.0f) : 0.0f;
    return glm::min(c + glm::vec3(1.0f, 0.95f, 0.8f) * glow * 0.35f, glm::vec3(1.0f));
}

glm::vec3 litColour(const glm::vec3& colour, const glm::vec3& normal, const Light& light) {
    // As the lit program's vertex stage works it out.
    const glm::vec3 n = glm::normalize(normal);
    const float diffuse = std::max(glm::dot(n, glm::normalize(light.towards)) * 0.8f + 0.2f, 0.0f);
    const glm::vec3 ambient = glm::mix(light.groundAmbient, light.skyAmbient, n.y * 0.5f + 0.5f);
    return colour * (ambient + light.colour * diffuse);
}

int waterFrameFor(const std::string& material, double seconds) {
    const std::string prefix = "water";
    if (material.size() > prefix.size() && material.compare(0, prefix.size(), prefix) == 0 &&
        material.size() <= prefix.size() + 2) {
        int n = 0;
        bool digits = true;
        for (size_t i = prefix.size(); i < material.size(); ++i) {
            if (material[i] < '0' || material[i] > '9') digits = false;
            else n = n * 10 + (material[i] - '0');
        }
        if (digits && n < kWaterFrames) return n;
    }
    const double f = std::floor(std::max(seconds, 0.0) * 10.0);
    return int(std::fmod(f, double(kWaterFrames)));
}

bool sparkleLook(double age, SparkleLook& out) {
    constexpr double life = 1.0;
    if (age < 0.0 || age >= life) return false;
    const float t = float(age / life);
    out.radius = 0.15f + 0.85f * (1.0f - (1.0f - t) * (1.0f - t));
    out.size = 0.14f * (1.0f - 0.6f * t);
    out.alpha = 1.0f - t * t;
    return true;
}

std::vector<uint8_t> letterCard(const std::vector<uint8_t>& rgba, int width, int height, int cardSize, int ring) {
    std::vector<uint8_t> out(size_t(cardSize) * size_t(cardSize) * 4, 0);
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4 || cardSize <= 0) return out;
    // Crop to the glyph's own pixels, then fit it inside the card with room for the ring:
    // every pickup's letter is as large as the card allows.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] > 8) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < x0 || y1 < y0) return out;
    const int gw = x1 - x0 + 1, gh = y1 - y0 + 1;
    const int room = std::max(cardSize - 2 * ring - 4, 1);
    const float k = float(room) / float(std::max(gw, gh));
    const int w = std::max(1, int(float(gw) * k)), h = std::max(1, int(float(gh) * k));
    const int ox = (cardSize - w) / 2, oy = (cardSize - h) / 2;
    std::vector<float> fill(size_t(cardSize) * size_t(cardSize), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = x0 + std::min(gw - 1, int(float(x) / k)), sy = y0 + std::min(gh - 1, int(float(y) / k));
            // Rows of the text bitmap run top down; the card's v runs bottom up.
            fill[size_t(cardSize - 1 - (oy + y)) * size_t(cardSize) + size_t(ox + x)] =
                float(rgba[(size_t(sy) * size_t(width) + size_t(sx)) * 4 + 3]) / 255.0f;
        }
    // The ring: a round dilation of the glyph, done as two passes of a running maximum.
    std::vector<float> tmp(fill.size(), 0.0f), grown(fill.size(), 0.0f);
    for (int y = 0; y < cardSize; ++y)
        for (int x = 0; x < cardSize; ++x) {
            float m = 0;
            for (int d = -ring; d <= ring; ++d) {
                const int xx = x + d;
                if (xx >= 0 && xx < cardSize) m = std::max(m, fill[size_t(y) * size_t(cardSize) + size_t(xx)]);
            }
            tmp[size_t(y) * size_t(cardSize) + size_t(x)] = m;
        }
    for (int y = 0; y < cardSize; ++y)
        for (int x = 0; x < cardSize; ++x) {
            float m = 0;
            for (int d = -ring; d <= ring; ++d) {
                const int yy = y + d;
                if (yy >= 0 && yy < cardSize) m = std::max(m, tmp[size_t(yy) * size_t(cardSize) + size_t(x)]);
            }
            grown[size_t(y) * size_t(cardSize) + size_t(x)] = m;
        }
    for (size_t i = 0; i < fill.size(); ++i) {
        out[i * 4 + 0] = uint8_t(fill[i] * 255.0f);
        out[i * 4 + 1] = uint8_t(grown[i] * 255.0f);
        out[i * 4 + 2] = 0;
        out[i * 4 + 3] = uint8_t(std::max(fill[i], grown[i]) * 255.0f);
    }
    return out;
}

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
    if (!gl::loaded()) return;
    for (auto& m : meshes_) release(m);
    for (auto& piece : stillPieces_) {
        release(piece.near);
        release(piece.far);
    }
    release(solidGpu_);
    release(cardGpu_);
    release(farMeadowGpu_);
    release(quad_);
    release(skyDome_);
    if (ready_) gl::DeleteTextures(kWaterFrames, waterTextures_);
    if (dotTexture_) gl::DeleteTextures(1, &dotTexture_);
    if (letterAtlas_) gl::DeleteTextures(1, &letterAtlas_);
}

SceneRenderer::WaterFrames SceneRenderer::makeWaterFrames() {
    WaterFrames frames;
    for (int i = 0; i < kWaterFrames; ++i) {
        // The ripples are shades of one colour (the water's tint gives the blue): one
        // channel a pixel, read back as grey, a quarter of the memory.
        const auto px = rippleFrame(i, kWaterFrames, kWaterSize);
        std::vector<uint8_t> grey(size_t(kWaterSize) * kWaterSize);
        for (size_t p = 0; p < grey.size() && p * 4 + 2 < px.size(); ++p)
            grey[p] = uint8_t((int(px[p * 4]) + int(px[p * 4 + 1]) + int(px[p * 4 + 2]) + 1) / 3);
        frames.push_back(std::move(grey));
    }
    return frames;
}

bool SceneRenderer::init(TextShaper* text, std::string& error, const std::function<WaterFrames()>& water,
                         ProgramCache* programs) {
    text_ = text;
    programs_ = programs;
    frontFace = reinterpret_cast<PFNGLFRONTFACEPROC>(SDL_GL_GetProcAddress("glFrontFace"));
    if (!frontFace) {
        error = "the OpenGL driver lacks glFrontFace";
        return false;
    }
    if (!lit_.build(shaders::litVertex, shaders::litFragment, error, {}, programs_)) return false;
    if (const GLubyte* name = gl::GetString(GL_RENDERER))
        // Eighths of a 24-bit range keep depth steps under 5 cm at 80 m, across the meadow.
        if (gl::isSoftwareRenderer(reinterpret_cast<const char*>(name))) depthSlices_ = 8;
    // The girl and the animals are posed on the CPU and drawn through the stream: their
    // parts are kept as vertices only.
    models_.buildFigures();
    quad_ = upload(makeQuad());
    WaterFrames frames = water ? water() : makeWaterFrames();
    frames.resize(kWaterFrames);
    for (int i = 0; i < kWaterFrames; ++i) {
        std::vector<uint8_t>& grey = frames[size_t(i)];
        // A frame of the wrong size is drawn flat rather than read past its end.
        if (grey.size() != size_t(kWaterSize) * kWaterSize) grey.assign(size_t(kWaterSize) * kWaterSize, 128);
        waterTextures_[i] = newTexture(true, true);
        // One channel: a software renderer filters it much faster than four. Without swizzles
        // (WebGL2) the program reads the red channel as grey.
        if (gl::hasTextureSwizzle()) {
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        }
        uploadLevels(GL_RED, kWaterSize, kWaterSize, 1, std::move(grey), 16);
    }
    std::vector<uint8_t> dot(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 16.0f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            uint8_t* p = &dot[size_t(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * a * 255.0f);
        }
    dotTexture_ = newTexture(false, false);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, dot.data());
    // Every letter card in one texture: changing textures between draws is what costs most.
    {
        const int wide = kLetterCard * kLetterColumns, high = kLetterCard * kLetterRows;
        letterAtlas_ = newTexture(false, true);
        // Small levels would mix neighbouring cards.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLetterLevels);
        for (int level = 0, w = wide, h = high; level <= kLetterLevels; ++level, w /= 2, h /= 2) {
            const std::vector<uint8_t> empty(size_t(w) * size_t(h) * 2, 0);
            gl::TexImage2D(GL_TEXTURE_2D, level, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, empty.data());
        }
    }
    ready_ = true;
    return true;
}

SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& m) {
    GpuMesh g;
    g.count = int(m.indices.size());
    g.defaultColour = m.defaultColour;
    boundsOf(m, g.centre, g.radius);
    g.vertexBytes = m.vertices.size() * sizeof(Vertex);
    g.indexBytes = m.indices.size() * sizeof(uint32_t);
    gl::GenVertexArrays(1, &g.vao);
    gl::BindVertexArray(g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STATIC_DRAW);
    gl::GenBuffers(1, &g.ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                   GL_STATIC_DRAW);
    vertexLayout();
    gl::BindVertexArray(0);
    return g;
}

const SceneRenderer::GpuMesh& SceneRenderer::mesh(MeshKind kind) {
    GpuMesh& m = meshes_[std::min(size_t(kind), meshes_.size() - 1)];
    if (!m.vao)
        if (const ModelShape& shape = models_.model(kind); shape.mesh) m = upload(*shape.mesh);
    return m;
}

void SceneRenderer::release(GpuMesh& m) {
    if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
    if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
    if (m.ibo) gl::DeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
}

void SceneRenderer::rebuildStill() {
    for (auto& piece : stillPieces_) {
        release(piece.near);
        release(piece.far);
    }
    stillPieces_.clear();
    stillBounds_.clear();
    // The models' own vertices, as the frame's steps have them.
    auto model = [this](const std::string& name) -> const MeshData& {
        static const MeshData none;
        const ModelShape& shape = models_.model(meshKindFor(name));
        return shape.mesh ? *shape.mesh : none;
    };
    auto farModel = [this](const std::string& name) -> const MeshData& { return models_.farModel(meshKindFor(name)); };
    // Squares small enough that what lies behind the camera is left out, large enough
    // that the draws stay few. Both sets come in the order of their squares.
    const float cell = 16.0f;
    const std::vector<MeshData> near = mergeStill(still_.members(), cell, model);
    const std::vector<MeshData> far = mergeStill(still_.members(), cell, farModel);
    for (size_t i = 0; i < near.size(); ++i) {
        if (near[i].empty()) continue;
        StillPiece piece;
        piece.near = upload(near[i]);
        if (i < far.size() && !far[i].empty()) piece.far = upload(far[i]);
        stillBounds_.push_back({piece.near.centre, piece.near.radius, piece.far.vao != 0});
        stillPieces_.push_back(std::move(piece));
    }
}

void SceneRenderer::buildLatePrograms() {
    // Programs the first picture does without, since each costs the start-up a build and the
    // software renderer's compiling at its first draw: that picture draws the meadow whole and
    // the pond untextured, and seldom shows a letter or a sparkle.
    if (lateTried_) return;
    lateTried_ = true;
    struct Late {
        ShaderProgram* program;
        const char* defines;
        const char* what;
    };
    for (const Late& late : {Late{&litTextured_, "#define TEXTURED\n", "the pond's ripples and the sparkles"},
                             Late{&card_, "#define GLYPH_CARD\n", "the letters"},
                             Late{&foggedGround_, "#define FOGGED_ONLY\n", "the far meadow"}}) {
        std::string error;
        if (!late.program->build(shaders::litVertex, shaders::litFragment, error, late.defines, programs_))
            std::fprintf(stderr, "pondwords: cannot draw %s: %s\n", late.what, error.c_str());
    }
}

void SceneRenderer::use(ShaderProgram& p) {
    if (current_ == &p) return;
    current_ = &p;
    p.use();
}

void SceneRenderer::flush(MeshData& data, GpuMesh& gpu, const glm::vec4& colour) {
    if (data.indices.empty()) return;
    if (!gpu.vao) {
        gpu = upload(data);
    } else {
        gl::BindVertexArray(gpu.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        refill(GL_ARRAY_BUFFER, gpu.vertexBytes, data.vertices.data(), data.vertices.size() * sizeof(Vertex));
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        refill(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBytes, data.indices.data(), data.indices.size() * sizeof(uint32_t));
        gpu.count = int(data.indices.size());
    }
    draw(gpu, glm::mat4(1.0f), colour);
    data.vertices.clear();
    data.indices.clear();
}

void SceneRenderer::draw(const GpuMesh& m, const glm::mat4& model, const glm::vec4& colour) {
    ShaderProgram& p = current_ ? *current_ : lit_;
    p.set("uModel", model);
    p.set("uNormalMat", glm::mat3(glm::transpose(glm::inverse(model))));
    p.set("uTint", colour);
    gl::BindVertexArray(m.vao);
    gl::DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    triangles_ += m.count / 3;
}

glm::vec4 SceneRenderer::colourFor(const Renderer& r, const GpuMesh& m) const { return modelColour(r, m.defaultColour); }

void SceneRenderer::drawNewLetters() {
    for (const NewLetter& letter : frame_.newLetters) drawLetter(letter.text, letter.cell);
}

void SceneRenderer::drawLetter(const std::string& text, int index) {
    constexpr int card = kLetterCard, ring = 5;
    std::vector<uint8_t> px;
    if (text_ && !text.empty()) {
        const TextBitmap b = text_->render(text, 80);
        px = letterCard(b.rgba, b.width, b.height, card, ring);
    }
    if (px.empty() || std::all_of(px.begin(), px.end(), [](uint8_t v) { return v == 0; })) {
        // No font: a plain round token keeps the pickup visible.
        std::vector<uint8_t> disc(size_t(card) * card * 4, 255);
        for (int y = 0; y < card; ++y)
            for (int x = 0; x < card; ++x) {
                const float d = std::hypot(float(x) - card / 2.0f, float(y) - card / 2.0f);
                disc[size_t(y * card + x) * 4 + 3] = d < card * 0.4f ? 255 : 0;
            }
        px = letterCard(disc, card, card, card, ring);
    }
    // Only fill and ring are read: two channels.
    std::vector<uint8_t> rg(size_t(card) * card * 2);
    for (size_t i = 0; i < size_t(card) * card; ++i) {
        rg[i * 2] = px[i * 4];
        rg[i * 2 + 1] = px[i * 4 + 1];
    }
    gl::BindTexture(GL_TEXTURE_2D, letterAtlas_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadLevels(GL_RG, card, card, 2, std::move(rg), kLetterLevels, (index % kLetterColumns) * card,
                 (index / kLetterColumns) * card);
}

void SceneRenderer::drawSparkle(const Renderer& r, const glm::mat4& world, const glm::vec4& colour, double now,
                                const glm::mat4& view) {
    auto it = sparkles_.find(&r);
    if (it == sparkles_.end() || it->second.life.expired() || !it->second.life.lock()->alive)
        it = sparkles_.insert_or_assign(&r, SparkleSeen{r.life(), now}).first;
    const glm::vec3 tint = isPlainWhite(colour) ? glm::vec3(1.0f, 0.86f, 0.35f) : glm::vec3(colour);
    drawSparkleBurst(world, tint, colour.a, now - it->second.since, view);
}

void SceneRenderer::drawSparkleBurst(const glm::mat4& world, const glm::vec3& tint, float alpha, double age,
                                     const glm::mat4& view) {
    SparkleLook look;
    if (!sparkleLook(age, look)) return;
    const glm::vec3 centre(world[3]);
    const float scale = std::max(glm::length(glm::vec3(world[0])), 0.01f);
    // Billboards: the camera's own axes taken from the view matrix, turned to face it.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
    const glm::vec3 towardsCamera(view[0][2], view[1][2], view[2][2]);
    constexpr int count = 14;
    for (int i = 0; i < count; ++i) {
        const float a = hash1(float(i) + 1.0f) * 6.2831f, b = hash1(float(i) + 17.0f) * 2.0f - 1.0f;
        const glm::vec3 dir(std::cos(a) * std::sqrt(1 - b * b), b * 0.7f + 0.3f, std::sin(a) * std::sqrt(1 - b * b));
        const glm::vec3 pos = centre + dir * (look.radius * 0.5f * scale);
        const float s = look.size * scale * (0.7f + 0.6f * hash1(float(i) + 5.0f));
        glm::mat4 m(1.0f);
        m[0] = glm::vec4(right * s, 0);
        m[1] = glm::vec4(up * s, 0);
        m[2] = glm::vec4(towardsCamera * s, 0);
        m[3] = glm::vec4(pos, 1);
        const glm::vec3 c = glm::mix(tint, glm::vec3(1.0f), float(i % 3) * 0.3f);
        draw(quad_, m, glm::vec4(c, look.alpha * alpha));
    }
}

void SceneRenderer::drawEffect(const ParticleEffect& fx, const glm::mat4& view) {
    const glm::mat4 world = fx.object().worldMatrix();
    float age = fx.age();
    const float duration = fx.duration > 0.0f ? fx.duration : 1.0f;
    if (fx.loop) age = std::fmod(std::max(age, 0.0f), duration);
    if (fx.look == "splash") {
        // Drops stay round and upright whatever the effect's object is turned to.
        const float scale = std::max(glm::length(glm::vec3(world[0])), 0.01f);
        const glm::vec3 centre(world[3]);
        const GpuMesh& drop = mesh(MeshKind::Sparkle);
        use(lit_);
        lit_.set("uEmissive", 0.35f);
        for (int i = 0; i < kSplashDrops; ++i) {
            SplashDrop d;
            if (!splashDrop(i, age, duration, d)) return;
            draw(drop, glm::scale(glm::translate(glm::mat4(1.0f), centre + d.offset * scale), glm::vec3(d.size * scale)),
                 glm::vec4(0.78f, 0.9f, 1.0f, 0.85f));
        }
    } else if (fx.look == "guts") {
        GutsLook g;
        if (!gutsLook(age, duration, g)) return;
        const GpuMesh& blob = mesh(MeshKind::Sphere);
        use(lit_);
        lit_.set("uEmissive", 0.1f);
        // A flat splat on the ground and a few drops round it, turned with the effect.
        const glm::mat4 base = glm::scale(world, glm::vec3(1.6f * std::max(g.spread, 0.05f)));
        const glm::vec4 green(0.42f, 0.72f, 0.18f, g.alpha), dark(0.3f, 0.5f, 0.12f, g.alpha);
        draw(blob, glm::scale(glm::translate(base, glm::vec3(0, 0.01f, 0)), glm::vec3(0.36f, 0.025f, 0.3f)), green);
        for (int i = 0; i < 6; ++i) {
            const float a = float(i) * 1.047f + 0.4f, rr = 0.22f + 0.08f * hash1(float(i) + 3.0f);
            const float size = 0.06f + 0.05f * hash1(float(i) + 9.0f);
            draw(blob,
                 glm::scale(glm::translate(base, glm::vec3(std::cos(a) * rr, 0.012f, std::sin(a) * rr)),
                            glm::vec3(size, 0.02f, size)),
                 i % 2 ? green : dark);
        }
    } else if (litTextured_.id()) {
        use(litTextured_);
        litTextured_.set("uEmissive", 1.0f);
        if (!gl::hasTextureSwizzle()) litTextured_.set("uRedIsGrey", 0);
        gl::BindTexture(GL_TEXTURE_2D, dotTexture_);
        drawSparkleBurst(world, glm::vec3(1.0f, 0.86f, 0.35f), 1.0f, double(age / duration), view);
        use(lit_);
    }
}

unsigned SceneRenderer::nextDepthSlice(glm::ivec2 drawable) {
    // Depth kept from earlier frames: each frame draws nearer than the one before it, in the
    // next slice of the depth range, so that whatever earlier frames left lies behind all of
    // it. The buffer is cleared when the slices run out and whenever its size changes.
    if (depthSlices_ <= 1) return GL_DEPTH_BUFFER_BIT;
    if (drawable != depthSize_) {
        depthSize_ = drawable;
        depthSlice_ = 0;
    }
    const int k = depthSlice_;
    depthSlice_ = (depthSlice_ + 1) % depthSlices_;
    const double slice = 1.0 / double(depthSlices_);
    gl::DepthRange(1.0 - double(k + 1) * slice, 1.0 - double(k) * slice);
    return k == 0 ? GL_DEPTH_BUFFER_BIT : 0;
}

void SceneRenderer::prepare(Runtime& rt, glm::ivec2 drawable) {
    startFrame(frame_, rt, drawable);
    if (!ready_ || drawable.x <= 0 || drawable.y <= 0) return;
    if (!placeCamera(frame_, rt)) return;
    lightFromSun(frame_, rt);
    gatherEffects(frame_, rt);
    sortRenderers(frame_, rt, kinds_, models_, still_);
    if (still_.update()) rebuildStill();
    keepUnbatched(frame_, still_, models_);
    sortNearToFar(frame_);
    testSky(frame_, models_);
    cutFarMeadow(frame_, models_);
    cullStillPieces(frame_, stillBounds_);
    placeLetterCards(frame_, letterCells_, models_);
    drawNewLetters();
    streamMovingModels(frame_, models_);
    culled_ = frame_.culled;
}

void SceneRenderer::render(Runtime& rt, glm::ivec2 drawable) {
    drawCalls_ = 0;
    triangles_ = 0;
    // A frame prepared before a step would point at what the step may have removed.
    if (!frame_.prepared || frame_.drawable != drawable || frame_.engineFrame != rt.time().frameCount)
        prepare(rt, drawable);
    frame_.prepared = false;
    if (!ready_ || drawable.x <= 0 || drawable.y <= 0) return;
    gl::Viewport(0, 0, drawable.x, drawable.y);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.0f);
    if (!frame_.camera) {
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const glm::mat4& view = frame_.view;
    const glm::mat4& viewProj = frame_.viewProj;
    const glm::vec3& camPos = frame_.camPos;
    const Light& light = frame_.light;
    const glm::vec3& lightDir = light.towards;
    const double now = frame_.now;
    const float reach = frame_.reach;
    const bool skyShows = frame_.skyShows;
    const SceneItem* ground =
        frame_.ground >= 0 && size_t(frame_.ground) < frame_.solid.size() ? &frame_.solid[size_t(frame_.ground)] : nullptr;
    const GpuMesh* groundMesh = ground ? &mesh(MeshKind::Ground) : nullptr;

    auto frameUniforms = [&](ShaderProgram& p) {
        p.use();
        p.set("uViewProj", viewProj);
        p.set("uLightDir", lightDir);
        p.set("uLightColour", light.colour);
        p.set("uAmbient", light.skyAmbient);
        p.set("uGroundAmbient", light.groundAmbient);
        p.set("uCameraPos", camPos);
        p.set("uFogColour", kHorizon);
        p.set("uFog", kFog);
        p.set("uTexture", 0);
        p.set("uOutline", glm::vec3(0.1f, 0.12f, 0.3f));
        p.set("uEmissive", 0.0f);
    };
    if (framesDrawn_ > 0) buildLatePrograms();
    for (ShaderProgram* p : {&foggedGround_, &card_, &litTextured_, &lit_})
        if (p->id()) frameUniforms(*p);
    current_ = &lit_;
    gl::ActiveTexture(GL_TEXTURE0);
    const GLbitfield depthClear = nextDepthSlice(drawable);
    if (skyShows || !ground) {
        // The sky covers every pixel the scene leaves, so colour needs no clearing.
        if (depthClear) gl::Clear(depthClear);
    } else {
        const glm::vec3 meadow = litColour(glm::vec3(colourFor(*ground->r, *groundMesh)), {0, 1, 0}, light);
        gl::ClearColor(meadow.r, meadow.g, meadow.b, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | depthClear);
    }

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // The left-handed view mirrors the picture: outside faces wind clockwise on screen.
    frontFace(GL_CW);
    gl::Disable(GL_BLEND);
    // What the frame draws besides the scenery and what moves, in lambdas: the order differs
    // with the driver (below).
    auto drawGround = [&] {
        if (ground) {
            const GpuMesh& m = *groundMesh;
            gl::Disable(GL_CULL_FACE);
            // The first picture draws the whole meadow with the common program: the software
            // renderer compiles a program at its first draw, which the first frame need not wait for.
            if (!skyShows && framesDrawn_ > 0 && foggedGround_.id()) {
                use(foggedGround_);
                flush(frame_.farMeadow, farMeadowGpu_, colourFor(*ground->r, m));
            } else {
                use(lit_);
                lit_.set("uEmissive", 0.0f);
                draw(m, ground->world, colourFor(*ground->r, m));
            }
            gl::Enable(GL_CULL_FACE);
        }
    };
    auto drawWater = [&] {
        for (const SceneItem& item : frame_.solid) {
            const Renderer* r = item.r;
            if (item.kind != MeshKind::Water) continue;
            const auto& m = mesh(MeshKind::Water);
            // The flip-book frame: the shared material's main texture, else the material's name.
            std::string frame = r->material;
            if (r->sharedMaterial)
                if (std::string t = r->sharedMaterial->texture("_MainTex"); !t.empty()) frame = t;
            if (litTextured_.id()) {
                gl::BindTexture(GL_TEXTURE_2D, waterTextures_[waterFrameFor(frame, now)]);
                use(litTextured_);
                litTextured_.set("uEmissive", 0.25f);
                if (!gl::hasTextureSwizzle()) litTextured_.set("uRedIsGrey", 1);
            } else {
                use(lit_);
                lit_.set("uEmissive", 0.25f);
            }
            draw(m, item.world, colourFor(*r, m));
        }
    };
    auto drawCards = [&] {
        // Letter cards: their own program, the only one that cuts pixels away.
        if (!frame_.cards.empty() && !card_.id()) {
            buildLatePrograms();
            if (card_.id()) frameUniforms(card_);
        }
        if (!frame_.cardStream.indices.empty() && card_.id()) {
            use(card_);
            card_.set("uEmissive", 0.55f);
            gl::BindTexture(GL_TEXTURE_2D, letterAtlas_);
            flush(frame_.cardStream, cardGpu_);
        }
        frame_.cardStream.vertices.clear();
        frame_.cardStream.indices.clear();
    };
    // The first batch is quick to hand over and slow to shade: the meadow past the fog, the
    // pond and the letter cards. The renderer's threads clear the screen and shade them while
    // this thread places the scenery's faces, which costs it more than anything else. Where
    // nothing is shaded meanwhile (the browser), they come after the scenery and what moves,
    // which then hide part of them before it is shaded.
    const bool twoBatches = gl::flushOverlapsCalls();
    if (twoBatches) {
        drawGround();
        drawWater();
        drawCards();
        gl::Flush();
    }
    // The scenery, near to far, then everything that moves in one draw.
    use(lit_);
    lit_.set("uEmissive", 0.0f);
    for (const PieceInView& p : frame_.piecesInView)
        if (p.piece < stillPieces_.size())
            draw(p.far ? stillPieces_[p.piece].far : stillPieces_[p.piece].near, glm::mat4(1.0f), glm::vec4(1.0f));
    flush(frame_.solidStream, solidGpu_);
    if (!twoBatches) {
        drawCards();
        drawWater();
        drawGround();
    }
    // The sky last among the solid things: only the pixels nothing covers are shaded. A dome
    // round the camera just inside the far plane, its colours worked out once per sun, drawn
    // by the lit program unlit and without fog.
    if (!skyDome_.vao || skySun_ != lightDir) {
        release(skyDome_);
        MeshData dome = makeSphere(12, 6);
        for (auto& v : dome.vertices) v.colour = glm::vec4(skyColour(v.position, lightDir), 0.0f);
        skyDome_ = upload(dome);
        skySun_ = lightDir;
    }
    if (skyShows) {
        // Seen from inside: only the far side of the dome, once.
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_FRONT);
        gl::DepthMask(GL_FALSE);
        use(lit_);
        lit_.set("uEmissive", 1.0f);
        lit_.set("uFog", glm::vec2(1e9f, 2e9f));
        draw(skyDome_, glm::scale(glm::translate(glm::mat4(1.0f), camPos), glm::vec3(reach * 2.0f)), glm::vec4(1.0f));
        lit_.set("uFog", kFog);
        lit_.set("uEmissive", 0.0f);
        gl::DepthMask(GL_TRUE);
        gl::CullFace(GL_BACK);
    }
    gl::Disable(GL_CULL_FACE);

    // Forget sparkles that are gone.
    for (auto it = sparkles_.begin(); it != sparkles_.end();) {
        auto life = it->second.life.lock();
        it = (!life || !life->alive) ? sparkles_.erase(it) : std::next(it);
    }
    // Effects: splashes and splats blend over the scene, sparkles add light to it.
    if (!frame_.effects.empty()) {
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl::DepthMask(GL_FALSE);
        gl::Enable(GL_CULL_FACE);
        for (const ParticleEffect* fx : frame_.effects) {
            const bool additive = fx->look != "splash" && fx->look != "guts";
            if (additive) {
                gl::Disable(GL_CULL_FACE);
                gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
            }
            drawEffect(*fx, view);
            if (additive) {
                gl::Enable(GL_CULL_FACE);
                gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_BLEND);
    }
    if (!frame_.sparkles.empty() && litTextured_.id()) {
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
        gl::DepthMask(GL_FALSE);
        gl::Disable(GL_CULL_FACE);
        gl::BindTexture(GL_TEXTURE_2D, dotTexture_);
        use(litTextured_);
        litTextured_.set("uEmissive", 1.0f);
        if (!gl::hasTextureSwizzle()) litTextured_.set("uRedIsGrey", 0);
        for (const auto& item : frame_.sparkles) drawSparkle(*item.r, item.world, tintOf(*item.r), now, view);
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_BLEND);
    }
    gl::Disable(GL_CULL_FACE);
    // The interface is drawn after this in its own, unmirrored space.
    frontFace(GL_CCW);
    gl::BindVertexArray(0);
    ++framesDrawn_;
    // Not handed over yet: the interface goes in with what moves, so that the renderer's
    // threads share one batch of work rather than each waiting on the slowest of two.
}

}  // namespace pw
