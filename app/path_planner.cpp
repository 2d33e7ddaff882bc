/*
 * Marks the points of a flat grid that lie too close to standing things, tells whether a straight
 * walk is clear, and finds waypoints round what is in the way. Marks are only added and stay in
 * the grid, while discs come with each query and leave no trace in it. plan merges both into its
 * own copy, searches that with A* and then walks back from the goal to build the path.
 */
#include "app/path_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace pw {

PathGrid::PathGrid(glm::vec2 lo, glm::vec2 hi, float cell, int maxSide) : origin_(lo), cell_(cell) {
    // Points stand at both ends, hence the extra one: a span of 1.0 with cell 0.4 gives 2.5,
    // rounded up to 3, plus 1 is 4. maxSide cuts at the far end, as the origin stays at lo.
    w_ = std::min(maxSide, int(std::ceil((hi.x - lo.x) / cell_)) + 1);
    h_ = std::min(maxSide, int(std::ceil((hi.y - lo.y) / cell_)) + 1);
    w_ = std::max(w_, 0);
    h_ = std::max(h_, 0);
    blocked_.assign(size_t(w_) * size_t(h_), 0);
}

void PathGrid::blockBox(glm::vec3 centre, glm::quat rotation, float halfX, float halfZ, float clear) {
    const glm::quat toLocal = glm::inverse(rotation);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const glm::vec2 p = point(x, y);
            // With the centre's height the offset is flat; undoing the rotation puts it on the
            // box's own axes. clear widens each side separately, so the grown corners stay square.
            const glm::vec3 local = toLocal * (glm::vec3(p.x, centre.y, p.y) - centre);
            if (std::abs(local.x) <= halfX + clear && std::abs(local.z) <= halfZ + clear) blocked_[index(x, y)] = 1;
        }
}

void PathGrid::blockRound(glm::vec2 centre, float radius, float clear) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (glm::distance(point(x, y), centre) <= radius + clear) blocked_[index(x, y)] = 1;
}

bool PathGrid::blockedAt(glm::vec2 p, const std::vector<Disc>& discs) const {
    const int x = int(std::lround((p.x - origin_.x) / cell_));
    const int y = int(std::lround((p.y - origin_.y) / cell_));
    // Off the grid only the discs can block.
    if (blocked(x, y)) return true;
    for (const Disc& d : discs)
        if (glm::distance(p, d.centre) < d.radius) return true;
    return false;
}

bool PathGrid::clearLine(glm::vec2 a, glm::vec2 b, const std::vector<Disc>& discs) const {
    const float len = glm::distance(a, b);
    const int n = std::max(1, int(len / 0.15f));
    for (int i = 1; i <= n; ++i)
        if (blockedAt(a + (b - a) * (float(i) / float(n)), discs)) return false;
    return true;
}

std::vector<glm::vec2> PathGrid::plan(glm::vec2 from, glm::vec2 to, const std::vector<Disc>& discs) const {
    const int W = w_, H = h_;
    if (W <= 0 || H <= 0) return {to};
    auto cellOf = [&](glm::vec2 p) {
        const int x = std::clamp(int(std::lround((p.x - origin_.x) / cell_)), 0, W - 1);
        const int y = std::clamp(int(std::lround((p.y - origin_.y) / cell_)), 0, H - 1);
        return y * W + x;
    };
    const int start = cellOf(from), goal = cellOf(to);
    std::vector<uint8_t> block(blocked_);
    for (const Disc& d : discs) {  // each disc marks only the cells under it
        const int x0 = std::max(0, int(std::floor((d.centre.x - d.radius - origin_.x) / cell_)));
        const int x1 = std::min(W - 1, int(std::ceil((d.centre.x + d.radius - origin_.x) / cell_)));
        const int y0 = std::max(0, int(std::floor((d.centre.y - d.radius - origin_.y) / cell_)));
        const int y1 = std::min(H - 1, int(std::ceil((d.centre.y + d.radius - origin_.y) / cell_)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (glm::distance(point(x, y), d.centre) < d.radius) block[index(x, y)] = 1;
    }
    // Otherwise a goal under a disc or beside a wall would carry the surcharge below on its last
    // step.
    block[size_t(start)] = 0;
    block[size_t(goal)] = 0;
    std::vector<float> cost(block.size(), std::numeric_limits<float>::infinity());
    std::vector<int> cameFrom(block.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // Cost on open ground: 5 across and 2 up give 5 + 2 * 0.4142 = 5.8284, the same as two
    // diagonals and three straight steps. Surcharges only add to that, so it does not
    // overestimate.
    auto heuristic = [&](int i) {
        const int dx = std::abs(i % W - goal % W), dy = std::abs(i / W - goal / W);
        return float(std::max(dx, dy)) + 0.4142f * float(std::min(dx, dy));
    };
    cost[size_t(start)] = 0.0f;
    open.push({heuristic(start), start});
    bool found = false;
    while (!open.empty()) {
        const auto [f, i] = open.top();
        open.pop();
        if (i == goal) {
            found = true;
            break;
        }
        // f less the estimate is the cost at the time of the push; the margin absorbs float
        // rounding.
        if (f - heuristic(i) > cost[size_t(i)] + 1e-4f) continue;  // stale entry
        const int cx = i % W, cy = i / W;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const int nx = cx + dx, ny = cy + dy;
                if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                const int j = ny * W + nx;
                float step = dx && dy ? 1.4142f : 1.0f;
                // Going round by up to about 60 straight steps beats crossing one blocked cell.
                if (block[size_t(j)]) step += 60.0f;
                if (dx && dy && (block[size_t(cy * W + nx)] || block[size_t(ny * W + cx)])) step += 60.0f;
                const float c = cost[size_t(i)] + step;
                if (c < cost[size_t(j)]) {
                    cost[size_t(j)] = c;
                    cameFrom[size_t(j)] = i;
                    open.push({c + heuristic(j), j});
                }
            }
    }
    if (!found) return {to};
    std::vector<glm::vec2> path;
    // The start cell is left out, so start and goal in one cell give an empty path, which must get
    // the goal point before back() is used.
    for (int i = goal; i != -1 && i != start; i = cameFrom[size_t(i)]) path.push_back(point(i % W, i / W));
    std::reverse(path.begin(), path.end());
    if (path.empty()) path.push_back(to);
    path.back() = to;
    return path;
}

}  // namespace pw
