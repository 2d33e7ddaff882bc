// The interface's shapes drawn into coverage: where cover and shadow fall, the bands that
// hold them, nine-slice tiles and the atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>
#include <glm/glm.hpp>

#include "platform/render/ui_shapes.h"

namespace pw {
namespace {

// Each raster holds two bytes a texel: channel 0 is the cover, channel 1 the shadow. The shape
// sits pad texels in from each edge, so points on the box are read at pad plus their place in the
// 40 x 20 shape.
TEST(UiShapes, CoverAndShadowWhereTheShapeIs) {
    auto at = [](const Coverage& c, int x, int y, int ch) { return int(c.rg[(size_t(y) * size_t(c.width) + size_t(x)) * 2 + size_t(ch)]); };
    ShapeForm box;
    box.width = 40;
    box.height = 20;
    box.shadow = 0.4f;
    const Coverage b = rasterShape(box);
    const int pad = box.pad();
    ASSERT_EQ(b.width, 40 + 2 * pad);
    ASSERT_EQ(b.height, 20 + 2 * pad);
    EXPECT_EQ(at(b, pad + 20, pad + 10, 0), 255);
    EXPECT_EQ(at(b, 0, 0, 0), 0);
    // The shadow falls below the shape (rows run top down), not above it.
    EXPECT_GT(at(b, pad + 20, pad + 20 + 2, 1), 40);
    // Row 1 is near the raster's top edge, above the box, so a shadow drawn upwards or with rows
    // flipped would show here.
    EXPECT_EQ(at(b, pad + 20, 1, 1), 0);
    ShapeForm ring = box;
    ring.shadow = 0;
    ring.border = 4;
    // With the shadow off, the ring is read without a pad offset: (20, 10) is its centre and
    // column 1 lies inside the 4 texel border.
    const Coverage r = rasterShape(ring);
    EXPECT_EQ(at(r, 20, 10, 0), 0) << "a ring is empty inside";
    EXPECT_EQ(at(r, 1, 10, 0), 255);
    ShapeForm disc;
    disc.kind = ShapeKind::Ellipse;
    disc.width = disc.height = 30;
    const Coverage d = rasterShape(disc);
    EXPECT_EQ(at(d, 15, 15, 0), 255);
    EXPECT_EQ(at(d, 1, 1, 0), 0) << "corners are outside the disc";
    // A form left at its defaults gives an empty rg, so it must not be indexed.
    EXPECT_TRUE(rasterShape(ShapeForm{}).rg.empty());
}

// Counts how many bands hold each texel: a covered one must have exactly one hit, a bare one at
// most one.
TEST(UiShapes, CoveredBandsHoldEveryCoveredTexelOnceAndLeaveOutEmptyCorners) {
    ShapeForm disc;
    disc.kind = ShapeKind::Ellipse;
    disc.width = disc.height = 200;
    disc.shadow = 0.3f;  // green round it counts as cover too
    ShapeForm ring = disc;
    ring.shadow = 0;
    ring.border = 6;
    Coverage gaps;  // two blots with empty rows above, between and below
    gaps.width = 50;
    gaps.height = 40;
    gaps.rg.assign(size_t(gaps.width * gaps.height) * 2, 0);
    // Rows 5 and 6 are marked in red and row 30 in green alone, so looking only at red would lose
    // the second blot.
    for (int y : {5, 6, 30})
        for (int x = 10; x < 40; ++x) gaps.rg[(size_t(y * gaps.width + x)) * 2 + (y == 30 ? 1 : 0)] = 9;
    for (const Coverage& c : {rasterShape(disc), rasterShape(ring), gaps}) {
        const std::vector<TexelRect> bands = coveredBands(c, 256);
        ASSERT_FALSE(bands.empty());
        std::vector<int> hits(size_t(c.width * c.height), 0);
        long long area = 0;
        for (const TexelRect& b : bands) {
            ASSERT_TRUE(b.x0 >= 0 && b.x0 < b.x1 && b.x1 <= c.width && b.y0 >= 0 && b.y0 < b.y1 && b.y1 <= c.height);
            area += (long long)(b.x1 - b.x0) * (b.y1 - b.y0);
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) ++hits[size_t(y * c.width + x)];
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const size_t i = size_t(y * c.width + x);
                ASSERT_LE(hits[i], 1) << "bands overlap at " << x << "," << y;
                if (c.rg[i * 2] || c.rg[i * 2 + 1]) {
                    ASSERT_EQ(hits[i], 1) << "covered texel left out at " << x << "," << y;
                }
            }
        // The gaps raster is told apart by its width of 50. A disc fills about 78.5% of its
        // square, so a limit of 88% leaves room for stepped band edges but fails one rectangle
        // round the whole shape.
        if (c.width != gaps.width) {
            EXPECT_LT(area, (long long)c.width * c.height * 88 / 100) << "the corners stay in";
        }
    }
    // Empty rows between blots are skipped, not drawn.
    const std::vector<TexelRect> split = coveredBands(gaps, 256);
    // Rows 5 and 6 join in one band and row 30 gets its own. The far edges are exclusive: y1 is 7
    // for a last row of 6, and x1 is 40 for a last column of 39.
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].y0, 5);
    EXPECT_EQ(split[0].y1, 7);
    EXPECT_EQ(split[1].y0, 30);
    EXPECT_EQ(split[1].x0, 10);
    EXPECT_EQ(split[1].x1, 40);
    EXPECT_TRUE(coveredBands(Coverage{}, 256).empty());
    Coverage blank = gaps;
    // Zeroing the texels keeps the 50 x 40 size, so this is a different case from the Coverage
    // without texels above.
    std::fill(blank.rg.begin(), blank.rg.end(), 0);
    EXPECT_TRUE(coveredBands(blank, 256).empty()) << "nothing to draw";
}

// A shift of 2 grows the 3 x 2 raster to 5 x 4, and the red at (x, y) turns up as green at (x + 2,
// y + 2): the 90 at (1, 1) lands at (3, 3).
TEST(UiShapes, DropShadowIsTheCoverMovedRightAndDownInGreen) {
    Coverage text;
    text.width = 3;
    text.height = 2;
    text.rg = {200, 0, 0, 0, 7, 0,  // top row: two covered texels
               0, 0, 90, 0, 0, 0};
    const Coverage s = withDropShadow(text, 2);
    ASSERT_EQ(s.width, 5);
    ASSERT_EQ(s.height, 4);
    auto at = [&](int x, int y, int ch) { return int(s.rg[(size_t(y) * 5 + size_t(x)) * 2 + size_t(ch)]); };
    EXPECT_EQ(at(0, 0, 0), 200);
    EXPECT_EQ(at(2, 0, 0), 7);
    EXPECT_EQ(at(1, 1, 0), 90);
    EXPECT_EQ(at(2, 2, 1), 200);
    EXPECT_EQ(at(4, 2, 1), 7);
    EXPECT_EQ(at(3, 3, 1), 90);
    // 200 + 7 + 90 = 297. The sums catch stray values in texels that the point checks skip.
    int red = 0, green = 0;
    for (size_t i = 0; i < s.rg.size(); i += 2) {
        red += s.rg[i];
        green += s.rg[i + 1];
    }
    EXPECT_EQ(red, 297) << "the cover stays where it was";
    EXPECT_EQ(green, 297) << "nothing else lands in green";
    EXPECT_EQ(withDropShadow(text, 0).width, 3) << "no shift, no shadow";
}

TEST(UiShapes, GreenCarriesTheLayerUnderTheShape) {
    auto at = [](const Coverage& c, int x, int y, int ch) { return int(c.rg[(size_t(y) * size_t(c.width) + size_t(x)) * 2 + size_t(ch)]); };
    // A ring with its fill: red the ring, green the whole disc under it.
    ShapeForm ring;
    ring.kind = ShapeKind::Ellipse;
    ring.width = ring.height = 40;
    ring.border = 4;
    ring.under = true;
    const Coverage r = rasterShape(ring);
    // The fill stays within the ring's own outline, so the raster is as wide as the shape and is
    // read without a pad offset.
    ASSERT_EQ(r.width, 40) << "no room needed round it";
    EXPECT_EQ(at(r, 20, 20, 0), 0);
    EXPECT_EQ(at(r, 20, 20, 1), 255);
    EXPECT_EQ(at(r, 1, 20, 0), 255);
    EXPECT_EQ(at(r, 0, 0, 1), 0) << "corners are outside the fill too";

    // A copy moved right and down: green is red shifted by the drop, in room made for it.
    ShapeForm knob;
    knob.kind = ShapeKind::Ellipse;
    knob.width = knob.height = 30;
    knob.drop = {2, 4};
    const Coverage k = rasterShape(knob);
    const int pad = knob.pad();
    // The pad matches the larger part of the drop, 4, and is added on both sides: 30 + 2 * 4 = 38.
    ASSERT_EQ(pad, 4);
    ASSERT_EQ(k.width, 30 + 2 * pad);
    // The bounds stop 2 columns and 4 rows short so that the shifted read stays inside the raster.
    for (int y = 0; y + 4 < k.height; ++y)
        for (int x = 0; x + 2 < k.width; ++x)
            ASSERT_EQ(at(k, x, y, 0), at(k, x + 2, y + 4, 1)) << x << "," << y;
    // Swapping the drop's parts leaves the size and the larger part alone, so the key has to carry
    // both parts in order.
    ShapeForm other = knob;
    other.drop = {4, 2};
    EXPECT_NE(knob.key(), other.key()) << "the drop tells atlas entries apart";
}

TEST(UiShapes, NineSliceTileMatchesTheWholeBoxPixelForPixel) {
    ShapeForm box;
    box.width = 300;
    box.height = 120;
    box.radius = 14;
    box.shadow = 0.35f;
    NineSlice nine;
    ASSERT_TRUE(nineSliceFor(box, nine));
    const Coverage whole = rasterShape(box), tile = rasterShape(nine.tile);
    const int k = nine.corner;
    // Two corners of k texels and one middle texel at index k, which is the one that stretches.
    ASSERT_EQ(tile.width, 2 * k + 1);
    auto px = [](const Coverage& c, int x, int y) {
        const size_t i = (size_t(y) * size_t(c.width) + size_t(x)) * 2;
        return std::pair<int, int>(c.rg[i], c.rg[i + 1]);
    };
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            ASSERT_EQ(px(whole, x, y), px(tile, x, y)) << "top-left corner " << x << "," << y;
            // Measured back from the far edges, since the whole box and its tile differ in size.
            ASSERT_EQ(px(whole, whole.width - 1 - x, whole.height - 1 - y), px(tile, tile.width - 1 - x, tile.height - 1 - y))
                << "bottom-right corner";
        }
    // The middle column and row are the same all along the stretched part.
    for (int x = k; x < whole.width - k; x += 17) ASSERT_EQ(px(whole, x, 2), px(tile, k, 2));
    // Tile row k stands for every row between the corners; column 3 is sampled each 7 rows.
    for (int y = k; y < whole.height - k; y += 7) ASSERT_EQ(px(whole, 3, y), px(tile, 3, k));
    ShapeForm small = box;
    small.width = 20;
    EXPECT_FALSE(nineSliceFor(small, nine)) << "too small for its tile: drawn whole";
    ShapeForm disc = box;
    disc.kind = ShapeKind::Ellipse;
    EXPECT_FALSE(nineSliceFor(disc, nine));
}

TEST(UiShapes, AtlasPlacesDoNotOverlapAndStartAgainWhenFull) {
    AtlasPacker atlas(64);
    std::vector<std::pair<glm::ivec2, glm::ivec2>> placed;
    glm::ivec2 at;
    // One round covers 1590 texels, so three need 4770 while the atlas has 4096: some places must
    // be refused, and those are skipped.
    const glm::ivec2 sizes[] = {{20, 10}, {30, 12}, {10, 10}, {40, 8}, {12, 30}, {25, 9}, {5, 5}};
    for (int round = 0; round < 3; ++round)
        for (glm::ivec2 s : sizes) {
            if (!atlas.place(s.x, s.y, at)) continue;
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + s.x <= 64 && at.y + s.y <= 64);
            // Strict comparisons on both axes let entries touch along an edge without counting as
            // overlap.
            for (const auto& [p, q] : placed)
                ASSERT_FALSE(at.x < p.x + q.x && p.x < at.x + s.x && at.y < p.y + q.y && p.y < at.y + s.y)
                    << "overlap at " << at.x << "," << at.y;
            placed.push_back({at, s});
        }
    EXPECT_FALSE(atlas.place(60, 60, at)) << "full";
    // The gap counts towards the size: 64 + 1 does not fit in 64.
    EXPECT_FALSE(atlas.place(64, 4, at)) << "wider than the atlas with its gap";
    atlas.clear();
    EXPECT_TRUE(atlas.place(60, 60, at));
    EXPECT_EQ(at, glm::ivec2(0, 0));
    // Entries of different heights share rows: two half-height ones beside a tall one, and a
    // narrow one in the gap left over them.
    AtlasPacker wide(64, 32);
    // With a gap of 1 these take 32 x 32, 32 x 16, 21 x 16 and 11 x 16 texels, which is 2048, the
    // whole 64 x 32 atlas. The last starts at x = 32 + 21 = 53, and even a 1 x 1 entry is then
    // refused.
    const struct {
        glm::ivec2 size, at;
    } fits[] = {{{31, 31}, {0, 0}}, {{31, 15}, {32, 0}}, {{20, 15}, {32, 16}}, {{10, 15}, {53, 16}}};
    for (const auto& f : fits) {
        ASSERT_TRUE(wide.place(f.size.x, f.size.y, at)) << f.size.x << "x" << f.size.y;
        EXPECT_EQ(at, f.at) << f.size.x << "x" << f.size.y;
    }
    EXPECT_FALSE(wide.place(1, 1, at)) << "full";
}

}  // namespace
}  // namespace pw
