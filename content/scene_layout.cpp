#include "content/scene_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pw::layout {

namespace {
constexpr float kPi = 3.14159265358979f;

struct Ring {
    float radius;
    int count;
    float offset;  // radians; neighbouring rings are staggered
};
// 78 places: more than the 26 decoys, the extras and the longest word's candidates.
constexpr Ring kRings[] = {{9.5f, 14, 0.0f}, {12.0f, 18, kPi / 18.0f}, {14.5f, 22, 0.0f}, {17.0f, 24, kPi / 24.0f}};
}  // namespace

const std::vector<Obstacle>& obstacles() {
    static const std::vector<Obstacle> list = [] {
        std::vector<Obstacle> out;
        // Rocks on a ring between the outer letters and the trees, none near the girl's start.
        for (int i = 0; i < 10; ++i) {
            float a = 2.0f * kPi * float(i) / 10.0f;
            out.push_back({{19.5f * std::cos(a), 0.0f, 19.5f * std::sin(a)}, 0.6f});
        }
        // Trees beyond the rocks.
        for (int i = 0; i < 16; ++i) {
            float a = 2.0f * kPi * float(i) / 16.0f + 0.1f;
            float r = (i % 2 == 0) ? 22.0f : 23.2f;
            if (std::sin(a) > 0.9f) continue;  // keep the view from the follow camera open
            out.push_back({{r * std::cos(a), 0.0f, r * std::sin(a)}, 0.5f});
        }
        return out;
    }();
    return list;
}

std::vector<glm::vec3> letterPlaces() {
    std::vector<glm::vec3> out;
    for (const Ring& ring : kRings)
        for (int k = 0; k < ring.count; ++k) {
            float a = 2.0f * kPi * float(k) / float(ring.count) + ring.offset;
            out.push_back({ring.radius * std::cos(a), kLetterHeight, ring.radius * std::sin(a)});
        }
    return out;
}

bool onOpenGround(const glm::vec3& p, float clearance) {
    const float r = std::hypot(p.x, p.z);
    if (r < kEdgeRingRadius + kEdgeStoneRadius + clearance) return false;
    if (r > kFenceRadius - 1.0f - clearance) return false;
    for (const Obstacle& o : obstacles())
        if (std::hypot(p.x - o.position.x, p.z - o.position.z) < o.radius + clearance) return false;
    return true;
}

std::vector<char> letterTemplateLetters(const std::vector<std::string>& words) {
    std::map<char, int> most;  // the most copies of a letter in any one word
    for (const std::string& w : words) {
        std::map<char, int> counts;
        for (char c : w)
            if (c >= 'a' && c <= 'z') ++counts[c];
        for (auto [c, n] : counts) most[c] = std::max(most[c], n);
    }
    std::vector<char> out;
    for (char c = 'a'; c <= 'z'; ++c) out.push_back(c);
    for (char c = 'a'; c <= 'z'; ++c) {
        // Candidates for a letter the word holds: its templates, one more, one more for "c".
        const int free = 1 + (c == 'c' ? 1 : 0);
        for (int extra = most[c] - 1 - free; extra > 0; --extra) out.push_back(c);
    }
    return out;
}

}  // namespace pw::layout
