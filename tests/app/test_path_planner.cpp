// The built-in player's paths: the grid, what blocks it, straight-line tests and A*.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/path_planner.h"

namespace pw {
namespace {

// Cells one apart over 0..10 both ways: cell (x, y) stands for the point (x, y).
PathGrid tenByTen() { return PathGrid({0.0f, 0.0f}, {10.0f, 10.0f}, 1.0f, 400); }

// A wall of blocked cells at x = 5 from y = 0 up to y = top.
void wall(PathGrid& g, int top) {
    for (int y = 0; y <= top; ++y) g.blockRound({5.0f, float(y)}, 0.0f, 0.1f);
}

TEST(PathGrid, CoversItsAreaUpToTheLargestSide) {
    const struct {
        glm::vec2 lo, hi;
        float cell;
        int maxSide, w, h;
    } cases[] = {
        {{0, 0}, {10, 10}, 1.0f, 400, 11, 11},
        {{-3, 1}, {2, 2}, 0.5f, 400, 11, 3},
        {{0, 0}, {1000, 1}, 1.0f, 400, 400, 2},  // held at the largest side
    };
    for (const auto& c : cases) {
        const PathGrid g(c.lo, c.hi, c.cell, c.maxSide);
        EXPECT_EQ(g.width(), c.w);
        EXPECT_EQ(g.height(), c.h);
        EXPECT_FALSE(g.blocked(0, 0));
    }
    const PathGrid g({-3, 1}, {2, 2}, 0.5f, 400);
    EXPECT_EQ(g.point(0, 0), glm::vec2(-3, 1));
    EXPECT_EQ(g.point(4, 2), glm::vec2(-1, 2));

    // No cells: the plan is the goal alone and nothing is in the way.
    const PathGrid none;
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.plan({0, 0}, {3, 4}, {}), std::vector<glm::vec2>{glm::vec2(3, 4)});
    EXPECT_TRUE(none.clearLine({0, 0}, {3, 4}, {}));
}

TEST(PathGrid, RoundsAndTurnedBoxesBlockTheCellsWithinTheirClearance) {
    PathGrid g = tenByTen();
    g.blockRound({2.0f, 2.0f}, 1.0f, 0.5f);  // reaches 1.5 from (2, 2)
    // A box 5 long and 0.4 wide along its own x, turned a quarter about the vertical: it
    // lies along z (the grid's y) at x = 8.
    g.blockBox({8.0f, 0.5f, 2.0f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 2.5f, 0.2f, 0.0f);
    const struct {
        int x, y;
        bool blocked;
    } cells[] = {
        {2, 2, true},   {1, 2, true},   {3, 3, true},  // 1.41 away
        {4, 2, false},  {0, 0, false},                 // 2 and 2.8 away
        {8, 0, true},   {8, 4, true},   {8, 5, false}, // along the turned box
        {6, 2, false},  {10, 2, false},                // where it would lie unturned
        {-1, 2, false}, {11, 11, false},               // off the grid
    };
    for (const auto& c : cells) EXPECT_EQ(g.blocked(c.x, c.y), c.blocked) << c.x << "," << c.y;
}

TEST(PathGrid, PointsAndLinesMeetTheNearestCellAndTheDiscs) {
    PathGrid g = tenByTen();
    wall(g, 8);
    const std::vector<Disc> discs = {{{2.0f, 8.0f}, 1.0f}};
    const struct {
        glm::vec2 p;
        bool blocked;
    } points[] = {
        {{5.4f, 3.4f}, true},    // the nearest cell is on the wall
        {{5.6f, 3.0f}, false},   // nearer the cell beside it
        {{2.5f, 8.5f}, true},    // inside the disc
        {{2.0f, 9.1f}, false},   // just outside it
        {{-4.0f, 20.0f}, false}, // off the grid
    };
    for (const auto& c : points) EXPECT_EQ(g.blockedAt(c.p, discs), c.blocked) << c.p.x << "," << c.p.y;

    const struct {
        glm::vec2 a, b;
        bool clear;
    } lines[] = {
        {{2, 2}, {8, 2}, false},   // through the wall
        {{2, 9.6f}, {8, 9.6f}, true},  // over its top
        {{0, 8}, {4, 8}, false},   // through the disc
        {{2, 8.95f}, {2, 9.9f}, true},  // from inside the disc: only the points past the start count
    };
    for (const auto& c : lines) EXPECT_EQ(g.clearLine(c.a, c.b, discs), c.clear) << c.a.x << "," << c.a.y;
}

TEST(PathGrid, PlansGoRoundWallsAndDiscsAndEndOnTheGoal) {
    const struct {
        const char* what;
        int wallTop;  // -1: no wall
        std::vector<Disc> discs;
        glm::vec2 from, to;
        float minTop;  // the path must reach this high (y)
    } cases[] = {
        {"open ground", -1, {}, {1.0f, 2.0f}, {8.7f, 2.3f}, 0.0f},
        {"round the wall's end", 8, {}, {2.0f, 2.0f}, {8.0f, 2.0f}, 9.0f},
        {"round a pickup", -1, {{{5.0f, 2.0f}, 1.6f}}, {1.0f, 2.0f}, {9.0f, 2.0f}, 0.0f},  // over or under
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathGrid g = tenByTen();
        if (c.wallTop >= 0) wall(g, c.wallTop);
        const auto path = g.plan(c.from, c.to, c.discs);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back(), c.to);  // the goal itself, not its cell
        glm::vec2 at = c.from;
        float top = -1e9f;
        for (const glm::vec2& p : path) {
            EXPECT_LE(glm::distance(at, p), 1.5f) << "a step of one cell, straight or diagonal";
            EXPECT_FALSE(g.blockedAt(p, c.discs)) << p.x << "," << p.y;
            top = std::max(top, p.y);
            at = p;
        }
        EXPECT_GE(top, c.minTop);
    }
}

TEST(PathGrid, DiagonalStepsDoNotCutABlockedCorner) {
    PathGrid g = tenByTen();
    g.blockRound({5.0f, 5.0f}, 0.0f, 0.1f);
    // From (4, 6) to (6, 4) the straight way crosses the blocked cell; round it, no
    // diagonal step may pass its corner.
    const auto path = g.plan({4.0f, 6.0f}, {6.0f, 4.0f}, {});
    glm::vec2 at(4.0f, 6.0f);
    for (const glm::vec2& p : path) {
        const glm::ivec2 a(glm::round(at)), b(glm::round(p));
        if (a.x != b.x && a.y != b.y) {
            EXPECT_FALSE(g.blocked(b.x, a.y)) << "cut past " << b.x << "," << a.y;
            EXPECT_FALSE(g.blocked(a.x, b.y)) << "cut past " << a.x << "," << b.y;
        }
        at = p;
    }
    EXPECT_EQ(path.back(), glm::vec2(6.0f, 4.0f));
}

TEST(PathGrid, AWalkerAmongBlockedCellsStillFindsTheWayOut) {
    PathGrid g = tenByTen();
    g.blockRound({2.0f, 2.0f}, 2.0f, 0.0f);  // she stands in the middle of it
    const auto path = g.plan({2.0f, 2.0f}, {9.0f, 9.0f}, {});
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.back(), glm::vec2(9.0f, 9.0f));
    // Out by the shortest way: the blocked cells she crosses are only those round her.
    int blocked = 0;
    for (const glm::vec2& p : path) blocked += g.blockedAt(p, {}) ? 1 : 0;
    EXPECT_LE(blocked, 2);
}

}  // namespace
}  // namespace pw
