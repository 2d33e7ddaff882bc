/*
 * Turns shape descriptions into small two-channel bitmaps and finds room for bitmaps in an atlas.
 * rasterShape measures the signed distance from each pixel's centre to the shape's edge, negative
 * inside, and turns it into cover in red, with a shadow or second layer in green. coveredBands
 * works out which parts of such a bitmap are worth drawing, and nineSliceFor gives a small tile
 * that can stand for larger boxes. Only AtlasPacker keeps state between calls; the other functions
 * work from their arguments alone.
 */
#include "platform/render/ui_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pw {

namespace {

// p is measured from the box's centre and hs is half its size. With hs (20, 10) and r 4, the
// centre gives q (-16, -6), so -6 - 4 = -10: ten pixels inside the nearest edge.
float boxDist(glm::vec2 p, glm::vec2 hs, float r) {
    const glm::vec2 q = glm::abs(p) - hs + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// d.x gathers the smallest squared distance to an edge and d.y the smallest side value, which is
// positive only inside all three edges. Multiplying by s, the winding's sign, lets the corners
// come in either order.
float triDist(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const glm::vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    const glm::vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    // Two equal corners make an edge of length 0; the tiny divisor keeps 0 / 0 from spreading NaN.
    auto safe = [](float d) { return d > 0.0f ? d : 1e-9f; };
    const glm::vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / safe(glm::dot(e0, e0)), 0.0f, 1.0f);
    const glm::vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / safe(glm::dot(e1, e1)), 0.0f, 1.0f);
    const glm::vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / safe(glm::dot(e2, e2)), 0.0f, 1.0f);
    const float s = sign(e0.x * e2.y - e0.y * e2.x);
    const glm::vec2 d = glm::min(glm::min(glm::vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                                          glm::vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                                 glm::vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * sign(d.y);
}

float dot2(glm::vec2 v) { return glm::dot(v, v); }

float heartDist(glm::vec2 p) {  // tip at the origin, lobes up to y 1.1
    // The heart is symmetric, so only its right half is worked out.
    p.x = std::abs(p.x);
    if (p.y + p.x > 1.0f) return std::sqrt(dot2(p - glm::vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
    return std::sqrt(std::min(dot2(p - glm::vec2(0.0f, 1.0f)), dot2(p - 0.5f * std::max(p.x + p.y, 0.0f)))) *
           sign(p.x - p.y);
}

// Pixels from the shape's bottom-left corner, y up.
float shapeDist(const ShapeForm& s, glm::vec2 px, glm::vec2 size) {
    // Position as a share of the shape, 0 to 1 inside it; the padding round it falls outside that
    // range.
    const glm::vec2 local = px / size;
    switch (s.kind) {
        case ShapeKind::Ellipse: {
            const glm::vec2 p = (local - 0.5f) * 2.0f;
            // Scaled unit circle: good enough for the mildly oval discs of the interface.
            return (glm::length(p) - 1.0f) * std::min(size.x, size.y) * 0.5f;
        }
        case ShapeKind::Heart: {
            const glm::vec2 p((local.x - 0.5f) * 1.25f, local.y * 1.18f - 0.03f);
            return heartDist(p) * std::min(size.x, size.y) / 1.2f;
        }
        case ShapeKind::Triangle: return triDist(px, s.tri[0] * size, s.tri[1] * size, s.tri[2] * size);
        case ShapeKind::Box:
        default: {
            const glm::vec2 hs = size * 0.5f;
            // The radius is capped at half the shorter side: a 40 x 20 box asking for 99 gets 10
            // and becomes a pill.
            return boxDist(px - hs, hs, std::min(s.radius, std::min(hs.x, hs.y)));
        }
    }
}

// A pixel's cover from its distance to the edge: the edge smoothed over 0.8 pixels.
float coverOf(float distance) { return 0.5f - distance / 0.8f; }

// The clamp is needed because coverOf runs past 0 and 1 away from the edge; a pixel right on the
// edge, 0.5, becomes 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::string ShapeForm::key() const {
    // The fields' own bytes: formatting numbers as text cost more than drawing the quad.
    struct Packed {
        // Members of four bytes each leave no padding, so equal fields always give equal bytes.
        // The key holds zero bytes and must be handled by its length, not as a C string.
        int kind, width, height;
        float radius, border, shadow, tri[6];
        int under, dropX, dropY;
    } p{int(kind), width, height, radius, border, shadow,
        {tri[0].x, tri[0].y, tri[1].x, tri[1].y, tri[2].x, tri[2].y}, under ? 1 : 0, drop.x, drop.y};
    std::string k(1 + sizeof p, 's');
    std::memcpy(k.data() + 1, &p, sizeof p);
    return k;
}

Coverage rasterShape(const ShapeForm& s) {
    Coverage c;
    // An empty shape gives an empty bitmap, 0 x 0 with no bytes.
    if (s.width <= 0 || s.height <= 0) return c;
    const int pad = s.pad();
    c.width = s.width + 2 * pad;
    c.height = s.height + 2 * pad;
    c.rg.assign(size_t(c.width) * size_t(c.height) * 2, 0);
    const glm::vec2 size(float(s.width), float(s.height));
    for (int row = 0; row < c.height; ++row)
        for (int col = 0; col < c.width; ++col) {
            // The pixel's centre, from the shape's bottom-left corner, y up.
            const glm::vec2 px(float(col) + 0.5f - float(pad), float(c.height - row) - 0.5f - float(pad));
            const float whole = shapeDist(s, px, size);
            float d = whole;
            // Bends the distance so that only a ring just inside the edge counts as inside. With
            // border 4, a distance of -2 stays -2, while 0 and -4 both become 0, the ring's two
            // edges.
            if (s.border > 0.0f) d = std::abs(d + s.border * 0.5f) - s.border * 0.5f;
            float shadow = 0.0f;
            // Green holds one layer only: the soft shadow wins over `under`, and that over `drop`.
            // Looking 3 pixels higher moves the shadow 3 down, and it fades over 6 pixels, so it
            // ends 6 below the shape, within the 8 of padding.
            if (s.shadow > 0.0f)
                shadow = s.shadow * std::clamp(0.5f - shapeDist(s, px + glm::vec2(0, 3), size) / 6.0f, 0.0f, 1.0f);
            else if (s.under)
                shadow = coverOf(whole);
            else if (s.drop != glm::ivec2(0))
                shadow = coverOf(shapeDist(s, px + glm::vec2(float(-s.drop.x), float(s.drop.y)), size));
            uint8_t* out = &c.rg[(size_t(row) * size_t(c.width) + size_t(col)) * 2];
            out[0] = toByte(coverOf(d));
            out[1] = toByte(shadow);
        }
    return c;
}

Coverage withDropShadow(const Coverage& c, int shift) {
    // With no shift, no size or too few bytes the bitmap comes back as it was, green included;
    // otherwise the old green is dropped.
    if (shift <= 0 || c.width <= 0 || c.height <= 0 || c.rg.size() < size_t(c.width) * size_t(c.height) * 2) return c;
    Coverage both;
    both.width = c.width + shift;
    both.height = c.height + shift;
    both.rg.assign(size_t(both.width) * size_t(both.height) * 2, 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const uint8_t v = c.rg[(size_t(y) * size_t(c.width) + size_t(x)) * 2];
            both.rg[(size_t(y) * size_t(both.width) + size_t(x)) * 2] = v;
            // The same cover goes to the green byte of the shifted texel. Growing both sides by
            // shift keeps y + shift and x + shift in range.
            both.rg[(size_t(y + shift) * size_t(both.width) + size_t(x + shift)) * 2 + 1] = v;
        }
    return both;
}

std::vector<TexelRect> coveredBands(const Coverage& c, int bandCost) {
    std::vector<TexelRect> bands;
    if (c.width <= 0 || c.height <= 0 || c.rg.size() < size_t(c.width) * size_t(c.height) * 2) return bands;
    // Each row's covered columns, first .. last; rows with none are left out.
    const int rows = c.height;
    // An empty row keeps last at -1, which is the test for emptiness further down.
    std::vector<int> first(size_t(rows), c.width), last(size_t(rows), -1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < c.width; ++x) {
            const size_t i = (size_t(y) * size_t(c.width) + size_t(x)) * 2;
            if (c.rg[i] == 0 && c.rg[i + 1] == 0) continue;
            first[size_t(y)] = std::min(first[size_t(y)], x);
            last[size_t(y)] = x;
        }
    // The cheapest split of rows 0 .. j - 1 into bands, by their area and their number.
    std::vector<long long> best(size_t(rows) + 1, 0);
    std::vector<int> from(size_t(rows) + 1, -1);  // where the last band starts; -1: row skipped
    for (int j = 1; j <= rows; ++j) {
        // An empty row at the end costs nothing: it takes over the cost of the rows above it.
        if (last[size_t(j - 1)] < 0) {
            best[size_t(j)] = best[size_t(j - 1)];
            from[size_t(j)] = -1;
            continue;
        }
        int lo = c.width, hi = -1;
        long long bestCost = -1;
        int bestStart = 0;
        // Tries each start row for a band ending at row j - 1, widening lo .. hi as it goes up.
        // Row j - 1 is covered, so the width is valid from the first step. The time grows with the
        // square of the row count.
        for (int i = j - 1; i >= 0; --i) {
            if (last[size_t(i)] >= 0) {
                lo = std::min(lo, first[size_t(i)]);
                hi = std::max(hi, last[size_t(i)]);
            }
            // Say three rows cover 10, 2 and 2 columns, the narrow ones within the wide one. At
            // bandCost 5 one band costs 5 + 30 = 35 and two cost 15 + 9 = 24, so it splits; at 20
            // it is 50 against 54, and one band wins.
            const long long cost = best[size_t(i)] + bandCost + (long long)(j - i) * (hi - lo + 1);
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestStart = i;
            }
        }
        best[size_t(j)] = bestCost;
        from[size_t(j)] = bestStart;
    }
    // Follows the chosen starts back from the last row, so the bands come out bottom first and are
    // reversed at the end.
    for (int j = rows; j > 0;) {
        if (from[size_t(j)] == -1) {
            --j;
            continue;
        }
        // A band starts and ends on covered rows: one reaching over an empty row costs more.
        const int i = from[size_t(j)];
        // x0 and x1 start at the opposite ends so that the first covered row sets both; x1 is one
        // past the last column.
        TexelRect b{c.width, i, 0, j};
        for (int y = i; y < j; ++y)
            if (last[size_t(y)] >= 0) {
                b.x0 = std::min(b.x0, first[size_t(y)]);
                b.x1 = std::max(b.x1, last[size_t(y)] + 1);
            }
        bands.push_back(b);
        j = i;
    }
    std::reverse(bands.begin(), bands.end());
    return bands;
}

bool nineSliceFor(const ShapeForm& box, NineSlice& out) {
    if (box.kind != ShapeKind::Box) return false;
    const int pad = box.pad();
    // Wide enough that the middle row and column are past every curve, ring and shadow edge.
    const int k = pad + int(std::ceil(std::max({box.radius, box.border, 0.0f}))) + 4;
    // The whole tile is 2 * k + 1 texels wide, two corners and one middle texel to stretch. Radius
    // 10 with a shadow gives k = 8 + 10 + 4 = 22, a tile of 45 and a shape of 29. A box under 29
    // on either side is refused, with out left alone.
    const int tileShape = 2 * k + 1 - 2 * pad;
    if (box.width < tileShape || box.height < tileShape) return false;
    out.tile = box;
    out.tile.width = out.tile.height = tileShape;
    out.corner = k;
    return true;
}

bool AtlasPacker::place(int w, int h, glm::ivec2& at) {
    if (w <= 0 || h <= 0 || w + 1 > width_ || h + 1 > height_) return false;
    // The extra texel on the right and below keeps neighbouring entries apart.
    const int needW = w + 1, needH = h + 1;
    // The highest place: for each run as the left edge, the lowest top under the entry's width.
    int bestTop = height_, bestX = 0;
    size_t bestFirst = 0;
    for (size_t i = 0; i < skyline_.size(); ++i) {
        const int x = skyline_[i].x;
        // The runs lie left to right without gaps, so once one start is too far right, the later
        // ones are too.
        if (x + needW > width_) break;
        int top = 0;
        for (size_t k = i; k < skyline_.size() && skyline_[k].x < x + needW; ++k) top = std::max(top, skyline_[k].top);
        // The strict comparison keeps the leftmost of equally high places.
        if (top + needH <= height_ && top < bestTop) {
            bestTop = top;
            bestX = x;
            bestFirst = i;
        }
    }
    // bestTop is still height_ when nothing fitted, so this fails before the skyline or at is
    // changed.
    if (bestTop + needH > height_) return false;
    // The runs under the entry give way to one run at its bottom; a run cut by its right edge
    // keeps what sticks out.
    const int right = bestX + needW;
    size_t last = bestFirst;
    while (last < skyline_.size() && skyline_[last].x < right) ++last;
    Run tail{right, 0, 0};
    // Refers into skyline_, so the tail has to be worked out before the erase.
    const Run& cut = skyline_[last - 1];
    const bool keepsTail = cut.x + cut.width > right;
    if (keepsTail) tail = {right, cut.x + cut.width - right, cut.top};
    // In an empty atlas a 10 x 20 entry leaves a run of 11 columns at top 21 and a tail at top 0
    // from column 11, where the next such entry goes. Space left under an entry above lower runs
    // is not used again until clear.
    skyline_.erase(skyline_.begin() + std::ptrdiff_t(bestFirst), skyline_.begin() + std::ptrdiff_t(last));
    auto pos = skyline_.insert(skyline_.begin() + std::ptrdiff_t(bestFirst), Run{bestX, needW, bestTop + needH});
    if (keepsTail) skyline_.insert(pos + 1, tail);
    at = {bestX, bestTop};
    return true;
}

// Resets the bookkeeping only, to one free run across the full width; places handed out before may
// be given out again.
void AtlasPacker::clear() { skyline_.assign(1, Run{0, width_, 0}); }

}  // namespace pw
