// Draws the game's icon, a letter tile floating on a pond, and writes it as PNG files:
//   make_icon OUTDIR   ->   OUTDIR/pondwords-<size>.png for each size desktops ask for.
//   make_icon OUTDIR SIZE...   ->   the same for the sizes given (the web app's 192 and 512).
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kSamples = 4;  // per axis, per pixel: smooth edges at every size

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba over(Rgba top, Rgba under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

Rgba lerp(Rgba x, Rgba y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Signed distance to a rounded box centred at (cx, cy) with half sides (hx, hy).
float roundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius) {
    const float qx = std::fabs(x - cx) - (hx - radius), qy = std::fabs(y - cy) - (hy - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return std::sqrt(dx * dx + dy * dy) - 1.0f;  // < 0 inside; in units of the radii
}

float segment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

// The colour at one point of the unit square, y pointing down.
Rgba paint(float x, float y) {
    Rgba c;
    // Grass, a rounded square lighter at the top.
    if (roundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.17f) < 0)
        c = lerp({0.55f, 0.80f, 0.35f, 1}, {0.25f, 0.58f, 0.22f, 1}, y);
    // The pond, deeper in the middle, with a pale shore line.
    const float pond = ellipse(x, y, 0.5f, 0.62f, 0.41f, 0.28f);
    if (pond < 0.06f && pond >= 0) c = over({0.85f, 0.80f, 0.55f, 1}, c);
    if (pond < 0) c = over(lerp({0.12f, 0.38f, 0.72f, 1}, {0.35f, 0.70f, 0.92f, 1}, pond + 1.0f), c);
    // Ripples round the tile.
    const float ripple = std::fabs(ellipse(x, y, 0.5f, 0.70f, 0.27f, 0.09f));
    if (ripple < 0.08f && pond < 0) c = over({0.85f, 0.95f, 1.0f, 0.8f}, c);
    // The tile's shadow on the water, then the tile.
    if (roundedBox(x, y, 0.53f, 0.48f, 0.19f, 0.19f, 0.06f) < 0) c = over({0.0f, 0.1f, 0.2f, 0.35f}, c);
    const float tile = roundedBox(x, y, 0.5f, 0.44f, 0.19f, 0.19f, 0.06f);
    if (tile < 0) c = over(tile > -0.02f ? Rgba{0.80f, 0.55f, 0.15f, 1} : lerp({1.0f, 0.96f, 0.75f, 1}, {0.98f, 0.84f, 0.45f, 1}, (y - 0.25f) / 0.38f), c);
    // The letter A.
    const float stroke = 0.035f;
    const float letter = std::min({segment(x, y, 0.405f, 0.565f, 0.5f, 0.31f), segment(x, y, 0.5f, 0.31f, 0.595f, 0.565f),
                                   segment(x, y, 0.44f, 0.475f, 0.56f, 0.475f)});
    if (letter < stroke) c = over({0.70f, 0.12f, 0.22f, 1}, c);
    return c;
}

std::vector<uint8_t> draw(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Averaged with premultiplied alpha, so edges fade instead of darkening.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgba c = paint((px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            uint8_t* out = &rgba[(size_t(py) * size + px) * 4];
            auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            out[0] = a > 0 ? byte(r / a) : 0;
            out[1] = a > 0 ? byte(g / a) : 0;
            out[2] = a > 0 ? byte(b / a) : 0;
            out[3] = byte(a / (kSamples * kSamples));
        }
    return rgba;
}

void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
}

void chunk(std::string& png, const char* type, const std::string& body) {
    put32(png, uint32_t(body.size()));
    const std::string typed = std::string(type, 4) + body;
    png += typed;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

bool writePng(const std::string& path, int size, const std::vector<uint8_t>& rgba, std::string& error) {
    std::string raw;  // each row behind a filter byte of 0
    for (int y = 0; y < size; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&rgba[size_t(y) * size * 4]), size_t(size) * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK) {
        error = "cannot compress the image";
        return false;
    }
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, uint32_t(size));
    put32(header, uint32_t(size));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_icon OUTDIR [SIZE...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
    if (argc > 2) sizes.clear();
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > 2048) {
            std::fprintf(stderr, "make_icon: not a size: %s\n", argv[i]);
            return 2;
        }
        sizes.push_back(int(size));
    }
    for (int size : sizes) {
        std::string error;
        if (!writePng(dir + "/pondwords-" + std::to_string(size) + ".png", size, draw(size), error)) {
            std::fprintf(stderr, "make_icon: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
