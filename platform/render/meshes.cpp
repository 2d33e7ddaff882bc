/*
 * Builds the game's meshes in memory from simple shapes, makes the frames of a rippling texture
 * and halves pictures; nothing here calls GL. buildModel picks a builder by name, the builder
 * makes shapes, and MeshData::append copies each into the model through a matrix from at or atRot.
 * buildGirlParts works the same way but returns a mesh for each movable part. Triangles are wound
 * so that the cross product of their edges points the way the normals do, and a new shape must
 * keep to that.
 */
#include "platform/render/meshes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace pw {

namespace {
constexpr float kPi = 3.14159265358979f;

glm::mat4 at(glm::vec3 p, glm::vec3 s = glm::vec3(1.0f)) {
    return glm::scale(glm::translate(glm::mat4(1.0f), p), s);
}
// Scale, then turn, then move: s is the size along the shape's own axes before the turn, and the
// angle is in radians.
glm::mat4 atRot(glm::vec3 p, glm::vec3 s, float angle, glm::vec3 axis) {
    return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), p), angle, axis), s);
}

// Small, repeatable noise for colours and shapes.
float hash(float x, float y) {
    float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
    return h - std::floor(h);
}

void addQuadIndices(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}
}  // namespace

// Normals go through the inverse transpose of m, which keeps them square to a surface stretched
// unevenly. So m must have an inverse: no scale of 0, even for a flat shape. Indices keep their
// order, so a mirroring m would turn the faces inside out. The other mesh must not be this one, as
// the loops grow the vectors they would be reading.
void MeshData::append(const MeshData& other, const glm::mat4& m, glm::vec4 colour) {
    const auto base = uint32_t(vertices.size());
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (Vertex v : other.vertices) {
        v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = nm * v.normal;
        v.normal = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
        // The default colour has alpha -1 and leaves each vertex its own. A fixed colour has alpha
        // 0 and must still count as a replacement, hence >= and not >.
        if (colour.a >= 0.0f) v.colour = colour;
        vertices.push_back(v);
    }
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

MeshData makeBox(glm::vec4 colour) {
    MeshData m;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : normals) {
        // u must not be parallel to n, or the cross product below is zero and the face collapses;
        // so top and bottom take x and the sides y. u cross v gives n back, which sets the order
        // of the corners.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const auto base = uint32_t(m.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto c : corners)
            m.vertices.push_back({(n + u * c.x + v * c.y) * 0.5f, n, colour, (c + 1.0f) * 0.5f});
        addQuadIndices(m, base, base + 1, base + 2, base + 3);
    }
    // Keep the winding counter-clockwise seen from outside.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]].position;
        const auto& b = m.vertices[m.indices[i + 1]].position;
        const auto& c = m.vertices[m.indices[i + 2]].position;
        if (glm::dot(glm::cross(b - a, c - a), m.vertices[m.indices[i]].normal) < 0.0f)
            std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
    return m;
}

// Rows run from the top pole down, each with segments + 1 vertices: the last stands where the
// first does but has u 1 instead of 0, so the texture does not run backwards across the seam.
// makeSphere(5, 2) gives 3 x 6 = 18 vertices and 10 triangles.
MeshData makeSphere(int segments, int rings, glm::vec4 colour) {
    MeshData m;
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * kPi * float(s) / float(segments);
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.vertices.push_back({n * 0.5f, n, colour, {float(s) / float(segments), 1.0f - float(r) / float(rings)}});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = uint32_t(r * (segments + 1) + s), b = a + uint32_t(segments + 1);
            // At the poles one of the two triangles has no area: leave it out.
            if (r > 0) m.indices.insert(m.indices.end(), {a, a + 1, b});
            if (r < rings - 1) m.indices.insert(m.indices.end(), {a + 1, b + 1, b});
        }
    return m;
}

MeshData makeCylinder(int segments, glm::vec4 colour, bool caps) {
    MeshData m;
    segments = std::max(segments, 3);
    for (int s = 0; s <= segments; ++s) {
        const float t = 2.0f * kPi * float(s) / float(segments);
        const glm::vec3 n(std::cos(t), 0.0f, std::sin(t));
        const float u = float(s) / float(segments);
        m.vertices.push_back({n * 0.5f + glm::vec3(0, -0.5f, 0), n, colour, {u, 0}});
        m.vertices.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n, colour, {u, 1}});
    }
    for (int s = 0; s < segments; ++s) {
        // Vertices a and a + 1 are the bottom and top at s, a + 2 and a + 3 the next pair; the
        // doubled pair at the seam makes wrapping unnecessary.
        const auto a = uint32_t(2 * s);
        m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    for (int cap = 0; caps && cap < 2; ++cap) {
        const float y = cap ? 0.5f : -0.5f;
        const glm::vec3 n(0, cap ? 1.0f : -1.0f, 0);
        const auto centre = uint32_t(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, n, colour, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            const float t = 2.0f * kPi * float(s) / float(segments);
            m.vertices.push_back({{std::cos(t) * 0.5f, y, std::sin(t) * 0.5f}, n, colour,
                                  {0.5f + std::cos(t) * 0.5f, 0.5f + std::sin(t) * 0.5f}});
        }
        for (int s = 0; s < segments; ++s) {
            // Angles run from +x towards +z, and x cross z is -y, so rim vertices taken in order
            // face down: right for the bottom, swapped for the top.
            const uint32_t a = centre + 1 + uint32_t(s);
            if (cap)
                m.indices.insert(m.indices.end(), {centre, a + 1, a});
            else
                m.indices.insert(m.indices.end(), {centre, a, a + 1});
        }
    }
    return m;
}

// Each side has three vertices of its own, so that the tip can have a normal for each side. With 4
// segments the first side spans 0 to 90 degrees and its tip's normal points towards 45.
MeshData makeCone(int segments, glm::vec4 colour, bool base) {
    MeshData m;
    segments = std::max(segments, 3);
    for (int s = 0; s < segments; ++s) {
        const float t0 = 2.0f * kPi * float(s) / float(segments), t1 = 2.0f * kPi * float(s + 1) / float(segments);
        const float tm = (t0 + t1) * 0.5f;
        const auto first = uint32_t(m.vertices.size());
        // The side falls 1 while it goes out 0.5, so (0.5, -1) runs along it and (1, 0.5) is
        // square to it: 0.5 x 1 - 1 x 0.5 = 0.
        auto n = [](float t) { return glm::normalize(glm::vec3(std::cos(t), 0.5f, std::sin(t))); };
        m.vertices.push_back({{std::cos(t0) * 0.5f, -0.5f, std::sin(t0) * 0.5f}, n(t0), colour, {0, 0}});
        m.vertices.push_back({{0, 0.5f, 0}, n(tm), colour, {0.5f, 1}});
        m.vertices.push_back({{std::cos(t1) * 0.5f, -0.5f, std::sin(t1) * 0.5f}, n(t1), colour, {1, 0}});
        m.indices.insert(m.indices.end(), {first, first + 1, first + 2});
    }
    if (base) m.append(makeDisc(segments, 1, 0.5f, colour), atRot({0, -0.5f, 0}, glm::vec3(1), kPi, {1, 0, 0}));
    return m;
}

// Vertex 0 is the centre, then come the rings from the inside out. uv follows the position, so
// there is no seam and no doubled vertex; radius must not be 0, as uv divides by it. ground counts
// on this order and on the fan's indices coming first.
MeshData makeDisc(int segments, int rings, float radius, glm::vec4 colour) {
    MeshData m;
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    m.vertices.push_back({{0, 0, 0}, {0, 1, 0}, colour, {0.5f, 0.5f}});
    for (int r = 1; r <= rings; ++r) {
        const float rr = radius * float(r) / float(rings);
        for (int s = 0; s < segments; ++s) {
            const float t = 2.0f * kPi * float(s) / float(segments);
            const glm::vec2 d(std::cos(t), std::sin(t));
            m.vertices.push_back({{d.x * rr, 0, d.y * rr}, {0, 1, 0}, colour,
                                  {0.5f + d.x * rr / (2 * radius), 0.5f + d.y * rr / (2 * radius)}});
        }
    }
    auto idx = [&](int r, int s) -> uint32_t {
        return r == 0 ? 0u : uint32_t(1 + (r - 1) * segments + (s % segments));
    };
    for (int s = 0; s < segments; ++s) m.indices.insert(m.indices.end(), {0u, idx(1, s + 1), idx(1, s)});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            addQuadIndices(m, idx(r, s), idx(r, s + 1), idx(r + 1, s + 1), idx(r + 1, s));
    return m;
}

MeshData makeQuad() {
    MeshData m;
    const glm::vec3 n(0, 0, 1);
    m.vertices = {{{-0.5f, -0.5f, 0}, n, tinted(), {0, 0}},
                  {{0.5f, -0.5f, 0}, n, tinted(), {1, 0}},
                  {{0.5f, 0.5f, 0}, n, tinted(), {1, 1}},
                  {{-0.5f, 0.5f, 0}, n, tinted(), {0, 1}}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

namespace {

MeshData ground() {
    // A unit-wide disc for the meadow, and a skirt out to the horizon in the same grass.
    constexpr int segments = 28;
    MeshData m = makeDisc(segments, 6, 100.0f);
    MeshData skirt = makeDisc(segments, 3, 1200.0f);
    // Pull the first ring in to the disc's edge and drop the fan inside it.
    for (size_t i = 1; i <= size_t(segments); ++i) skirt.vertices[i].position *= 100.0f / 400.0f;
    // makeDisc writes the fan first, one triangle per segment: 28 x 3 = 84 indices. Left in, it
    // would cover the meadow a second time at the same height.
    skirt.indices.erase(skirt.indices.begin(), skirt.indices.begin() + segments * 3);
    m.append(skirt);
    // One plain colour: the renderer clears the screen to the meadow as it is lit, and draws
    // only the part the fog reaches.
    for (auto& v : m.vertices) v.colour = glm::vec4(1.0f);
    m.defaultColour = {0.40f, 0.66f, 0.28f};
    return m;
}

// Lies at y 0.03 to clear the ground's disc at y 0. uv comes from the unscaled position and runs
// from -3 to 3, so scaling the pond stretches the ripples with it.
MeshData water() {
    MeshData m = makeDisc(28, 2, 1.0f);
    for (auto& v : m.vertices) {
        v.position.y = 0.03f;
        v.uv = glm::vec2(v.position.x, v.position.z) * 3.0f;  // the ripples repeat across the pond
    }
    m.defaultColour = {0.35f, 0.62f, 0.85f};
    return m;
}

// The trunk is an open tube from y 0 to 1.8; its top stays hidden because the largest ball of
// leaves starts at 1.5. Near and far share positions and sizes, so the outline changes little
// between them.
MeshData tree(bool far) {
    MeshData m;
    const glm::vec4 bark = fixedColour({0.45f, 0.31f, 0.2f});
    // Few faces: the pond's low-poly look, and the software renderer pays for every one.
    m.append(makeCylinder(far ? 3 : 4, bark, false), at({0, 0.9f, 0}, {0.3f, 1.8f, 0.3f}));
    const glm::vec4 leaves = tinted();
    m.append(far ? makeSphere(5, 2, leaves) : makeSphere(6, 3, leaves), at({0, 2.4f, 0}, {2.2f, 1.8f, 2.2f}));
    m.append(makeSphere(far ? 4 : 5, 2, leaves), at({0.5f, 3.1f, 0.2f}, {1.5f, 1.3f, 1.5f}));
    m.append(makeSphere(far ? 4 : 5, 2, leaves), at({-0.5f, 3.0f, -0.3f}, {1.4f, 1.2f, 1.4f}));
    m.defaultColour = {0.25f, 0.55f, 0.22f};
    return m;
}

MeshData rock(bool far) {
    MeshData m = far ? makeSphere(5, 2) : makeSphere(6, 3);
    for (auto& v : m.vertices) {
        // The noise comes from the rounded position, not the vertex number: the sphere's seam has
        // two vertices at each place, and they must get the same k or the rock splits open there.
        // k runs from 0.8 to 1.15.
        const float k = 0.8f + 0.35f * hash(std::round(v.position.x * 10.0f), std::round(v.position.z * 10.0f + v.position.y * 7.0f));
        v.position = v.position * k * glm::vec3(0.8f, 0.5f, 0.7f) + glm::vec3(0, 0.18f, 0);
    }
    m.defaultColour = {0.55f, 0.55f, 0.52f};
    return m;
}

MeshData reed(bool far) {
    MeshData m;
    const glm::vec4 stem = tinted();
    const glm::vec4 head = fixedColour({0.45f, 0.3f, 0.17f});
    const glm::vec3 spots[3] = {{0, 0, 0}, {0.12f, 0, 0.05f}, {-0.1f, 0, 0.08f}};
    // Three stems, two with heads; far away, where a stem is under a pixel wide, the heads and
    // one stem. Reeds crowd the pond's edge, where every face they have lands on the same few
    // parts of the screen: a stem is a spike of three faces, narrowing into its head.
    for (int i = 0; i < 3; i += far ? 2 : 1) {
        // Height and tilt depend on i alone, so what the far model keeps matches the near one. h
        // lies between 0.9 and 1.3, tilt between -0.15 and 0.15 radians.
        const float h = 0.9f + 0.4f * hash(float(i), 3.0f);
        const float tilt = (hash(float(i), 7.0f) - 0.5f) * 0.3f;
        // The turn is about the foot at y 0, so a leaning reed stays rooted at its spot; the
        // shapes are then raised within this tilted frame.
        glm::mat4 base = glm::rotate(glm::translate(glm::mat4(1.0f), spots[i]), tilt, glm::vec3(1, 0, 1));
        if (!far || i == 0) m.append(makeCone(3, stem, false), base * at({0, h * 0.5f, 0}, {0.04f, h, 0.04f}));
        if (i % 2 == 0) m.append(makeCylinder(3, head, false), base * at({0, h - 0.1f, 0}, {0.07f, 0.22f, 0.07f}));
    }
    m.defaultColour = {0.45f, 0.65f, 0.3f};
    return m;
}

MeshData bush(bool far) {
    MeshData m;
    m.append(makeSphere(5, far ? 2 : 3), at({0, 0.4f, 0}, {1.0f, 0.8f, 1.0f}));
    m.append(makeSphere(4, 2), at({0.4f, 0.35f, 0.1f}, {0.7f, 0.6f, 0.7f}));
    m.append(makeSphere(4, 2), at({-0.35f, 0.3f, -0.15f}, {0.7f, 0.55f, 0.7f}));
    m.defaultColour = {0.3f, 0.58f, 0.25f};
    return m;
}

MeshData lilypad() {
    MeshData m;
    // A disc with a wedge cut out.
    const int segments = 9;
    m.vertices.push_back({{0, 0.05f, 0}, {0, 1, 0}, tinted(), {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        // The rim runs from 0.35 to 2 pi - 0.35 radians, leaving a gap of 0.7 (about 40 degrees)
        // round +x. Its ends are different points, so it has segments + 1 vertices and the fan
        // below does not wrap.
        const float t = 0.35f + (2.0f * kPi - 0.7f) * float(s) / float(segments);
        m.vertices.push_back({{std::cos(t) * 0.4f, 0.05f, std::sin(t) * 0.4f}, {0, 1, 0}, tinted(), {0, 0}});
    }
    for (int s = 0; s < segments; ++s) m.indices.insert(m.indices.end(), {0u, uint32_t(s + 2), uint32_t(s + 1)});
    m.append(makeSphere(4, 2, fixedColour({0.95f, 0.6f, 0.8f})), at({0.1f, 0.1f, -0.05f}, glm::vec3(0.12f)));
    m.defaultColour = {0.3f, 0.6f, 0.25f};
    return m;
}

// apart is measured from the middle to each eye, so 0.055 sets them 0.11 from each other. size is
// the diameter.
void eyes(MeshData& m, glm::vec3 centre, float apart, float size) {
    const glm::vec4 black = fixedColour({0.05f, 0.05f, 0.05f});
    m.append(makeSphere(6, 4, black), at(centre + glm::vec3(apart, 0, 0), glm::vec3(size)));
    m.append(makeSphere(6, 4, black), at(centre - glm::vec3(apart, 0, 0), glm::vec3(size)));
}

MeshData kitty() {
    MeshData m;
    m.append(makeSphere(10, 6), at({0, 0.22f, 0}, {0.28f, 0.24f, 0.5f}));
    m.append(makeSphere(10, 6), at({0, 0.36f, 0.28f}, {0.24f, 0.22f, 0.22f}));
    m.append(makeCone(6), at({0.07f, 0.5f, 0.28f}, {0.07f, 0.1f, 0.07f}));
    m.append(makeCone(6), at({-0.07f, 0.5f, 0.28f}, {0.07f, 0.1f, 0.07f}));
    eyes(m, {0, 0.39f, 0.38f}, 0.055f, 0.04f);
    m.append(makeSphere(5, 3, fixedColour({0.9f, 0.5f, 0.55f})), at({0, 0.35f, 0.395f}, glm::vec3(0.03f)));
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 ? 0.08f : -0.08f), z = (i < 2 ? 0.15f : -0.15f);
        m.append(makeCylinder(5), at({x, 0.07f, z}, {0.07f, 0.14f, 0.07f}));
    }
    m.append(makeCylinder(5), atRot({0, 0.35f, -0.3f}, {0.05f, 0.3f, 0.05f}, -0.6f, {1, 0, 0}));
    m.defaultColour = {0.95f, 0.62f, 0.3f};
    return m;
}

MeshData frog() {
    MeshData m;
    m.append(makeSphere(10, 6), at({0, 0.1f, 0}, {0.26f, 0.16f, 0.32f}));
    m.append(makeSphere(7, 5, fixedColour({0.95f, 0.95f, 0.85f})), at({0.07f, 0.2f, 0.1f}, glm::vec3(0.09f)));
    m.append(makeSphere(7, 5, fixedColour({0.95f, 0.95f, 0.85f})), at({-0.07f, 0.2f, 0.1f}, glm::vec3(0.09f)));
    // Each pupil's centre is about 0.038 from the white's and its radius is 0.0225, so it reaches
    // past the white's 0.045 and shows.
    eyes(m, {0, 0.215f, 0.135f}, 0.075f, 0.045f);
    m.append(makeSphere(6, 4), at({0.13f, 0.04f, -0.08f}, {0.1f, 0.07f, 0.18f}));
    m.append(makeSphere(6, 4), at({-0.13f, 0.04f, -0.08f}, {0.1f, 0.07f, 0.18f}));
    m.defaultColour = {0.35f, 0.7f, 0.25f};
    return m;
}

MeshData bird() {
    MeshData m;
    m.append(makeSphere(10, 6), at({0, 0.12f, 0}, {0.12f, 0.12f, 0.22f}));
    m.append(makeSphere(10, 6), at({0, 0.2f, 0.1f}, glm::vec3(0.1f)));
    // A quarter turn about x brings the cone's tip from +y to +z, so its 0.07 of height becomes
    // the beak's length.
    m.append(makeCone(6, fixedColour({0.95f, 0.7f, 0.15f})), atRot({0, 0.2f, 0.17f}, {0.04f, 0.07f, 0.04f}, kPi * 0.5f, {1, 0, 0}));
    eyes(m, {0, 0.22f, 0.14f}, 0.035f, 0.02f);
    m.append(makeSphere(6, 4), atRot({0.07f, 0.14f, -0.01f}, {0.03f, 0.08f, 0.16f}, 0.3f, {0, 0, 1}));
    m.append(makeSphere(6, 4), atRot({-0.07f, 0.14f, -0.01f}, {0.03f, 0.08f, 0.16f}, -0.3f, {0, 0, 1}));
    m.append(makeBox(), at({0, 0.13f, -0.14f}, {0.08f, 0.02f, 0.1f}));
    m.defaultColour = {0.45f, 0.35f, 0.3f};
    return m;
}

MeshData butterfly() {
    MeshData m;
    m.append(makeCylinder(6, fixedColour({0.15f, 0.1f, 0.1f})), atRot({0, 0, 0}, {0.02f, 0.12f, 0.02f}, kPi * 0.5f, {1, 0, 0}));
    for (int side = -1; side <= 1; side += 2) {
        // side flips both the place and the angle, so the outer edges rise on both sides in a
        // shallow V. The y scale is 1 though the disc is flat, because append needs a matrix it
        // can invert.
        m.append(makeDisc(8, 1, 0.5f), atRot({side * 0.055f, 0, 0.02f}, {0.1f, 1.0f, 0.09f}, side * 0.3f, {0, 0, 1}));
        m.append(makeDisc(8, 1, 0.5f), atRot({side * 0.045f, 0, -0.04f}, {0.07f, 1.0f, 0.06f}, side * 0.3f, {0, 0, 1}));
    }
    m.defaultColour = {0.95f, 0.55f, 0.15f};
    return m;
}

}  // namespace

// Built on the first call and kept, so the reference stays good while the program runs. A name
// here need not have a branch in buildModel: cube, sky and girl have none and get the box there.
const std::vector<std::string>& modelNames() {
    static const std::vector<std::string> names = {"ground", "water", "sky", "tree", "rock", "reed",
                                                   "bush", "lilypad", "cube", "sphere", "cylinder", "girl",
                                                   "letter", "kitty", "frog", "bird", "butterfly", "sparkle"};
    return names;
}

bool isKnownModel(const std::string& name) {
    const auto& n = modelNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// detail changes tree, rock, reed, bush, sphere and cylinder; the others ignore it. The far sphere
// has 32 triangles, the near one 80.
MeshData buildModel(const std::string& name, Detail detail) {
    const bool far = detail == Detail::Far;
    if (name == "ground") return ground();
    if (name == "water") return water();
    if (name == "tree") return tree(far);
    if (name == "rock") return rock(far);
    if (name == "reed") return reed(far);
    if (name == "bush") return bush(far);
    if (name == "lilypad") return lilypad();
    if (name == "sphere") return far ? makeSphere(8, 3) : makeSphere(10, 5);
    if (name == "cylinder") return makeCylinder(far ? 5 : 8);
    if (name == "kitty") return kitty();
    if (name == "frog") return frog();
    if (name == "bird") return bird();
    if (name == "butterfly") return butterfly();
    if (name == "letter") {
        MeshData m;
        m.append(makeQuad(), at(glm::vec3(0.0f), glm::vec3(2.5f, 2.5f, 1.0f)));
        // Seen from +z in a left-handed world, +x is on the left: the glyph runs along -x so
        // that it reads from the front (the card shader turns it round on the back).
        for (auto& v : m.vertices) v.uv.x = 1.0f - v.uv.x;
        return m;
    }
    if (name == "sparkle") return makeSphere(5, 3);
    return makeBox();
}

std::vector<GirlPartMesh> buildGirlParts() {
    const glm::vec4 skin = fixedColour({0.96f, 0.8f, 0.66f});
    const glm::vec4 dress = tinted();
    const glm::vec4 hair = fixedColour({0.33f, 0.2f, 0.12f});
    const glm::vec4 shoe = fixedColour({0.85f, 0.25f, 0.3f});
    // One entry for each value before Count, in the enum's order, so that a part's number is its
    // index.
    std::vector<GirlPartMesh> parts(static_cast<size_t>(GirlPart::Count));  // clang 14 reads "parts(size_t(...))" as a function

    // The body's shapes stand at their heights on the figure, the skirt from 0.39 to 0.85, while
    // the head, arms and legs are measured from their own joints. Code that places the parts has
    // to allow for the difference.
    MeshData& body = parts[size_t(GirlPart::Body)].mesh;
    body.append(makeCone(10, dress), at({0, 0.62f, 0}, {0.5f, 0.46f, 0.42f}));        // skirt
    body.append(makeSphere(8, 5, dress), at({0, 0.92f, 0}, {0.3f, 0.38f, 0.24f}));  // chest
    body.append(makeCylinder(6, skin), at({0, 1.13f, 0}, {0.09f, 0.12f, 0.09f}));     // neck
    parts[size_t(GirlPart::Body)].joint = {0, 0.74f, 0};

    MeshData& head = parts[size_t(GirlPart::Head)].mesh;
    head.append(makeSphere(7, 4, skin), at({0, 0.15f, 0}, {0.3f, 0.32f, 0.3f}));
    head.append(makeSphere(7, 4, hair), at({0, 0.2f, -0.03f}, {0.33f, 0.32f, 0.32f}));
    head.append(makeSphere(6, 3, hair), at({0, 0.12f, -0.17f}, {0.16f, 0.3f, 0.14f}));  // ponytail
    head.append(makeSphere(5, 3, fixedColour({0.9f, 0.3f, 0.45f})), at({0, 0.3f, -0.14f}, glm::vec3(0.08f)));
    eyes(head, {0, 0.16f, 0.14f}, 0.055f, 0.035f);
    head.append(makeSphere(5, 3, fixedColour({0.9f, 0.45f, 0.45f})), at({0, 0.07f, 0.145f}, {0.06f, 0.025f, 0.02f}));
    parts[size_t(GirlPart::Head)].joint = {0, 1.16f, 0};

    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.19f : -0.19f;
        MeshData& arm = parts[size_t(side == 0 ? GirlPart::ArmLeft : GirlPart::ArmRight)].mesh;
        arm.append(makeSphere(6, 4, dress), at({0, -0.04f, 0}, glm::vec3(0.11f)));
        arm.append(makeCylinder(6, skin), at({0, -0.22f, 0}, {0.075f, 0.36f, 0.075f}));
        arm.append(makeSphere(6, 4, skin), at({0, -0.41f, 0}, glm::vec3(0.09f)));
        parts[size_t(side == 0 ? GirlPart::ArmLeft : GirlPart::ArmRight)].joint = {x, 1.05f, 0};

        MeshData& leg = parts[size_t(side == 0 ? GirlPart::LegLeft : GirlPart::LegRight)].mesh;
        leg.append(makeCylinder(6, skin), at({0, -0.25f, 0}, {0.09f, 0.5f, 0.09f}));
        leg.append(makeBox(shoe), at({0, -0.51f, 0.03f}, {0.11f, 0.07f, 0.18f}));
        // The sole is at -0.51 - 0.035 = -0.545 from this joint, so with the joint at 0.55 the
        // shoes end just above y 0.
        parts[size_t(side == 0 ? GirlPart::LegLeft : GirlPart::LegRight)].joint = {x * 0.45f, 0.55f, 0};
    }
    for (auto& p : parts) p.mesh.defaultColour = {0.95f, 0.45f, 0.6f};
    return parts;
}

std::vector<uint8_t> rippleFrame(int frame, int frames, int size) {
    size = std::max(size, 1);
    frames = std::max(frames, 1);
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    // Negative frame numbers wrap too, though % keeps their sign: with 8 frames, -1 gives -1 + 8 =
    // 7.
    const float phase = 2.0f * kPi * float(((frame % frames) + frames) % frames) / float(frames);
    // Waves with whole periods across the tile so that it repeats without a seam.
    struct Wave { float kx, ky, speed, amp; };
    // kx, ky and speed must be whole numbers: the first two make the tile's edges meet, the last
    // makes the final frame run on into frame 0. The amplitudes add up to 1, which keeps h within
    // -1 and 1. kWaves below must match the number of entries.
    const Wave waves[] = {{1, 2, 1, 0.35f}, {3, -1, 2, 0.25f}, {-2, 3, 1, 0.2f}, {5, 4, 3, 0.12f}, {-6, 2, 2, 0.08f}};
    // sin(a + b) = sin a cos b + cos a sin b: the sines along x and along y are worked out
    // once each, not once a pixel.
    constexpr int kWaves = 5;
    std::vector<float> sx(size_t(size) * kWaves), cx(sx.size()), sy(sx.size()), cy(sx.size());
    for (int i = 0; i < size; ++i)
        for (int w = 0; w < kWaves; ++w) {
            const float t = 2.0f * kPi * float(i) / float(size);
            const size_t k = size_t(i) * kWaves + size_t(w);
            sx[k] = std::sin(waves[w].kx * t);
            cx[k] = std::cos(waves[w].kx * t);
            // The phase goes into the y tables alone; the sum formula carries it into the whole
            // wave, and adding it along x too would count it twice.
            sy[k] = std::sin(waves[w].ky * t + waves[w].speed * phase);
            cy[k] = std::cos(waves[w].ky * t + waves[w].speed * phase);
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float h = 0.0f;
            for (int w = 0; w < kWaves; ++w) {
                const size_t i = size_t(x) * kWaves + size_t(w), j = size_t(y) * kWaves + size_t(w);
                h += waves[w].amp * (sx[i] * cy[j] + cx[i] * sy[j]);
            }
            // Crests begin at h 0.35 and are full from about 0.8. For h 0.4, crest is 0.11 and
            // shade 0.91, giving r 0.976, g 0.9595 and b 0.943, stored as 248, 244 and 240.
            const float crest = std::clamp((h - 0.35f) * 2.2f, 0.0f, 1.0f);
            const float shade = 0.85f + 0.15f * h;
            const float r = std::clamp(shade + crest * 0.6f, 0.0f, 1.0f), g = std::clamp(shade + crest * 0.45f, 0.0f, 1.0f),
                        b = std::clamp(shade + crest * 0.3f, 0.0f, 1.0f);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = uint8_t(r * 255.0f);
            p[1] = uint8_t(g * 255.0f);
            p[2] = uint8_t(b * 255.0f);
            p[3] = 255;
        }
    return px;
}

// If w or h is 0, or px is shorter than the sizes say, the result is all zeros. A side of 1 stays
// 1, so a caller halving again and again has to stop by itself at 1 x 1.
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& px, int w, int h, int channels) {
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    std::vector<uint8_t> out(size_t(hw) * size_t(hh) * size_t(channels), 0);
    if (w <= 0 || h <= 0 || channels <= 0 || px.size() < size_t(w) * size_t(h) * size_t(channels)) return out;
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x)
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters for a side of 1, whose single row or column is counted
                        // twice. Otherwise the samples stay inside: a width of 5 gives 2 columns,
                        // made from columns 0 to 3.
                        const int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
                        sum += px[(size_t(sy) * size_t(w) + size_t(sx)) * size_t(channels) + size_t(c)];
                    }
                // Adding 2 rounds to the nearest: 10, 10, 11 and 11 add up to 42, and 44 / 4 = 11.
                out[(size_t(y) * size_t(hw) + size_t(x)) * size_t(channels) + size_t(c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

}  // namespace pw
