/*
 * Collects triangles from simple shapes into one vertex and index list. Each shape ends in
 * triangle(), which computes a flat normal and can turn the winding, or smoothTriangle(), which
 * takes both as given; the two pass their corners through add(), where the current transform is
 * applied and the paint packed into bytes. Paint and transform are therefore read when a shape is
 * added, and changing them later leaves earlier faces alone. finish() measures the result and
 * hands it over.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265f;

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Two unit vectors perpendicular to `axis` and to each other.
void basisAround(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
    // An axis close to y would make the cross product with y nearly zero, so x takes over there.
    const glm::vec3 helper = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    u = glm::normalize(glm::cross(helper, axis));
    v = glm::cross(axis, u);
}

} // namespace

void MeshBuilder::setTransform(const glm::mat4& m) {
    transform_ = m;
    // The inverse transpose keeps normals perpendicular to their faces when the scale differs by
    // axis.
    normalTransform_ = glm::transpose(glm::inverse(glm::mat3(m)));
    identity_ = m == glm::mat4(1.f);
}

glm::vec3 MeshBuilder::mapNormal(glm::vec3 n) const {
    if (identity_) return n;
    const glm::vec3 m = normalTransform_ * n;
    const float len = glm::length(m);
    // A normal that maps to almost nothing is kept unmapped instead of being divided by a length
    // near zero.
    return len > 1e-8f ? m / len : n;
}

uint32_t MeshBuilder::add(glm::vec3 p, glm::vec3 n, const Paint& paint) {
    MeshVertex v;
    v.position = identity_ ? p : mapPoint(p);
    v.normal = mapNormal(n);
    v.color[0] = toByte(paint.rgb.x);
    v.color[1] = toByte(paint.rgb.y);
    v.color[2] = toByte(paint.rgb.z);
    v.color[3] = toByte(paint.alpha);
    v.tint = toByte(paint.tint);
    // Halved so that 0..2 fits a byte: shade 1 becomes 127.5 and rounds to 128, the vertex
    // default.
    v.shade = toByte(paint.shade * 0.5f);
    data_.vertices.push_back(v);
    return static_cast<uint32_t>(data_.vertices.size() - 1);
}

void MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return; // degenerate (a pointed bow, a closed pole): nothing to draw
    n /= len;
    // Swapping two corners reverses the winding to match the flipped normal. The test runs before
    // the transform, so `outward` belongs to the same space as the corners. A zero `outward` keeps
    // the caller's order.
    if (glm::dot(outward, outward) > 0.f && glm::dot(n, outward) < 0.f) {
        n = -n;
        std::swap(b, c);
    }
    // Corners are not shared between triangles, since each flat face needs its own normal.
    const uint32_t i = add(a, n, paint_);
    add(b, n, paint_);
    add(c, n, paint_);
    data_.indices.insert(data_.indices.end(), {i, i + 1, i + 2});
}

void MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
    // The corners go round the edge in order and the split runs from a to c. If two neighbours
    // coincide, one half is dropped as degenerate and the other still drawn.
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
}

void MeshBuilder::smoothTriangle(const glm::vec3 p[3], const glm::vec3 n[3], const Paint* paints) {
    // No winding or area check here: the caller's corner order stands and its normals should agree
    // with it.
    const uint32_t i = add(p[0], n[0], paints ? paints[0] : paint_);
    add(p[1], n[1], paints ? paints[1] : paint_);
    add(p[2], n[2], paints ? paints[2] : paint_);
    data_.indices.insert(data_.indices.end(), {i, i + 1, i + 2});
}

void MeshBuilder::box(glm::vec3 c, glm::vec3 h) {
    const glm::vec3 p[8] = {
        c + glm::vec3(-h.x, -h.y, -h.z), c + glm::vec3(h.x, -h.y, -h.z), c + glm::vec3(h.x, h.y, -h.z),
        c + glm::vec3(-h.x, h.y, -h.z),  c + glm::vec3(-h.x, -h.y, h.z), c + glm::vec3(h.x, -h.y, h.z),
        c + glm::vec3(h.x, h.y, h.z),    c + glm::vec3(-h.x, h.y, h.z),
    };
    // The corners of each face are listed clockwise as seen from outside; the outward vector is
    // what makes triangle() turn them, so it cannot be left out.
    quad(p[0], p[1], p[2], p[3], {0, 0, -1});
    quad(p[5], p[4], p[7], p[6], {0, 0, 1});
    quad(p[4], p[0], p[3], p[7], {-1, 0, 0});
    quad(p[1], p[5], p[6], p[2], {1, 0, 0});
    quad(p[3], p[2], p[6], p[7], {0, 1, 0});
    quad(p[4], p[5], p[1], p[0], {0, -1, 0});
}

void MeshBuilder::cylinder(glm::vec3 base, float r0, float r1, float height, int segments, bool capBottom,
                           bool capTop) {
    // The caps are fans over the side's own rim points, so the solid is closed where both are.
    tubeWithCaps(base, base + glm::vec3(0.f, height, 0.f), r0, r1, segments, capBottom, capTop);
}

void MeshBuilder::tube(glm::vec3 from, glm::vec3 to, float r0, float r1, int segments, bool caps) {
    tubeWithCaps(from, to, r0, r1, segments, caps, caps);
}

void MeshBuilder::tubeWithCaps(glm::vec3 from, glm::vec3 to, float r0, float r1, int segments, bool capFrom,
                               bool capTo) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len < 1e-6f) return;
    const glm::vec3 axis = d / len;
    glm::vec3 u, v;
    basisAround(axis, u, v);
    const int n = std::max(segments, 3);
    // From r0 = 1 to r1 = 0 over length 1 the slope is 1, so the normals lean 45 degrees toward
    // the `to` end. Equal radii give 0, a plain cylinder.
    const float slope = (r0 - r1) / len; // outward lean of the normal on a cone
    for (int k = 0; k < n; ++k) {
        // The last segment ends on the first one's points exactly: the rim closes.
        const float a0 = 2.f * kPi * static_cast<float>(k) / static_cast<float>(n);
        const float a1 = 2.f * kPi * static_cast<float>((k + 1) % n) / static_cast<float>(n);
        const glm::vec3 e0 = u * std::sin(a0) + v * std::cos(a0);
        const glm::vec3 e1 = u * std::sin(a1) + v * std::cos(a1);
        const glm::vec3 n0 = glm::normalize(e0 + axis * slope);
        const glm::vec3 n1 = glm::normalize(e1 + axis * slope);
        const glm::vec3 p[4] = {from + e0 * r0, from + e1 * r0, to + e1 * r1, to + e0 * r1};
        // Counter-clockwise seen from outside, as every closed primitive here.
        const glm::vec3 ta[3] = {p[0], p[2], p[1]};
        const glm::vec3 na[3] = {n0, n1, n1};
        smoothTriangle(ta, na);
        const glm::vec3 tb[3] = {p[0], p[3], p[2]};
        const glm::vec3 nb[3] = {n0, n0, n1};
        smoothTriangle(tb, nb);
        // Corner order does not matter here, as triangle() turns each cap face along the axis. An
        // end of radius 0 is a point and needs no cap.
        if (capFrom && r0 > 0.f) triangle(from, p[0], p[1], -axis);
        if (capTo && r1 > 0.f) triangle(to, p[3], p[2], axis);
    }
}

// Rings of an ellipsoid from the top pole down to polar angle `span` (pi: the whole sphere, pi/2:
// the upper half). Triangles that collapse onto a pole are left out.
void MeshBuilder::ellipsoidBands(glm::vec3 c, glm::vec3 r, int nr, int ns, float span) {
    // sphere() passes kPi itself, so the comparison holds exactly.
    const bool reachesBottom = span >= kPi;
    auto point = [&](int i, int k, glm::vec3& n) {
        const float t = span * static_cast<float>(i) / static_cast<float>(nr); // 0 at the top
        // The last segment ends on the first one's points, and the poles and a dome's rim lie exactly
        // where they should: the surface closes without cracks.
        const float a = 2.f * kPi * static_cast<float>(k % ns) / static_cast<float>(ns);
        float st = std::sin(t), ct = std::cos(t);
        if (i == 0) st = 0.f, ct = 1.f;
        else if (i == nr && reachesBottom) st = 0.f, ct = -1.f;
        else if (i == nr) st = 1.f, ct = 0.f;
        const glm::vec3 unit(st * std::sin(a), ct, st * std::cos(a));
        // The normal of an ellipsoid is the unit direction divided by the radii, not multiplied by
        // them; this needs all three radii to be non-zero.
        n = glm::normalize(unit / r);
        return c + unit * r;
    };
    for (int i = 0; i < nr; ++i)
        for (int k = 0; k < ns; ++k) {
            glm::vec3 n[4];
            const glm::vec3 p[4] = {point(i, k, n[0]), point(i + 1, k, n[1]), point(i + 1, k + 1, n[2]),
                                    point(i, k + 1, n[3])};
            // In the last band of a full sphere p[1] and p[2] are both the bottom pole, so this
            // triangle has no area.
            if (!(reachesBottom && i == nr - 1)) {
                const glm::vec3 ta[3] = {p[0], p[1], p[2]};
                const glm::vec3 na[3] = {n[0], n[1], n[2]};
                smoothTriangle(ta, na);
            }
            // In the first band p[0] and p[3] are both the top pole. With 2 rings and 3 segments
            // each band thus gives 3 triangles, 6 in all.
            if (i != 0) {
                const glm::vec3 tb[3] = {p[0], p[2], p[3]};
                const glm::vec3 nb[3] = {n[0], n[2], n[3]};
                smoothTriangle(tb, nb);
            }
        }
}

void MeshBuilder::sphere(glm::vec3 c, glm::vec3 r, int rings, int segments) {
    // A single ring would touch both poles and lose both of its triangles, hence at least two.
    ellipsoidBands(c, r, std::max(rings, 2), std::max(segments, 3), kPi);
}

void MeshBuilder::dome(glm::vec3 c, glm::vec3 r, int rings, int segments) {
    const int nr = std::max(rings, 1);
    const int ns = std::max(segments, 3);
    ellipsoidBands(c, r, nr, ns, 0.5f * kPi);
    // Flat bottom: a fan from the centre to the equator ring.
    for (int k = 0; k < ns; ++k) {
        // The same angle formula as in ellipsoidBands(), so the fan meets the dome's rim point for
        // point.
        const float a0 = 2.f * kPi * static_cast<float>(k) / static_cast<float>(ns);
        const float a1 = 2.f * kPi * static_cast<float>((k + 1) % ns) / static_cast<float>(ns);
        triangle(c, c + glm::vec3(std::sin(a0), 0.f, std::cos(a0)) * r, c + glm::vec3(std::sin(a1), 0.f, std::cos(a1)) * r,
                 {0, -1, 0});
    }
}

void MeshBuilder::annulus(float y, float r0, float r1, float fromDeg, float toDeg, int segments, float alphaInner,
                          float alphaOuter) {
    const int n = std::max(segments, 1);
    Paint inner = paint_;
    Paint outer = paint_;
    inner.alpha = paint_.alpha * alphaInner;
    outer.alpha = paint_.alpha * alphaOuter;
    // In the order of the points p below: inner, outer, outer, inner.
    const Paint corners[4] = {inner, outer, outer, inner};
    const glm::vec3 up(0, 1, 0);
    for (int k = 0; k < n; ++k) {
        const float a0 = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(k) / static_cast<float>(n));
        const float a1 = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(k + 1) / static_cast<float>(n));
        const glm::vec3 p[4] = {{std::sin(a0) * r0, y, std::cos(a0) * r0},
                                {std::sin(a0) * r1, y, std::cos(a0) * r1},
                                {std::sin(a1) * r1, y, std::cos(a1) * r1},
                                {std::sin(a1) * r0, y, std::cos(a1) * r0}};
        const glm::vec3 ns[3] = {up, up, up};
        // Faces up while r1 > r0 and toDeg > fromDeg; swapping either pair reverses the winding,
        // which smoothTriangle() does not correct.
        const glm::vec3 ta[3] = {p[0], p[1], p[2]};
        const Paint pa[3] = {corners[0], corners[1], corners[2]};
        smoothTriangle(ta, ns, pa);
        // With r0 = 0 the points p[0] and p[3] coincide, so a full sector needs only the first
        // triangle.
        if (r0 > 0.f) {
            const glm::vec3 tb[3] = {p[0], p[2], p[3]};
            const Paint pb[3] = {corners[0], corners[2], corners[3]};
            smoothTriangle(tb, ns, pb);
        }
    }
}

MeshData MeshBuilder::finish(bool doubleSided) {
    MeshData out = std::move(data_);
    // Moving empties the vectors but only copies the plain fields, so the data is reset outright.
    // Paint and transform carry over to the next mesh.
    data_ = MeshData{};
    out.doubleSided = doubleSided;
    float r2 = 0.f;
    // Stored positions are already transformed, so the radius is too; squares are compared and one
    // root taken at the end. An empty mesh gets 0.
    for (const MeshVertex& v : out.vertices) r2 = std::max(r2, glm::dot(v.position, v.position));
    out.radius = std::sqrt(r2);
    return out;
}

} // namespace eng
