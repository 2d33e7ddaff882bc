/*
 * Moves characters and bodies over a height-map ground and tells behaviours when trigger contacts
 * begin and end. Parts register themselves when attached and leave when detached. Each step puts
 * the shapes into world space, moves the bodies, places again what they carry, and finds touching
 * pairs by a sweep along x; comparing these with the sorted pairs of the step before gives the
 * calls to make. Character movers run from their own calls instead, and share the step's list of
 * solid shapes, which is rebuilt early when a part has come or gone. Solids push movers sideways,
 * while bodies are stopped by the ground alone.
 */
#include "physics.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "runtime.h"

namespace pw {

namespace {

// A shape in world space: a box, or a segment with a radius (a sphere is a segment of
// length 0), with its world bounds.
struct Geo {
    Shape* shape = nullptr;
    const SceneObject* owner = nullptr;  // nearest object with a mover or body, if any
    ShapeKind kind = ShapeKind::Box;
    bool trigger = false;
    bool active = false;
    glm::vec3 c{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 half{0.0f};
    glm::vec3 p0{0.0f}, p1{0.0f};
    float r = 0.0f;
    glm::vec3 lo{0.0f}, hi{0.0f};
};

// The caller fills in active and owner, which are not part of the geometry. A negative size,
// radius, height or scale counts by its magnitude.
Geo makeGeo(Shape& s) {
    const SceneObject& o = s.object();
    Geo g;
    g.shape = &s;
    g.kind = s.kind;
    g.trigger = s.isTrigger;
    glm::quat rot;
    glm::vec3 sc;
    if (!o.parent()) {  // most shapes: no matrix needed
        rot = o.localRotation;
        sc = o.localScale;
        g.c = o.localPosition + rot * (sc * s.center);
    } else {
        rot = o.rotation();
        sc = o.lossyScale();
        g.c = glm::vec3(o.worldMatrix() * glm::vec4(s.center, 1.0f));
    }
    g.axes = glm::mat3_cast(glm::normalize(rot));
    // Done after the centre is placed, because a mirrored scale must still flip the offset. The
    // extents need it positive, or lo would end up above hi.
    sc = glm::abs(sc);
    switch (s.kind) {
    case ShapeKind::Box: {
        g.half = glm::abs(s.size) * sc * 0.5f;
        glm::vec3 e(0.0f);
        // Adds up how far each box axis reaches along the world axes. A cube with half size 1
        // turned 45 degrees about y gets 0.707 + 0.707 = 1.414 along x and z, and 1 along y.
        for (int j = 0; j < 3; ++j) e += glm::abs(g.axes[j]) * g.half[j];
        g.lo = g.c - e;
        g.hi = g.c + e;
        // A box leaves r at 0, so code that adds up radii can treat it like the round kinds.
        g.p0 = g.p1 = g.c;
        return g;
    }
    case ShapeKind::Sphere:
        // A sphere stays a sphere under uneven scale: the largest of the three factors is used, so
        // it is never too small.
        g.r = std::abs(s.radius) * std::max({sc.x, sc.y, sc.z});
        g.p0 = g.p1 = g.c;
        break;
    case ShapeKind::Capsule: {
        g.r = std::abs(s.radius) * std::max(sc.x, sc.z);
        // The height includes both caps. Height 2 and radius 0.5 give 0.5, so the core runs from
        // -0.5 to 0.5 and the caps reach -1 and 1. A height below the diameter gives 0, which is a
        // sphere.
        const float halfSeg = std::max(0.0f, std::abs(s.height) * sc.y * 0.5f - g.r);
        g.p0 = g.c - g.axes[1] * halfSeg;
        g.p1 = g.c + g.axes[1] * halfSeg;
        break;
    }
    }
    g.lo = glm::min(g.p0, g.p1) - glm::vec3(g.r);
    g.hi = glm::max(g.p0, g.p1) + glm::vec3(g.r);
    return g;
}

bool boundsOverlap(const glm::vec3& alo, const glm::vec3& ahi, const glm::vec3& blo, const glm::vec3& bhi) {
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}

// Closest points of two segments (the usual clamped solution of the 2x2 system).
void closestSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2,
                           glm::vec3& c1, glm::vec3& c2) {
    // The answers are c1 = p1 + d1 * s and c2 = p2 + d2 * t with s and t within 0..1. Segments of
    // almost no length are handled apart, since a or e would otherwise be a zero divisor.
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float kTiny = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kTiny) {
        t = glm::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = glm::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float den = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and t is worked out
            // from it.
            s = den > kTiny ? glm::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t falls off an end of the second segment it is fixed there, and s has to be
            // found again for that end point; the earlier s belonged to a point outside the
            // segment.
            if (t < 0.0f) {
                t = 0.0f;
                s = glm::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = glm::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Clamps the point's offset along each box axis. A point inside comes back as itself, so its
// distance is 0; pushOutOf relies on this to notice that a core has entered the box.
glm::vec3 closestOnBox(const Geo& box, const glm::vec3& p) {
    const glm::vec3 d = p - box.c;
    glm::vec3 q = box.c;
    for (int i = 0; i < 3; ++i) q += box.axes[i] * glm::clamp(glm::dot(d, box.axes[i]), -box.half[i], box.half[i]);
    return q;
}

// Closest points of a segment and a box. The distance to a convex volume is convex along
// the segment, so a golden-section search finds its minimum.
void closestSegmentBox(const glm::vec3& a, const glm::vec3& b, const Geo& box, glm::vec3& onSeg, glm::vec3& onBox) {
    auto dist2 = [&](float t) {
        const glm::vec3 p = a + (b - a) * t;
        const glm::vec3 q = closestOnBox(box, p);
        return glm::dot(p - q, p - q);
    };
    float t = 0.0f;
    if (glm::dot(b - a, b - a) > 1e-12f) {
        // With this ratio one of the two inner samples can be used again after each cut, so a
        // round costs one new distance. After 32 rounds the interval is about 0.618^32 = 2e-7 of
        // the segment.
        constexpr float kInvPhi = 0.6180339887f;
        float lo = 0.0f, hi = 1.0f;
        float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
        float f1 = dist2(x1), f2 = dist2(x2);
        for (int i = 0; i < 32; ++i) {
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - kInvPhi * (hi - lo);
                f1 = dist2(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + kInvPhi * (hi - lo);
                f2 = dist2(x2);
            }
        }
        t = 0.5f * (lo + hi);
        // The ends are candidates too: the search may stop just short of them.
        if (dist2(0.0f) <= dist2(t)) t = 0.0f;
        if (dist2(1.0f) < dist2(t)) t = 1.0f;
    }
    onSeg = a + (b - a) * t;
    onBox = closestOnBox(box, onSeg);
}

// Separating axes of two oriented boxes: touching counts as overlapping.
bool boxesOverlap(const Geo& a, const Geo& b) {
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Holds b's axes as seen from a, so the tests below need no more world vectors. An
            // axis separates the boxes when the centres lie further apart along it than the two
            // projected half sizes together.
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;  // parallel edges make the cross axes vanish
        }
    const glm::vec3 d = b.c - a.c;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const glm::vec3& ea = a.half;
    const glm::vec3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j];
        if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
    }
    // The nine axes made by crossing an edge of a with an edge of b catch boxes that miss each
    // other edge to edge, which the six face axes cannot show. The crossed axes are not of unit
    // length, but both sides of the test scale alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            const float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool geosOverlap(const Geo& a, const Geo& b) {
    // A cheap rejection before the exact tests. The round kinds are then compared by the squared
    // distance of their cores, which saves a square root; touching counts as overlapping.
    if (!boundsOverlap(a.lo, a.hi, b.lo, b.hi)) return false;
    const bool aBox = a.kind == ShapeKind::Box, bBox = b.kind == ShapeKind::Box;
    glm::vec3 pa, pb;
    if (aBox && bBox) return boxesOverlap(a, b);
    if (aBox || bBox) {
        const Geo& box = aBox ? a : b;
        const Geo& round = aBox ? b : a;
        closestSegmentBox(round.p0, round.p1, box, pa, pb);
        return glm::dot(pa - pb, pa - pb) <= round.r * round.r;
    }
    closestSegmentSegment(a.p0, a.p1, b.p0, b.p1, pa, pb);
    const float rr = a.r + b.r;
    return glm::dot(pa - pb, pa - pb) <= rr * rr;
}

bool objectUsable(const SceneObject& o) { return o.alive() && o.activeInHierarchy(); }

bool partLive(const Part& p) { return p.alive() && p.enabled && objectUsable(p.object()); }

// Without a height function the ground is the flat plane y = 0.
float groundAt(const PhysicsWorld& w, float x, float z) { return w.groundHeight ? w.groundHeight(x, z) : 0.0f; }

}  // namespace

struct PhysicsWorld::Impl {
    std::vector<Shape*> shapes;  // registration order
    std::vector<CharacterMover*> movers;
    std::vector<RigidBody*> bodies;
    uint64_t nextId = 1;

    struct Contact {
        Shape* a;  // a->physicsId_ < b->physicsId_
        Shape* b;
        // Ids are handed out upwards and not used again, so a new shape at the address of an old
        // one is not mistaken for it, and the order of pairs does not depend on addresses.
        uint64_t ida, idb;
        bool operator<(const Contact& o) const { return ida != o.ida ? ida < o.ida : idb < o.idb; }
        bool operator==(const Contact& o) const { return ida == o.ida && idb == o.idb; }
    };
    std::vector<Contact> contacts;  // sorted

    // Objects carrying an enabled mover or body, sorted for lookup.
    std::vector<const SceneObject*> carriers;
    // The part of carriers that has a mover. The step uses it to leave such objects to their
    // mover.
    std::vector<const SceneObject*> moverObjects;

    // Solid shapes without a mover or body, for the movers.
    std::vector<int> solids;  // indices into geos
    // Set whenever a part is added or removed. The geos hold plain pointers to shapes, so they
    // must be built again before the movers use them after a removal.
    bool solidsDirty = true;

    std::vector<Geo> geos;  // scratch for a step
    std::vector<int> order;

    void gatherCarriers() {
        carriers.clear();
        moverObjects.clear();
        for (auto* m : movers)
            if (m->alive() && m->enabled) {
                carriers.push_back(&m->object());
                moverObjects.push_back(&m->object());
            }
        for (auto* b : bodies)
            if (b->alive() && b->enabled) carriers.push_back(&b->object());
        std::sort(carriers.begin(), carriers.end());
        std::sort(moverObjects.begin(), moverObjects.end());
    }

    // Climbs from the object through its parents to the nearest carrier, so a shape on a child
    // belongs to the body or mover above it. Needs the sorted list from gatherCarriers.
    const SceneObject* ownerOf(const SceneObject* o) const {
        if (carriers.empty()) return nullptr;
        for (; o; o = o->parent())
            if (std::binary_search(carriers.begin(), carriers.end(), o)) return o;
        return nullptr;
    }

    // Every live shape, switched on or not: the solids keep the switched-off ones too.
    // What a shape's geometry was made from: the shape's own values and the local
    // transforms up its parent chain. Most shapes never move, and comparing these is far
    // cheaper than making the world transform again at every step.
    struct GeoKey {
        static constexpr int kDepth = 4;
        const Shape* shape = nullptr;
        const SceneObject* objects[kDepth] = {};
        glm::vec3 positions[kDepth];
        glm::quat rotations[kDepth];
        glm::vec3 scales[kDepth];
        int depth = 0;
        glm::vec3 center{0.0f}, size{0.0f};
        float radius = 0.0f, height = 0.0f;
        ShapeKind kind = ShapeKind::Box;
        bool trigger = false;
        bool valid = false;

        // False when the chain is too deep to keep.
        bool take(const Shape& s) {
            shape = &s;
            depth = 0;
            for (const SceneObject* o = &s.object(); o; o = o->parent()) {
                // Room for the object and three ancestors. A deeper shape keeps an invalid key and
                // has its geometry made afresh each time.
                if (depth == kDepth) return valid = false;
                objects[depth] = o;
                positions[depth] = o->localPosition;
                rotations[depth] = o->localRotation;
                scales[depth] = o->localScale;
                ++depth;
            }
            center = s.center;
            size = s.size;
            radius = s.radius;
            height = s.height;
            kind = s.kind;
            trigger = s.isTrigger;
            return valid = true;
        }
        // Values are compared exactly, so the smallest change makes the geometry again. The
        // parents are compared by address as well as by transform, and the final depth check
        // catches a chain that has become shorter: a key of depth 2 fails against a chain of 1.
        bool same(const Shape& s) const {
            if (!valid || shape != &s || center != s.center || size != s.size || radius != s.radius ||
                height != s.height || kind != s.kind || trigger != s.isTrigger)
                return false;
            int d = 0;
            for (const SceneObject* o = &s.object(); o; o = o->parent(), ++d) {
                if (d == depth || objects[d] != o || positions[d] != o->localPosition ||
                    rotations[d] != o->localRotation || scales[d] != o->localScale)
                    return false;
            }
            return d == depth;
        }
    };
    std::vector<std::pair<GeoKey, Geo>> geoCache;  // by position in shapes

    void buildGeos() {
        geos.clear();
        // Removing a shape moves the later ones down a place. Their entries then name another
        // shape, fail the key check and are refilled.
        geoCache.resize(shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            Shape* s = shapes[i];
            if (!s->alive() || !s->object().alive()) continue;
            auto& [key, cached] = geoCache[i];
            Geo g;
            if (key.same(*s)) {
                g = cached;
            } else {
                g = makeGeo(*s);
                if (key.take(*s)) cached = g;
            }
            // Set on every pass, even for a cached shape: switching a part on or off, or giving an
            // object a mover, changes these without changing the key.
            g.active = PhysicsWorld::isActive(*s);
            g.owner = ownerOf(&s->object());
            geos.push_back(g);
        }
    }

    void keepSolids() {
        // Carried shapes are left out so that a mover is not pushed away by its own shapes. The
        // indices hold only for the current geos, so this must follow each buildGeos.
        solids.clear();
        for (size_t i = 0; i < geos.size(); ++i)
            if (!geos[i].trigger && !geos[i].owner) solids.push_back(int(i));
        solidsDirty = false;
    }

    // Solid shapes are static: their places are taken at each step (and when shapes come
    // or go); whether they are switched on is checked at each use.
    void freshSolids() {
        if (!solidsDirty) return;
        // The order matters: buildGeos looks up owners among the carriers, and keepSolids reads
        // those owners.
        gatherCarriers();
        buildGeos();
        keepSolids();
    }

    // A removed shape must not stay in the list as a dangling pointer. Its contacts vanish here,
    // so no end is reported for them at the next step.
    void dropContactsOf(const Shape* s) {
        std::erase_if(contacts, [s](const Contact& c) { return c.a == s || c.b == s; });
    }
};

// ---------------------------------------------------------------- parts

void Shape::attached() { runtime().physics().add(this); }
void Shape::detached() { runtime().physics().remove(this); }
void CharacterMover::attached() { runtime().physics().add(this); }
void CharacterMover::detached() { runtime().physics().remove(this); }
void RigidBody::attached() { runtime().physics().add(this); }
void RigidBody::detached() { runtime().physics().remove(this); }

namespace {

// Horizontally only: the ground alone carries the character.
glm::vec3 pushOutOf(glm::vec3 pos, float radius, float height, const std::vector<Geo>& geos,
                    const std::vector<int>& solids) {
    // The position is at the feet, and the capsule's core runs from r to top above it: radius 0.5
    // and height 2 give 0.5 to 1.5. A height below two radii shrinks the core to one point.
    const float r = std::max(radius, 0.0f);
    const float top = std::max(r, height - r);
    // Leaving one solid can push the character into another, so the solids are gone through again
    // until a pass moves nothing. Four passes bound the work in tight corners.
    for (int pass = 0; pass < 4; ++pass) {
        bool pushed = false;
        for (int gi : solids) {
            const Geo& g = geos[size_t(gi)];
            const glm::vec3 a = pos + glm::vec3(0.0f, r, 0.0f), b = pos + glm::vec3(0.0f, top, 0.0f);
            const glm::vec3 lo = pos - glm::vec3(r, 0.0f, r), hi = b + glm::vec3(r);
            if (!boundsOverlap(lo, hi, g.lo, g.hi)) continue;
            // Asked of the shape itself, because the stored geometry may date from the last step
            // and the shape may have been switched since.
            if (g.shape->isTrigger || !PhysicsWorld::isActive(*g.shape)) continue;
            glm::vec3 ps, pq;
            float reach = r + g.r;
            if (g.kind == ShapeKind::Box)
                closestSegmentBox(a, b, g, ps, pq);
            else
                closestSegmentSegment(a, b, g.p0, g.p1, ps, pq);
            const glm::vec3 d = ps - pq;
            const float dist = glm::length(d);
            if (dist >= reach) continue;
            glm::vec3 dir(0.0f);
            float amount = 0.0f;
            if (dist > 1e-5f) {
                const glm::vec3 h(d.x, 0.0f, d.z);
                const float hl = glm::length(h);
                if (hl < 1e-4f * dist) continue;  // straight above or below: not a wall
                dir = h / hl;
                // The overlap is measured along d but the push is level, so it is divided by the
                // level share of d. With reach 1 and d = (0.3, 0.4, 0), dist is 0.5 and the push
                // is 0.5 * 0.5 / 0.3 = 0.83.
                amount = (reach - dist) * dist / hl;
            } else if (g.kind == ShapeKind::Box) {
                // The capsule's core is inside the box: leave by the nearer vertical face.
                const glm::vec3 local = glm::transpose(g.axes) * (ps - g.c);
                float best = 1e30f;
                for (int i : {0, 2}) {
                    glm::vec3 ax(g.axes[i].x, 0.0f, g.axes[i].z);
                    const float al = glm::length(ax);
                    if (al < 1e-4f) continue;
                    // The way out is the rest of the half size plus the radius: half 1, local 0.8
                    // and r 0.5 give 0.7 for an upright box. A tilted axis has a level part al
                    // below 1, so the level path is longer by 1 / al.
                    const float exit = (g.half[i] - std::abs(local[i]) + r) / al;
                    if (exit < best) {
                        best = exit;
                        dir = (local[i] < 0.0f ? -ax : ax) / al;
                    }
                }
                if (best > 1e29f) continue;
                amount = best;
            } else {
                glm::vec3 h(pos.x - pq.x, 0.0f, pos.z - pq.z);
                const float hl = glm::length(h);
                // When the centres coincide there is no direction to normalise, so +x is taken.
                dir = hl > 1e-6f ? h / hl : glm::vec3(1.0f, 0.0f, 0.0f);
                amount = reach;
            }
            // The small extra gap keeps rounding from leaving the shapes overlapping, which would
            // cost another pass.
            pos += dir * (amount + 1e-4f);
            pushed = true;
        }
        if (!pushed) break;
    }
    return pos;
}

}  // namespace

namespace {

void resolveMove(CharacterMover& m, float& fallSpeed, const glm::vec3& displacement) {
    Runtime& rt = m.runtime();
    PhysicsWorld& w = rt.physics();
    SceneObject& o = m.object();
    const glm::vec3 start = o.position();
    glm::vec3 pos = start + displacement;
    pos = w.pushOut(pos, m.radius, m.height);
    // The ground is asked for after the push, because the push changes x and z and with them the
    // ground's height.
    const float ground = groundAt(w, pos.x, pos.z);
    // The tolerance keeps a character that stands on the ground grounded despite rounding. Landing
    // cancels a fall but leaves an upward speed alone.
    if (pos.y <= ground + 1e-5f) {
        pos.y = std::max(pos.y, ground);
        m.grounded = true;
        if (fallSpeed < 0.0f) fallSpeed = 0.0f;
    } else {
        m.grounded = false;
    }
    o.setPosition(pos);
    const float dt = rt.time().tickDuration;
    // Measured from where the character really ended up, so walking straight into a wall gives
    // almost no speed.
    m.velocity = dt > 0.0f ? (pos - start) / dt : glm::vec3(0.0f);
}

}  // namespace

void CharacterMover::simpleMove(const glm::vec3& speed) {
    if (!partLive(*this)) return;
    Runtime& rt = runtime();
    const float dt = rt.time().tickDuration;
    if (!(dt > 0.0f)) {  // paused: nothing moves, nothing falls
        velocity = glm::vec3(0.0f);
        return;
    }
    PhysicsWorld& w = rt.physics();
    const glm::vec3 p = object().position();
    // The y of speed is not used; height comes from fallSpeed_, which builds up only in the air.
    // With gravity -10 and ticks of 0.02 it is -0.2 after the first tick and -0.4 after the
    // second.
    if (p.y > groundAt(w, p.x, p.z) + 1e-5f)
        fallSpeed_ += w.gravity * dt;
    else
        fallSpeed_ = 0.0f;
    resolveMove(*this, fallSpeed_, glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
}

// Applies the displacement as given, y included, and adds no gravity. It also works while the tick
// is 0, but velocity is then 0.
void CharacterMover::move(const glm::vec3& displacement) {
    if (!partLive(*this)) return;
    resolveMove(*this, fallSpeed_, displacement);
}

// ---------------------------------------------------------------- the world

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::isActive(const Shape& s) { return partLive(s); }

glm::vec3 PhysicsWorld::pushOut(const glm::vec3& feet, float radius, float height) {
    impl_->freshSolids();
    return pushOutOf(feet, radius, height, impl_->geos, impl_->solids);
}

void PhysicsWorld::add(Shape* s) {
    if (!s) return;
    s->physicsId_ = impl_->nextId++;
    impl_->shapes.push_back(s);
    impl_->solidsDirty = true;
}

void PhysicsWorld::remove(Shape* s) {
    auto& v = impl_->shapes;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
    impl_->dropContactsOf(s);
    impl_->solidsDirty = true;
}

void PhysicsWorld::add(CharacterMover* m) {
    if (!m) return;
    impl_->movers.push_back(m);
    // A mover or body turns the shapes on and below its object into carried ones, so the list of
    // solids changes with it.
    impl_->solidsDirty = true;
}

void PhysicsWorld::remove(CharacterMover* m) {
    auto& v = impl_->movers;
    v.erase(std::remove(v.begin(), v.end(), m), v.end());
    impl_->solidsDirty = true;
}

void PhysicsWorld::add(RigidBody* b) {
    if (!b) return;
    impl_->bodies.push_back(b);
    impl_->solidsDirty = true;
}

void PhysicsWorld::remove(RigidBody* b) {
    auto& v = impl_->bodies;
    v.erase(std::remove(v.begin(), v.end(), b), v.end());
    impl_->solidsDirty = true;
}

bool PhysicsWorld::overlaps(const Shape& a, const Shape& b) const {
    if (!isActive(a) || !isActive(b)) return false;
    // Made from the transforms as they are now, not as the last step saw them. The casts are
    // needed because Geo keeps a plain pointer; nothing is written through it.
    return geosOverlap(makeGeo(const_cast<Shape&>(a)), makeGeo(const_cast<Shape&>(b)));
}

size_t PhysicsWorld::contactCount() const { return impl_->contacts.size(); }

// Answers from the stored list, in either order of the two shapes, so a move since the last step
// does not show yet.
bool PhysicsWorld::inContact(const Shape& a, const Shape& b) const {
    for (const auto& c : impl_->contacts)
        if ((c.a == &a && c.b == &b) || (c.a == &b && c.b == &a)) return true;
    return false;
}

void PhysicsWorld::step(float dt) {
    Impl& im = *impl_;
    im.gatherCarriers();

    // Bodies: which have shapes at all, and which an enabled solid shape holds up.
    im.buildGeos();
    auto& geos = im.geos;
    struct BodyState {
        bool hasShape = false;
        bool solid = false;
        bool moved = false;
    };
    // Runs parallel to bodies by index; byObject leads from an object to those indices.
    std::vector<BodyState> held(im.bodies.size());
    std::vector<std::pair<const SceneObject*, size_t>> byObject;
    if (!im.bodies.empty()) {
        for (size_t i = 0; i < im.bodies.size(); ++i) byObject.emplace_back(&im.bodies[i]->object(), i);
        std::sort(byObject.begin(), byObject.end());
        for (const Geo& g : geos) {
            if (!g.owner) continue;
            // Index 0 sorts before all others of the same object, so the search lands on its first
            // body and the loop visits the rest.
            auto it = std::lower_bound(byObject.begin(), byObject.end(), std::make_pair(g.owner, size_t(0)));
            for (; it != byObject.end() && it->first == g.owner; ++it) {
                // Triggers and switched-off shapes count as having a shape, but only an active
                // solid one holds the body up.
                held[it->second].hasShape = true;
                if (!g.trigger && g.active) held[it->second].solid = true;
            }
        }
    }
    bool anyMoved = false;
    for (size_t i = 0; i < im.bodies.size(); ++i) {
        RigidBody* b = im.bodies[i];
        if (!partLive(*b) || b->kinematic) continue;
        SceneObject& o = b->object();
        // An object with an enabled mover is placed by that mover; moving it here too would apply
        // gravity twice.
        if (std::binary_search(im.moverObjects.begin(), im.moverObjects.end(), &o)) continue;
        // Speed changes before position, so with gravity -10 and dt 0.1 a resting body drops 0.1
        // in its first step.
        if (b->useGravity) b->velocity.y += gravity * dt;
        glm::vec3 p = o.position() + b->velocity * dt;
        // A body with no shapes at all still rests on the ground. One whose shapes are all
        // triggers or switched off falls through it.
        if (!held[i].hasShape || held[i].solid) {
            const float ground = groundAt(*this, p.x, p.z);
            if (p.y < ground) {
                p.y = ground;
                if (b->velocity.y < 0.0f) b->velocity.y = 0.0f;
            }
        }
        o.setPosition(p);
        held[i].moved = anyMoved = true;
    }
    // Shapes carried by a body that moved are placed again.
    if (anyMoved)
        for (Geo& g : geos) {
            if (!g.owner) continue;
            auto it = std::lower_bound(byObject.begin(), byObject.end(), std::make_pair(g.owner, size_t(0)));
            if (it == byObject.end() || it->first != g.owner || !held[it->second].moved) continue;
            const Geo fresh = makeGeo(*g.shape);
            // makeGeo resets these two, so they are carried over to the new geometry.
            const bool active = g.active;
            const SceneObject* owner = g.owner;
            g = fresh;
            g.active = active;
            g.owner = owner;
        }

    // Contacts: sort and sweep along x, then the exact test.
    im.keepSolids();
    auto& order = im.order;
    order.resize(geos.size());
    for (size_t i = 0; i < geos.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int x, int y) { return geos[x].lo.x < geos[y].lo.x; });
    std::vector<Impl::Contact> now;
    for (size_t oi = 0; oi < order.size(); ++oi) {
        const Geo& a = geos[order[oi]];
        if (!a.active) continue;
        for (size_t oj = oi + 1; oj < order.size(); ++oj) {
            const Geo& b = geos[order[oj]];
            // The list is sorted by lower x, so once one shape starts beyond the end of a, the
            // later ones do too. If a spans 0 to 2 and b starts at 2.5, the inner loop can stop.
            if (b.lo.x > a.hi.x) break;
            if (!b.active) continue;
            // A contact needs a trigger on one side at least, and a mover or body on one side at
            // least. Two solids, or two shapes that nothing carries, are not reported.
            if (!(a.trigger || b.trigger) || !(a.owner || b.owner)) continue;
            // Parts of one object, or of one carrier, do not touch each other.
            if (&a.shape->object() == &b.shape->object() || (a.owner && a.owner == b.owner)) continue;
            if (!geosOverlap(a, b)) continue;
            Shape* sa = a.shape;
            Shape* sb = b.shape;
            // The sweep may meet the pair either way round as things move. A fixed order keeps it
            // the same pair from step to step, or it would be reported as ended and begun again.
            if (sa->physicsId_ > sb->physicsId_) std::swap(sa, sb);
            now.push_back({sa, sb, sa->physicsId_, sb->physicsId_});
        }
    }
    std::sort(now.begin(), now.end());

    std::vector<Impl::Contact> began, ended;
    // Both lists must be sorted by the same ids. If 1-2 and 1-3 touched before and 1-3 and 2-4
    // touch now, 2-4 began and 1-2 ended.
    std::set_difference(now.begin(), now.end(), im.contacts.begin(), im.contacts.end(), std::back_inserter(began));
    std::set_difference(im.contacts.begin(), im.contacts.end(), now.begin(), now.end(), std::back_inserter(ended));
    // Stored before any calls go out, so inContact already answers for this step when a behaviour
    // asks.
    im.contacts = std::move(now);

    // The calls may hide, destroy or add objects: each report checks again what is left.
    for (const auto& c : ended) {
        // Being alive is enough here: an object that was merely hidden still gets its end
        // reported.
        if (!c.a->alive() || !c.b->alive()) continue;  // destroyed: ends without calls
        SceneObject& oa = c.a->object();
        SceneObject& ob = c.b->object();
        if (!oa.alive() || !ob.alive()) continue;
        Runtime::eachBehaviour(oa, [&](Behaviour& bh) { bh.contactEnded(ob); });
        Runtime::eachBehaviour(ob, [&](Behaviour& bh) { bh.contactEnded(oa); });
    }
    for (const auto& c : began) {
        if (!isActive(*c.a) || !isActive(*c.b)) {
            // Gone before its turn came: it never began.
            auto it = std::lower_bound(im.contacts.begin(), im.contacts.end(), c);
            // Taken out so that the next step does not report the end of a contact whose start was
            // never told. The comparison is needed because removing a shape may already have
            // dropped the pair.
            if (it != im.contacts.end() && *it == c) im.contacts.erase(it);
            continue;
        }
        SceneObject& oa = c.a->object();
        SceneObject& ob = c.b->object();
        // Calls go out for each pair of shapes, so an object that enters a trigger with two shapes
        // is told twice.
        Runtime::eachBehaviour(oa, [&](Behaviour& bh) { bh.contactBegan(ob); });
        Runtime::eachBehaviour(ob, [&](Behaviour& bh) { bh.contactBegan(oa); });
    }
}

}  // namespace pw
