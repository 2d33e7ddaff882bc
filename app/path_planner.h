#pragma once
// Paths over flat ground for the built-in player: a grid of cells blocked by what stands
// still, round discs for what comes and goes between plans (the pickups), A* over the
// cells and a test of whether a straight walk is clear. Points are (x, z) on the ground.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pw {

struct Disc {
    glm::vec2 centre{0.0f};
    float radius = 0.0f;
};

class PathGrid {
public:
    PathGrid() = default;  // no cells: every plan is the goal alone
    // Cells `cell` apart from lo up to hi, at most maxSide cells a side.
    PathGrid(glm::vec2 lo, glm::vec2 hi, float cell, int maxSide);

    int width() const { return w_; }
    int height() const { return h_; }
    // The point a cell stands for.
    glm::vec2 point(int x, int y) const { return origin_ + glm::vec2(x, y) * cell_; }
    bool blocked(int x, int y) const { return inside(x, y) && blocked_[index(x, y)]; }

    // Blocks the cells within `clear` of a box standing at centre, turned by rotation,
    // with half sizes halfX and halfZ along its own x and z.
    void blockBox(glm::vec3 centre, glm::quat rotation, float halfX, float halfZ, float clear);
    // Blocks the cells within radius + clear of a point.
    void blockRound(glm::vec2 centre, float radius, float clear);

    // On a blocked cell (the nearest one) or inside a disc.
    bool blockedAt(glm::vec2 p, const std::vector<Disc>& discs) const;
    // Points every 0.15 along a to b, past a, are all free.
    bool clearLine(glm::vec2 a, glm::vec2 b, const std::vector<Disc>& discs) const;
    // Waypoints from beside `from` to `to` (the last is `to` itself): A* on the cells with
    // eight neighbours, no cutting of blocked corners. Blocked cells cost dear but are not
    // forbidden, so a walker already among them still finds the way out.
    std::vector<glm::vec2> plan(glm::vec2 from, glm::vec2 to, const std::vector<Disc>& discs) const;

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    size_t index(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }

    glm::vec2 origin_{0.0f};
    float cell_ = 0.4f;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> blocked_;
};

}  // namespace pw
