#include "engine/physics/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace eng::phys {

namespace {

constexpr float kSkin = 1e-3f;  // extra push beyond touching, world units (1 mm at ship scale)
constexpr float kTiny = 1e-12f; // squared lengths below this count as zero
constexpr float kInf = std::numeric_limits<float>::infinity();

// A proxy's shape with sizes made non-negative and the box frame worked out once.
struct Solid {
    Shape shape = Shape::Sphere; // which fields apply
    glm::vec3 c{0.f};            // centre, world units
    float r = 0.f;               // sphere / cylinder radius, world units
    float hh = 0.f;              // cylinder half height, world units
    glm::vec3 he{0.f};           // box half extents, world units
    glm::mat3 axes{1.f};         // box axes in world space (columns, unit length)
};

Solid solidOf(const ColliderProxy& p) {
    Solid s;
    s.shape = p.shape;
    s.c = p.center;
    s.r = std::max(p.radius, 0.f);
    s.hh = std::max(p.height, 0.f) * 0.5f;
    s.he = glm::max(p.halfExtents, glm::vec3(0.f));
    if (p.shape == Shape::Box) {
        const float len2 = glm::dot(p.rotation, p.rotation);
        if (len2 > kTiny) s.axes = glm::mat3_cast(p.rotation * (1.f / std::sqrt(len2)));
    }
    return s;
}

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }
glm::vec3 lift(glm::vec2 v) { return {v.x, 0.f, v.y}; }
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Unit horizontal direction from b to a; +x when they are stacked exactly, so the push is still defined.
glm::vec2 awayFrom(glm::vec2 delta, float length) { return length > 0.f ? delta / length : glm::vec2(1.f, 0.f); }

float boxRadiusAlong(const Solid& b, glm::vec3 axis) {
    return b.he.x * std::abs(glm::dot(b.axes[0], axis)) + b.he.y * std::abs(glm::dot(b.axes[1], axis)) +
           b.he.z * std::abs(glm::dot(b.axes[2], axis));
}

// Candidate axes for box–box: 3 + 3 faces and the 9 edge cross products (skipped when edges are parallel;
// the face axes already cover that case). Stops early when `use` returns false; returns false then.
template <class Use> bool forEachBoxAxis(const Solid& a, const Solid& b, Use&& use) {
    for (int i = 0; i < 3; ++i)
        if (!use(a.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!use(b.axes[i])) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const glm::vec3 l = glm::cross(a.axes[i], b.axes[j]);
            const float len2 = glm::dot(l, l);
            if (len2 > 1e-10f && !use(l / std::sqrt(len2))) return false;
        }
    }
    return true;
}

// Separating along unit axis L by horizontal moves: moving a by s along L's horizontal part, normalised,
// changes their gap on L by s * |L_h|, so closing an overlap `depth` takes depth / |L_h|. Taking the
// smallest over the axes of two polytopes is the exact shortest horizontal separation.
struct AxisPush {
    float length = kInf;     // shortest push so far, world units
    glm::vec2 dir{1.f, 0.f}; // its horizontal unit direction
    void offer(glm::vec3 axis, float signedDistance, float depth) {
        const float h = std::sqrt(axis.x * axis.x + axis.z * axis.z);
        if (h < 1e-6f) return; // a vertical axis cannot be separated horizontally
        const float len = depth / h;
        if (len < length) {
            length = len;
            const float side = signedDistance < 0.f ? -1.f : 1.f;
            dir = glm::vec2(axis.x, axis.z) * (side / h);
        }
    }
    glm::vec3 push() const { return lift(dir * (std::max(length, 0.f) + kSkin)); }
};

// --- Horizontal slice of a box, for cylinder–box -------------------------------------------------------

// The part of a box between two heights projected onto x–z: a convex polygon, counter-clockwise in (x, z).
struct Outline {
    std::array<glm::vec2, 32> p{}; // hull corners (8 box corners + 2 per edge crossing at most)
    int n = 0;                     // corners in use; 0 when the box misses the height band
};

void convexHull(std::array<glm::vec2, 32>& pts, int& n) {
    auto less = [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(pts.begin(), pts.begin() + n, less);
    n = static_cast<int>(std::unique(pts.begin(), pts.begin() + n) - pts.begin());
    if (n < 3) return;
    std::array<glm::vec2, 64> h{};
    int k = 0;
    for (int i = 0; i < n; ++i) { // lower chain
        while (k >= 2 && cross2(h[k - 1] - h[k - 2], pts[i] - h[k - 2]) <= 0.f)
            --k;
        h[k++] = pts[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) { // upper chain
        while (k >= lower && cross2(h[k - 1] - h[k - 2], pts[i] - h[k - 2]) <= 0.f)
            --k;
        h[k++] = pts[i];
    }
    n = std::max(k - 1, 1); // last point repeats the first
    std::copy(h.begin(), h.begin() + n, pts.begin());
}

Outline sliceOutline(const Solid& box, float lo, float hi) {
    std::array<glm::vec3, 8> v{};
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 s{(k & 1) ? 1.f : -1.f, (k & 2) ? 1.f : -1.f, (k & 4) ? 1.f : -1.f};
        v[k] = box.c + box.axes * (s * box.he);
    }
    Outline o;
    for (const glm::vec3& q : v)
        if (q.y >= lo && q.y <= hi) o.p[o.n++] = flat(q);
    for (int k = 0; k < 8; ++k) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (k & bit) continue;
            const glm::vec3 u = v[k], w = v[k | bit];
            for (float plane : {lo, hi}) {
                const bool crosses = (u.y < plane && w.y > plane) || (u.y > plane && w.y < plane);
                if (crosses) o.p[o.n++] = flat(u + (w - u) * ((plane - u.y) / (w.y - u.y)));
            }
        }
    }
    convexHull(o.p, o.n);
    return o;
}

glm::vec2 closestOnSegment(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    const glm::vec2 e = b - a;
    const float len2 = glm::dot(e, e);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, e) / len2, 0.f, 1.f) : 0.f;
    return a + e * t;
}

// Where point p (a cylinder axis) stands against the outline.
struct OutlineQuery {
    bool inside = false;        // p is in the polygon or on its edge
    float distance = kInf;      // to the nearest boundary point when outside, world units
    glm::vec2 closest{0.f};     // that boundary point
    float depth = kInf;         // when inside: distance to the nearest edge line
    glm::vec2 normal{1.f, 0.f}; // when inside: outward normal of that edge
};

OutlineQuery query(const Outline& o, glm::vec2 p) {
    OutlineQuery q;
    if (o.n == 0) return q;
    if (o.n <= 2) { // degenerate slice: a point or a segment
        q.closest = closestOnSegment(o.p[0], o.p[o.n - 1], p);
        q.distance = glm::length(p - q.closest);
        q.inside = q.distance == 0.f;
        const glm::vec2 e = o.p[o.n - 1] - o.p[0];
        if (q.inside && glm::dot(e, e) > 0.f) q.normal = glm::normalize(glm::vec2(e.y, -e.x));
        q.depth = 0.f;
        return q;
    }
    q.inside = true;
    for (int i = 0; i < o.n; ++i) {
        const glm::vec2 a = o.p[i], b = o.p[(i + 1) % o.n];
        const glm::vec2 e = b - a;
        const float side = cross2(e, p - a); // >= 0 on the inner side of a counter-clockwise edge
        if (side < 0.f) q.inside = false;
        const glm::vec2 c = closestOnSegment(a, b, p);
        const float d = glm::length(p - c);
        if (d < q.distance) {
            q.distance = d;
            q.closest = c;
        }
        const float len = glm::length(e);
        if (len > 0.f && side / len < q.depth) {
            q.depth = std::max(side / len, 0.f);
            q.normal = glm::vec2(e.y, -e.x) / len;
        }
    }
    return q;
}

// --- Pair tests, a.shape <= b.shape --------------------------------------------------------------------

bool sphereSphere(const Solid& a, const Solid& b) {
    const glm::vec3 d = a.c - b.c;
    const float r = a.r + b.r;
    return glm::dot(d, d) <= r * r;
}

bool sphereCylinder(const Solid& s, const Solid& cyl) {
    const float out = std::max(glm::length(flat(s.c - cyl.c)) - cyl.r, 0.f);
    const float above = std::max(std::abs(s.c.y - cyl.c.y) - cyl.hh, 0.f);
    return out * out + above * above <= s.r * s.r;
}

bool sphereBox(const Solid& s, const Solid& box) {
    const glm::vec3 local = glm::transpose(box.axes) * (s.c - box.c);
    const glm::vec3 d = local - glm::clamp(local, -box.he, box.he);
    return glm::dot(d, d) <= s.r * s.r;
}

bool cylinderCylinder(const Solid& a, const Solid& b) {
    const glm::vec2 d = flat(a.c - b.c);
    const float r = a.r + b.r;
    return std::abs(a.c.y - b.c.y) <= a.hh + b.hh && glm::dot(d, d) <= r * r;
}

// Why a slice: horizontal offsets of a vertical cylinder never change which heights it covers, so it meets
// the box exactly when its axis comes within r of the box's x–z outline within those heights.
bool cylinderBox(const Solid& cyl, const Solid& box) {
    const Outline o = sliceOutline(box, cyl.c.y - cyl.hh, cyl.c.y + cyl.hh);
    if (o.n == 0) return false;
    const OutlineQuery q = query(o, flat(cyl.c));
    return q.inside || q.distance <= cyl.r;
}

bool boxBox(const Solid& a, const Solid& b) {
    const glm::vec3 d = a.c - b.c;
    return forEachBoxAxis(
        a, b, [&](glm::vec3 l) { return std::abs(glm::dot(d, l)) <= boxRadiusAlong(a, l) + boxRadiusAlong(b, l); });
}

bool overlapOrdered(const Solid& a, const Solid& b) {
    switch (a.shape) {
    case Shape::Sphere:
        if (b.shape == Shape::Sphere) return sphereSphere(a, b);
        if (b.shape == Shape::Cylinder) return sphereCylinder(a, b);
        return sphereBox(a, b);
    case Shape::Cylinder:
        if (b.shape == Shape::Cylinder) return cylinderCylinder(a, b);
        return cylinderBox(a, b);
    case Shape::Box: return boxBox(a, b);
    }
    return false;
}

// --- Horizontal separations: the move of a away from b, for an overlapping pair, a.shape <= b.shape -----

// For round pairs the needed horizontal distance has a closed form; push the rest of the way.
glm::vec3 pushToDistance(const Solid& a, const Solid& b, float needed) {
    const glm::vec2 d = flat(a.c - b.c);
    const float len = glm::length(d);
    return lift(awayFrom(d, len) * (std::max(needed - len, 0.f) + kSkin));
}

glm::vec3 separateSphereSphere(const Solid& a, const Solid& b) {
    const float dy = a.c.y - b.c.y;
    const float r = a.r + b.r;
    return pushToDistance(a, b, std::sqrt(std::max(r * r - dy * dy, 0.f)));
}

glm::vec3 separateSphereCylinder(const Solid& s, const Solid& cyl) {
    // Past the cap the sphere only reaches the rim with the circle where it cuts the cap's plane.
    const float above = std::max(std::abs(s.c.y - cyl.c.y) - cyl.hh, 0.f);
    return pushToDistance(s, cyl, cyl.r + std::sqrt(std::max(s.r * s.r - above * above, 0.f)));
}

glm::vec3 separateSphereBox(const Solid& s, const Solid& box) {
    const glm::vec3 d = s.c - box.c;
    AxisPush best;
    for (int i = 0; i < 3; ++i) {
        const float along = glm::dot(d, box.axes[i]);
        best.offer(box.axes[i], along, box.he[i] + s.r - std::abs(along));
    }
    const glm::vec3 local = glm::transpose(box.axes) * d;
    const glm::vec3 out = local - glm::clamp(local, -box.he, box.he);
    const float outLen = glm::length(out);
    if (outLen > 0.f) best.offer(box.axes * (out / outLen), 1.f, s.r - outLen);
    return best.push();
}

glm::vec3 separateCylinderBox(const Solid& cyl, const Solid& box) {
    const Outline o = sliceOutline(box, cyl.c.y - cyl.hh, cyl.c.y + cyl.hh);
    const OutlineQuery q = query(o, flat(cyl.c));
    if (!q.inside && q.distance > 0.f)
        return lift((flat(cyl.c) - q.closest) / q.distance * (cyl.r - q.distance + kSkin));
    return lift(q.normal * (q.depth + cyl.r + kSkin));
}

glm::vec3 separateBoxBox(const Solid& a, const Solid& b) {
    const glm::vec3 d = a.c - b.c;
    AxisPush best;
    forEachBoxAxis(a, b, [&](glm::vec3 l) {
        const float along = glm::dot(d, l);
        best.offer(l, along, boxRadiusAlong(a, l) + boxRadiusAlong(b, l) - std::abs(along));
        return true;
    });
    return best.push();
}

glm::vec3 separateOrdered(const Solid& a, const Solid& b) {
    switch (a.shape) {
    case Shape::Sphere:
        if (b.shape == Shape::Sphere) return separateSphereSphere(a, b);
        if (b.shape == Shape::Cylinder) return separateSphereCylinder(a, b);
        return separateSphereBox(a, b);
    case Shape::Cylinder:
        if (b.shape == Shape::Cylinder) return pushToDistance(a, b, a.r + b.r);
        return separateCylinderBox(a, b);
    case Shape::Box: return separateBoxBox(a, b);
    }
    return lift(glm::vec2(kSkin, 0.f));
}

// --- Rays ------------------------------------------------------------------------------------------------

// Interval [enter, exit] of ray parameters inside a slab |origin + t * dir - center| <= half on one axis.
bool clipSlab(float origin, float dir, float center, float half, float& enter, float& exit) {
    const float rel = origin - center;
    if (std::abs(dir) < 1e-12f) return std::abs(rel) <= half;
    float t0 = (-half - rel) / dir, t1 = (half - rel) / dir;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    return enter <= exit;
}

std::optional<float> entryAt(float enter, float exit, float maxDistance) {
    // enter <= 0 means the origin is inside or on the collider: no hit, by rule.
    if (enter > exit || enter <= 0.f || enter > maxDistance) return std::nullopt;
    return enter;
}

// Round shapes solve for the entry from the point of closest approach, f = m - (m . d) d, rather than from
// b^2 - c: with a far origin, |m|^2 swamps r^2 in floats and the sphere would vanish.
std::optional<float> raySphere(const Solid& s, glm::vec3 o, glm::vec3 dir, float maxDistance) {
    const glm::vec3 m = o - s.c;
    if (glm::dot(m, m) <= s.r * s.r) return std::nullopt; // inside or on
    const float b = glm::dot(m, dir);
    if (b >= 0.f) return std::nullopt; // heading away
    const glm::vec3 f = m - b * dir;
    const float disc = s.r * s.r - glm::dot(f, f);
    if (disc < 0.f) return std::nullopt;
    return entryAt(-b - std::sqrt(disc), kInf, maxDistance);
}

std::optional<float> rayCylinder(const Solid& cyl, glm::vec3 o, glm::vec3 dir, float maxDistance) {
    float enter = -kInf, exit = kInf;
    const glm::vec2 m = flat(o - cyl.c), d = flat(dir);
    const float a = glm::dot(d, d);
    if (a < kTiny) {
        if (glm::dot(m, m) > cyl.r * cyl.r) return std::nullopt;
    } else {
        const float closest = -glm::dot(m, d) / a;
        const glm::vec2 f = m + closest * d;
        const float disc = cyl.r * cyl.r - glm::dot(f, f);
        if (disc < 0.f) return std::nullopt;
        const float half = std::sqrt(disc / a);
        enter = closest - half;
        exit = closest + half;
    }
    if (!clipSlab(o.y, dir.y, cyl.c.y, cyl.hh, enter, exit)) return std::nullopt;
    return entryAt(enter, exit, maxDistance);
}

std::optional<float> rayBox(const Solid& box, glm::vec3 o, glm::vec3 dir, float maxDistance) {
    const glm::mat3 toLocal = glm::transpose(box.axes);
    const glm::vec3 lo = toLocal * (o - box.c), ld = toLocal * dir;
    float enter = -kInf, exit = kInf;
    for (int i = 0; i < 3; ++i)
        if (!clipSlab(lo[i], ld[i], 0.f, box.he[i], enter, exit)) return std::nullopt;
    return entryAt(enter, exit, maxDistance);
}

} // namespace

bool isUsable(const ColliderProxy& p) {
    // x * 0 is 0 for every finite x and NaN for infinities and NaN, so one sum checks all twelve numbers
    // without a branch each (this runs for every collider every step).
    const glm::vec3 v = p.center * 0.f + p.halfExtents * 0.f;
    const glm::vec4 q = glm::vec4(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w) * 0.f;
    const bool finite = v.x + v.y + v.z + q.x + q.y + q.z + q.w + p.radius * 0.f + p.height * 0.f == 0.f;
    return finite && static_cast<uint8_t>(p.shape) <= static_cast<uint8_t>(Shape::Box);
}

Aabb boundsOf(const ColliderProxy& p) {
    const float r = std::max(p.radius, 0.f);
    glm::vec3 half{r};
    if (p.shape == Shape::Cylinder) {
        half.y = std::max(p.height, 0.f) * 0.5f;
    } else if (p.shape == Shape::Box) {
        const Solid s = solidOf(p);
        half = glm::abs(s.axes[0]) * s.he.x + glm::abs(s.axes[1]) * s.he.y + glm::abs(s.axes[2]) * s.he.z;
    }
    const glm::vec3 c = glm::abs(p.center);
    half += 1e-5f * (std::max({c.x, c.y, c.z}) + std::max({half.x, half.y, half.z})) + 1e-6f;
    return {p.center - half, p.center + half};
}

std::optional<float> rayEntry(const ColliderProxy& p, glm::vec3 origin, glm::vec3 dir, float maxDistance) {
    const Solid s = solidOf(p);
    switch (s.shape) {
    case Shape::Sphere: return raySphere(s, origin, dir, maxDistance);
    case Shape::Cylinder: return rayCylinder(s, origin, dir, maxDistance);
    case Shape::Box: return rayBox(s, origin, dir, maxDistance);
    }
    return std::nullopt;
}

bool overlapsFinite(const ColliderProxy& a, const ColliderProxy& b) {
    if (a.shape == Shape::Sphere && b.shape == Shape::Sphere) { // most pairs in a match: skip the general setup
        const glm::vec3 d = a.center - b.center;
        const float r = std::max(a.radius, 0.f) + std::max(b.radius, 0.f);
        return glm::dot(d, d) <= r * r;
    }
    const Solid sa = solidOf(a), sb = solidOf(b);
    return sa.shape <= sb.shape ? overlapOrdered(sa, sb) : overlapOrdered(sb, sa);
}

bool overlaps(const ColliderProxy& a, const ColliderProxy& b) {
    return isUsable(a) && isUsable(b) && overlapsFinite(a, b);
}

std::optional<glm::vec3> separation(const ColliderProxy& a, const ColliderProxy& b) {
    if (!overlaps(a, b)) return std::nullopt;
    const Solid sa = solidOf(a), sb = solidOf(b);
    return sa.shape <= sb.shape ? separateOrdered(sa, sb) : -separateOrdered(sb, sa);
}

} // namespace eng::phys
