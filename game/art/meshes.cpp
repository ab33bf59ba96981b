/*
 * Builds the game's models from code: each shape function sets a paint, adds primitives to a
 * MeshBuilder and returns the finished MeshData. entries() ties a name to each builder; meshNames
 * lists those names, buildMesh runs the matching builder, and addMeshes registers a callback per
 * name that calls buildMesh. The paint and transform set on a builder carry over to the primitives
 * after them, so the order of statements within a shape matters. Irregular details come from
 * hashNoise, which has no state, so a shape comes out the same however often or in whatever order
 * meshes are built.
 */
#include "game/art/meshes.h"

#include "engine/render/mesh_library.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace game::art {

using eng::MeshBuilder;
using eng::MeshData;
using eng::MeshVertex;
using eng::Paint;
using eng::fixedColor;
using eng::shade;

namespace {

constexpr float kPi = 3.14159265f;

// Deterministic noise in [-1, 1]: every build of a mesh is the same.
float hashNoise(int a, int b) {
    // The casts to unsigned make negative inputs and overflow wrap in a defined way. The low 16
    // bits are then scaled: 0 gives -1 and 65535 gives 1. Swapping a and b gives a different
    // value, so callers use the second argument to get unrelated patterns for the same index.
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 32767.5f - 1.f;
}

const Paint kWood = fixedColor(0.46f, 0.31f, 0.18f);
const Paint kDarkWood = fixedColor(0.24f, 0.16f, 0.1f);
const Paint kGold = fixedColor(0.93f, 0.74f, 0.3f);
const Paint kSkin = fixedColor(0.95f, 0.78f, 0.62f);
const Paint kBlack = fixedColor(0.06f, 0.05f, 0.05f);

// A low, rocky island of radius 1 at the waterline (its collider's radius), peaking about 3 units up.
MeshData island() {
    MeshBuilder b;
    constexpr int kSeg = 40;
    struct Ring {
        float r;     // radius, before the wobble
        float y;     // height
        float wobble; // how much the radius varies around
        float shade; // of the island colour
    };
    // Rings run from the foot upwards, and each neighbouring pair becomes one band of quads, so
    // their order must follow the surface. The last ring has radius 0: its points all fall on the
    // summit and the top band closes into triangles.
    const std::array<Ring, 9> rings = {{{1.12f, -0.9f, 0.05f, 0.55f},
                                        {1.0f, 0.f, 0.05f, 1.05f},
                                        {0.93f, 0.16f, 0.05f, 1.12f},
                                        {0.86f, 0.32f, 0.07f, 0.78f},
                                        {0.76f, 1.25f, 0.08f, 0.72f},
                                        {0.6f, 1.7f, 0.1f, 0.92f},
                                        {0.4f, 2.3f, 0.12f, 0.86f},
                                        {0.2f, 2.9f, 0.12f, 0.95f},
                                        {0.0f, 3.15f, 0.f, 0.95f}}};
    std::vector<glm::vec3> pts(rings.size() * kSeg);
    for (size_t i = 0; i < rings.size(); ++i)
        for (int k = 0; k < kSeg; ++k) {
            // Angle 0 points along +z and grows towards +x, the convention the other round shapes
            // here share.
            const float a = 2.f * kPi * static_cast<float>(k) / kSeg;
            // The waves repeat a whole 3 and 7 times per turn, so the outline meets itself where k
            // wraps. Their weights add up to 1, which makes wobble the largest share they can add.
            // The waterline ring, with radius 1 and wobble 0.05, therefore stays within 0.925 to
            // 1.075 once the 0.025 of noise is included.
            const float w = 1.f + rings[i].wobble * (0.6f * std::sin(3.f * a + 1.3f) + 0.4f * std::sin(7.f * a + 0.4f)) +
                            0.025f * hashNoise(static_cast<int>(i), k);
            // The shift of up to 0.16 is smaller than half the gap between these rings, so they
            // cannot cross: ring 4 reaches at most 1.41 while ring 5 starts at 1.54 or higher.
            const float dy = i >= 4 && i <= 6 ? 0.16f * hashNoise(k, static_cast<int>(i) + 17) : 0.f; // rugged slopes, smooth top
            pts[i * kSeg + k] = {std::sin(a) * rings[i].r * w, rings[i].y + dy, std::cos(a) * rings[i].r * w};
        }
    // The foot under water is closed by a flat bottom, so the island is one closed solid.
    b.setPaint(shade(rings[0].shade));
    for (int k = 0; k < kSeg; ++k)
        b.triangle({0.f, rings[0].y, 0.f}, pts[(k + 1) % kSeg], pts[k], {0, -1, 0});
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int k = 0; k < kSeg; ++k) {
            const glm::vec3 a = pts[i * kSeg + k];
            const glm::vec3 c = pts[i * kSeg + (k + 1) % kSeg];
            const glm::vec3 d = pts[(i + 1) * kSeg + (k + 1) % kSeg];
            const glm::vec3 e = pts[(i + 1) * kSeg + k];
            // Outward direction for the quad. The constant upward part takes over near the summit,
            // where the horizontal part shrinks to about 0.2.
            const glm::vec3 out = glm::vec3(a.x + c.x, 0.f, a.z + c.z) * 0.5f + glm::vec3(0.f, 0.6f, 0.f);
            // Each facet differs by up to 6 percent in brightness, which breaks up the bands.
            const float s = rings[i].shade * (1.f + 0.06f * hashNoise(k, static_cast<int>(i)));
            b.setPaint(shade(s));
            b.quad(a, c, d, e, out);
        }
    // Boulders on the slopes.
    for (int r = 0; r < 5; ++r) {
        // Boulders sit 72 degrees apart and move by at most about 25 degrees, so two neighbours
        // keep at least some 20 degrees between them.
        const float a = 2.f * kPi * (static_cast<float>(r) / 5.f + 0.07f * hashNoise(r, 3));
        const float rr = 0.5f + 0.12f * hashNoise(r, 5);
        b.setPaint(shade(0.62f));
        b.sphere({std::sin(a) * rr, 1.75f, std::cos(a) * rr}, {0.09f, 0.28f, 0.09f}, 3, 5);
    }
    return b.finish(false);
}

} // namespace

float hullLength(int hull) {
    static constexpr std::array<float, 6> kLength = {5.0f, 5.8f, 6.6f, 7.6f, 8.6f, 9.8f};
    // An index outside 0..5 takes the nearest hull, so 7 gives 9.8 and -1 gives 5.0.
    return kLength[static_cast<size_t>(std::clamp(hull, 0, 5))];
}

// Runs from 1.6 for hull 0 to 2.8 for hull 5, with the same clamping as hullLength. This is the
// full width; hull() halves it.
float hullBeam(int hull) { return 1.6f + 0.24f * static_cast<float>(std::clamp(hull, 0, 5)); }

namespace {

// A hull lofted from cross-sections along x (stern at -L/2, bow at +L/2), deck at 0.9, the waterline at
// 0. Bigger hulls carry a stern castle, then a forecastle, more gun ports and lanterns.
MeshData hull(int idx) {
    MeshBuilder b;
    const float L = hullLength(idx);
    const float hw = hullBeam(idx) * 0.5f;
    constexpr int kStations = 18;
    constexpr float kRail = 0.22f;
    // Share of the half width at u, where 0 is the stern and 1 the bow. It grows from 0.8 at the
    // stern to 1 at u = 0.45, then closes to nothing at the bow. The max matters there: the cosine
    // can round to just below zero, and pow of a negative base with exponent 0.7 is NaN.
    auto width = [](float u) {
        if (u < 0.45f) return 0.8f + 0.2f * std::sin(0.5f * kPi * u / 0.45f);
        const float t = (u - 0.45f) / 0.55f;
        return std::pow(std::max(0.f, std::cos(t * 0.5f * kPi)), 0.7f);
    };
    // The deck curves up at both ends: 1.1 at the stern, about 0.92 amidships and 1.14 at the bow.
    auto deck = [](float u) { return 0.9f + 0.2f * std::pow(1.f - u, 4.f) + 0.24f * std::pow(u, 5.f); };
    // Depth of the keel, flat at -0.55 for most of the length. It rises to -0.1 at the bow and
    // -0.42 at the stern, and the pieces agree where they meet, so there is no step at u = 0.06 or
    // 0.8.
    auto keel = [](float u) {
        if (u > 0.8f) return -0.55f + 0.45f * (u - 0.8f) / 0.2f;
        if (u < 0.06f) return -0.42f - 0.13f * u / 0.06f;
        return -0.55f;
    };
    struct SectionPoint {
        float zf;  // share of the half width at this station
        float y;   // height, or share of the keel depth when below 0 (see below)
        bool deckRelative; // y is added to the deck height
        bool keelRelative; // y multiplies the keel depth
    };
    // The outline runs from the deck edge up the inside of the bulwark, over the rail and down the
    // outside to the keel. Nine points make eight strips, so segPaint and segOut must keep one
    // entry per strip in the same order. Other code relies on the positions too: the planks use
    // point 0 and the transom starts at point 1. The last point has no width, so the two sides
    // meet along the keel.
    const std::array<SectionPoint, 9> sec = {{{0.8f, 0.f, true, false},
                                              {0.8f, kRail, true, false},
                                              {1.0f, kRail, true, false},
                                              {1.0f, 0.64f, false, false},
                                              {0.99f, 0.5f, false, false},
                                              {0.95f, 0.05f, false, false},
                                              {0.8f, 0.5f, false, true},
                                              {0.45f, 0.86f, false, true},
                                              {0.0f, 1.f, false, true}}};
    // From above the rail cap outlines the deck in the hull's colour.
    const Paint segPaint[8] = {shade(0.7f),
                               shade(0.9f),
                               shade(1.f),
                               fixedColor(0.86f, 0.68f, 0.34f, 0.1f),
                               shade(0.78f),
                               fixedColor(0.36f, 0.15f, 0.12f, 0.1f),
                               fixedColor(0.33f, 0.14f, 0.11f, 0.1f),
                               fixedColor(0.3f, 0.13f, 0.1f, 0.1f)};
    // Stored as (sideways, up), with sideways counted away from the centre line. The first strip
    // is the inner face of the bulwark, hence its -1.
    const glm::vec2 segOut[8] = {{-1.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}, {1.f, 0.f},
                                 {1.f, 0.f},  {1.f, -0.3f}, {0.6f, -0.6f}, {0.3f, -1.f}};
    // Position of outline point k at a station, with side 1 or -1 choosing the half of the ship.
    // For example, point 6 lies at half the keel depth, so where the keel is at -0.55 it gets y =
    // -0.275.
    auto point = [&](int station, size_t k, float side) {
        const float u = static_cast<float>(station) / kStations;
        const float x = -0.5f * L + u * L;
        const SectionPoint& p = sec[k];
        float y = p.y;
        if (p.deckRelative) y += deck(u);
        if (p.keelRelative) y *= keel(u);
        return glm::vec3(x, y, side * p.zf * width(u) * hw);
    };
    // The same strips are laid on both sides. The width falls to zero at the last station, so the
    // sides meet at the bow and need no cap there, unlike the stern.
    for (float side : {1.f, -1.f})
        for (int s = 0; s < kStations; ++s)
            for (size_t k = 0; k + 1 < sec.size(); ++k) {
                b.setPaint(segPaint[k]);
                const glm::vec3 out(0.f, segOut[k].y, segOut[k].x * side);
                b.quad(point(s, k, side), point(s + 1, k, side), point(s + 1, k + 1, side), point(s, k + 1, side), out);
            }
    // Deck planks.
    constexpr int kPlanks = 6;
    for (int s = 0; s < kStations; ++s)
        for (int p = 0; p < kPlanks; ++p) {
            // f0 and f1 are shares of the deck's half width, from -1 to 1. The outer planks end
            // exactly on outline point 0, so no gap opens between deck and bulwark.
            const float f0 = -1.f + 2.f * static_cast<float>(p) / kPlanks;
            const float f1 = -1.f + 2.f * static_cast<float>(p + 1) / kPlanks;
            auto at = [&](int station, float f) {
                glm::vec3 q = point(station, 0, 1.f);
                q.z *= f;
                return q;
            };
            b.setPaint(p % 2 ? fixedColor(0.62f, 0.48f, 0.32f, 0.1f) : fixedColor(0.68f, 0.53f, 0.35f, 0.1f));
            b.quad(at(s, f0), at(s + 1, f0), at(s + 1, f1), at(s, f1), {0, 1, 0});
        }
    // Transom: a fan from the middle of the stern over both sides' outline.
    {
        const glm::vec3 c(-0.5f * L, 0.45f, 0.f);
        b.setPaint(shade(0.82f));
        // Starts at point 1 because the strip below it, from point 0, is the bulwark's inner face.
        // The triangle after the loop spans the gap between the two rail tops.
        for (float side : {1.f, -1.f})
            for (size_t k = 1; k + 1 < sec.size(); ++k) b.triangle(c, point(0, k, side), point(0, k + 1, side), {-1, 0, 0});
        b.triangle(c, point(0, 1, 1.f), point(0, 1, -1.f), {-1, 0, 0});
        // The stern wall's inner face, above the deck between the bulwarks, faces the bow: it meets
        // the deck's and the bulwarks' edges exactly, so the hull is one closed solid.
        b.setPaint(segPaint[0]);
        // A fan from one rail top that begins at the opposite rail top and then walks the deck
        // corners back across the ship. Stopping at every plank corner, not only the two ends,
        // gives the wall the same edge points as the deck.
        const glm::vec3 top = point(0, 1, -1.f);
        glm::vec3 last = point(0, 1, 1.f);
        for (int p = kPlanks; p >= 0; --p) {
            glm::vec3 q = point(0, 0, 1.f);
            q.z *= -1.f + 2.f * static_cast<float>(p) / kPlanks; // as the planks' corners
            b.triangle(top, last, q, {1, 0, 0});
            last = q;
        }
        if (idx >= 2) {
            b.setPaint(fixedColor(1.f, 0.86f, 0.45f));
            const int windows = idx >= 4 ? 3 : 2;
            for (int w = 0; w < windows; ++w) {
                // Centres the row of windows on the stern: two land at -0.275 and 0.275 of hw,
                // three at -0.55, 0 and 0.55.
                const float z = hw * 0.55f * (static_cast<float>(w) - 0.5f * static_cast<float>(windows - 1));
                b.box({-0.5f * L - 0.02f, 0.82f, z}, {0.02f, 0.09f, 0.1f});
            }
        }
    }
    // Gun ports along both sides.
    static constexpr std::array<int, 6> kPorts = {2, 3, 3, 4, 5, 5};
    const int ports = kPorts[static_cast<size_t>(std::clamp(idx, 0, 5))];
    b.setPaint(kBlack);
    for (int i = 0; i < ports; ++i) {
        // Spreads the ports evenly from u = 0.2 to 0.72; three of them sit at 0.2, 0.46 and 0.72.
        // The test on ports avoids dividing by zero should a hull get a single port.
        const float u = 0.2f + 0.52f * (ports > 1 ? static_cast<float>(i) / static_cast<float>(ports - 1) : 0.5f);
        const float x = -0.5f * L + u * L;
        // At this height the side stands at the full width for the station, so the box, centred
        // 0.01 outside it, shows through the planking at any point along the curve.
        const float z = width(u) * hw + 0.01f;
        b.box({x, 0.77f, z}, {0.11f, 0.08f, 0.02f});
        b.box({x, 0.77f, -z}, {0.11f, 0.08f, 0.02f});
    }
    // Raised decks.
    if (idx >= 2) {
        // The stern castle covers the last fifth of the length and grows with the hull, from 0.44
        // high on hull 2 to 0.62 on hull 5.
        const float h = 0.32f + 0.06f * static_cast<float>(idx);
        const float x0 = -0.5f * L;
        const float x1 = -0.5f * L + 0.2f * L;
        const float z = 0.84f * hw;
        const float y0 = deck(0.1f);
        b.setPaint(shade(0.92f));
        b.box({0.5f * (x0 + x1), y0 + 0.5f * h, 0.f}, {0.5f * (x1 - x0), 0.5f * h, z});
        b.setPaint(fixedColor(0.7f, 0.53f, 0.32f, 0.15f));
        b.box({0.5f * (x0 + x1), y0 + h + 0.01f, 0.f}, {0.5f * (x1 - x0) - 0.05f, 0.02f, z - 0.05f});
        b.setPaint(segPaint[1]);
        // Rails go along both sides and across the stern; the side facing the bow is left open.
        b.box({0.5f * (x0 + x1), y0 + h + 0.1f, z - 0.03f}, {0.5f * (x1 - x0), 0.08f, 0.04f});
        b.box({0.5f * (x0 + x1), y0 + h + 0.1f, -z + 0.03f}, {0.5f * (x1 - x0), 0.08f, 0.04f});
        b.box({x0 + 0.04f, y0 + h + 0.1f, 0.f}, {0.04f, 0.08f, z});
        if (idx >= 3) {
            b.setPaint(fixedColor(1.f, 0.85f, 0.4f));
            // The lantern overlaps the top of its post, which is drawn next: it starts 0.33 above
            // the castle and the post ends at 0.37.
            b.box({x0 - 0.06f, y0 + h + 0.45f, 0.f}, {0.08f, 0.12f, 0.08f});
            b.setPaint(kDarkWood);
            b.box({x0 + 0.02f, y0 + h + 0.22f, 0.f}, {0.03f, 0.15f, 0.03f});
        }
    }
    if (idx >= 4) {
        const float u0 = 0.7f, u1 = 0.84f;
        const float x0 = -0.5f * L + u0 * L, x1 = -0.5f * L + u1 * L;
        // Uses the width at u1, the narrower end of the forecastle, so the straight box does not
        // poke out where the hull tapers.
        const float z = 0.8f * hw * width(u1);
        const float y0 = deck(0.77f);
        b.setPaint(shade(0.92f));
        b.box({0.5f * (x0 + x1), y0 + 0.14f, 0.f}, {0.5f * (x1 - x0), 0.14f, z});
    }
    // Bowsprit.
    b.setPaint(kWood);
    // Rooted 0.35 inside the bow and reaching 12 percent of the length beyond it, so it grows with
    // the hull.
    b.tube({0.5f * L - 0.35f, deck(1.f) + 0.05f, 0.f}, {0.5f * L + 0.12f * L, deck(1.f) + 0.55f, 0.f}, 0.07f, 0.035f, 6,
           true);
    return b.finish(false);
}

// A hull with the footprint its wake is drawn from.
MeshData hullMesh(int idx) {
    MeshData m = hull(idx);
    // Taken from the same two functions that shape the hull, so the footprint follows when those
    // sizes change. It leaves out the bowsprit, which reaches further forward.
    m.footprint = {hullLength(idx), hullBeam(idx)};
    return m;
}

// One mast with its square sail across the ship (the sheet lies in the y-z plane and bellies forward,
// along +x). Placed and scaled by the hull's "Sail" children, so the mast reaches down to the deck.
MeshData sail() {
    MeshBuilder b;
    constexpr int nz = 8, ny = 6;
    // The sheet is 1 wide at the foot and 0.92 at the head. The belly is 0.32 deep in the middle,
    // 55 percent of that at head and foot, and zero along the two side edges.
    auto surface = [](float zf, float yf) { // zf, yf in [-1, 1]
        const float y = 0.9f * yf;
        const float width = 0.5f * (0.92f + 0.08f * (1.f - yf) * 0.5f);
        const float belly = 0.32f * (1.f - zf * zf) * (0.55f + 0.45f * (1.f - yf * yf));
        return glm::vec3(belly, y, zf * width);
    };
    // Takes the normal from small differences of the surface on either side of the point. At the
    // edges this samples slightly outside [-1, 1], which the formulas allow. The result is turned
    // to face +x, so the whole sheet is lit as one side.
    auto normal = [&](float zf, float yf) {
        const float e = 0.01f;
        const glm::vec3 dz = surface(zf + e, yf) - surface(zf - e, yf);
        const glm::vec3 dy = surface(zf, yf + e) - surface(zf, yf - e);
        glm::vec3 n = glm::normalize(glm::cross(dy, dz));
        if (n.x < 0.f) n = -n;
        return n;
    };
    for (int j = 0; j < ny; ++j) {
        const Paint rowPaint = shade(j % 2 ? 1.0f : 0.94f);
        const Paint paints[3] = {rowPaint, rowPaint, rowPaint};
        for (int i = 0; i < nz; ++i) {
            const float z0 = -1.f + 2.f * static_cast<float>(i) / nz, z1 = -1.f + 2.f * static_cast<float>(i + 1) / nz;
            const float y0 = -1.f + 2.f * static_cast<float>(j) / ny, y1 = -1.f + 2.f * static_cast<float>(j + 1) / ny;
            const glm::vec3 p[4] = {surface(z0, y0), surface(z1, y0), surface(z1, y1), surface(z0, y1)};
            // Normals come from the surface, not from each triangle, so neighbouring cells agree
            // at shared corners and the cloth looks smooth.
            const glm::vec3 n[4] = {normal(z0, y0), normal(z1, y0), normal(z1, y1), normal(z0, y1)};
            const glm::vec3 ta[3] = {p[0], p[1], p[2]}, na[3] = {n[0], n[1], n[2]};
            const glm::vec3 tb[3] = {p[0], p[2], p[3]}, nb[3] = {n[0], n[2], n[3]};
            b.smoothTriangle(ta, na, paints);
            b.smoothTriangle(tb, nb, paints);
        }
    }
    // Spars and the mast are squeezed across so they look round once the sail is stretched wide.
    b.setPaint(kWood);
    b.tube({0.03f, 0.93f, -0.52f}, {0.03f, 0.93f, 0.52f}, 0.05f, 0.05f, 6, true);
    b.tube({0.05f, -0.92f, -0.5f}, {0.05f, -0.92f, 0.5f}, 0.04f, 0.04f, 6, true);
    // Stays in force for the mast and the lookout until resetTransform; the pennant after that
    // must not be squeezed.
    b.setTransform(glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, 0.42f)));
    // Reaches well below the sail's foot at -0.9, which leaves a length of bare mast to stand on
    // the deck.
    b.tube({-0.07f, -2.35f, 0.f}, {-0.07f, 1.45f, 0.f}, 0.09f, 0.06f, 8, true);
    b.setPaint(kDarkWood);
    b.cylinder({-0.07f, 1.08f, 0.f}, 0.17f, 0.17f, 0.1f, 8, true, true); // lookout
    b.resetTransform();
    b.setPaint(shade(1.15f));
    b.triangle({-0.07f, 1.62f, 0.f}, {-0.07f, 1.4f, 0.f}, {-0.6f, 1.5f, 0.f}, {0, 0, 1}); // pennant
    return b.finish(true);
}

// Broadside gun on its carriage; the barrel points along +z.
MeshData cannon(bool longBarrel) {
    MeshBuilder b;
    b.setPaint(kWood);
    b.box({0.f, 0.09f, -0.05f}, {0.15f, 0.07f, 0.24f});
    b.setPaint(kDarkWood);
    // Four wheels, each a short tube lying across the carriage: 0.05 wide, with a radius of 0.075.
    for (float x : {-0.17f, 0.17f})
        for (float z : {-0.2f, 0.12f}) b.tube({x - 0.025f, 0.07f, z}, {x + 0.025f, 0.07f, z}, 0.075f, 0.075f, 8, true);
    b.setPaint(shade(1.f));
    // Both guns share the carriage, and only the muzzle end moves. The muzzle band below is placed
    // from front, so it follows the barrel.
    const float front = longBarrel ? 0.75f : 0.45f;
    b.tube({0.f, 0.2f, -0.3f}, {0.f, 0.23f, front}, 0.11f, longBarrel ? 0.075f : 0.085f, 10, true);
    b.sphere({0.f, 0.2f, -0.33f}, glm::vec3(0.085f), 4, 8);
    b.setPaint(shade(1.35f));
    b.tube({0.f, 0.23f, front - 0.07f}, {0.f, 0.23f, front}, 0.1f, 0.1f, 10, true);
    b.setPaint(kBlack);
    b.cylinder({0.f, 0.23f, front + 0.001f}, 0.05f, 0.05f, 0.001f, 8, false, false);
    return b.finish(false);
}

// Mine launcher: a squat wide-mouthed barrel tilted up towards +z.
MeshData mortar() {
    MeshBuilder b;
    b.setPaint(kWood);
    b.cylinder({0.f, 0.f, 0.f}, 0.26f, 0.24f, 0.14f, 10, false, true);
    b.setPaint(shade(1.f));
    b.tube({0.f, 0.12f, -0.05f}, {0.f, 0.44f, 0.2f}, 0.17f, 0.2f, 12, true);
    b.setPaint(shade(1.3f));
    b.tube({0.f, 0.4f, 0.17f}, {0.f, 0.45f, 0.21f}, 0.215f, 0.215f, 12, true);
    b.setPaint(kBlack);
    // The dark mouth starts 0.001 beyond the end of the lip, so the two surfaces do not share a
    // plane and the black one shows.
    b.tube({0.f, 0.451f, 0.211f}, {0.f, 0.452f, 0.212f}, 0.15f, 0.15f, 10, true);
    return b.finish(false);
}

// The captain stands with his feet at the origin, facing +z; about 0.9 tall to the shoulders.
MeshData captainBody() {
    MeshBuilder b;
    b.setPaint(kDarkWood);
    // The legs end at 0.3 while the coat starts at 0.25, so the overlap hides the joint.
    for (float x : {-0.1f, 0.1f}) b.tube({x, 0.f, 0.f}, {x, 0.3f, 0.f}, 0.085f, 0.085f, 8, true);
    b.setPaint(shade(1.f));
    b.cylinder({0.f, 0.25f, 0.f}, 0.28f, 0.22f, 0.55f, 14, true, true);
    b.sphere({0.f, 0.79f, 0.f}, {0.26f, 0.1f, 0.22f}, 5, 12);
    b.setPaint(kBlack);
    // The coat has narrowed to about 0.26 at this height, so a belt of radius 0.28 stands out from
    // it.
    b.cylinder({0.f, 0.41f, 0.f}, 0.28f, 0.275f, 0.07f, 14, false, false);
    b.setPaint(kGold);
    b.box({0.f, 0.445f, 0.27f}, {0.05f, 0.035f, 0.02f});
    b.setPaint(fixedColor(0.96f, 0.94f, 0.9f));
    b.box({0.f, 0.64f, 0.225f}, {0.06f, 0.12f, 0.02f});
    b.setPaint(shade(0.9f));
    for (float s : {-1.f, 1.f}) b.tube({s * 0.25f, 0.76f, 0.f}, {s * 0.34f, 0.44f, 0.07f}, 0.075f, 0.065f, 8, true);
    b.setPaint(kSkin);
    for (float s : {-1.f, 1.f}) b.sphere({s * 0.35f, 0.4f, 0.08f}, glm::vec3(0.07f), 4, 8);
    return b.finish(false);
}

MeshData captainHead() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    // The face looks along +z like the body. The nose and eyes below are small spheres centred
    // near this surface, so only part of each sticks out.
    b.sphere({0.f, 0.04f, 0.f}, glm::vec3(0.25f), 10, 16);
    b.setPaint(shade(0.94f));
    b.sphere({0.f, 0.02f, 0.25f}, glm::vec3(0.045f), 4, 8);
    b.setPaint(kBlack);
    for (float s : {-1.f, 1.f}) b.sphere({s * 0.085f, 0.09f, 0.215f}, glm::vec3(0.035f), 4, 8);
    return b.finish(false);
}

// A brim around the hat's base whose outer edge follows `radius(angle)` and rises by `lift(angle)`.
void brim(MeshBuilder& b, float inner, const std::function<float(float)>& radius,
          const std::function<float(float)>& lift, int segments) {
    // The last segment ends at a full turn instead of wrapping to index 0, so radius and lift must
    // give the same value at 0 and 2 pi or the brim will not close.
    for (int k = 0; k < segments; ++k) {
        const float a0 = 2.f * kPi * static_cast<float>(k) / static_cast<float>(segments);
        const float a1 = 2.f * kPi * static_cast<float>(k + 1) / static_cast<float>(segments);
        const glm::vec3 p0(std::sin(a0) * inner, 0.f, std::cos(a0) * inner);
        const glm::vec3 p1(std::sin(a1) * inner, 0.f, std::cos(a1) * inner);
        const glm::vec3 q0(std::sin(a0) * radius(a0), lift(a0), std::cos(a0) * radius(a0));
        const glm::vec3 q1(std::sin(a1) * radius(a1), lift(a1), std::cos(a1) * radius(a1));
        b.quad(p0, q0, q1, p1, {0, 1, 0});
    }
}

MeshData tricorn() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.dome({0.f, 0.f, 0.f}, {0.21f, 0.22f, 0.21f}, 5, 14);
    b.setPaint(shade(0.85f));
    // Both waves peak at 0, 120 and 240 degrees, giving three corners with one at the front. A
    // corner reaches 0.44 and rises to 0.16; halfway between corners the brim is 0.24 wide and
    // 0.04 high. With 30 segments each corner falls on a vertex and stays sharp. The inner radius
    // of 0.18 tucks the brim under the dome.
    brim(b, 0.18f, [](float a) { return 0.34f + 0.1f * std::cos(3.f * a); },
         [](float a) { return 0.1f + 0.06f * std::cos(3.f * a); }, 30);
    b.setPaint(kGold);
    b.sphere({0.f, 0.06f, 0.24f}, glm::vec3(0.04f), 3, 6);
    return b.finish(true);
}

MeshData bicorne() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    // Wide along x and thin along z, so the hat's points lie over the shoulders.
    b.dome({0.f, 0.f, 0.f}, {0.46f, 0.24f, 0.13f}, 5, 16);
    b.setPaint(kGold);
    b.sphere({0.f, 0.1f, 0.125f}, {0.06f, 0.06f, 0.02f}, 3, 8);
    b.box({0.f, 0.015f, 0.f}, {0.44f, 0.015f, 0.135f});
    return b.finish(false);
}

MeshData bandana() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.dome({0.f, -0.07f, 0.f}, {0.265f, 0.2f, 0.265f}, 5, 14);
    // The knot sits at the back of the head, and both tails start from its centre so they stay
    // joined to it.
    b.sphere({0.f, 0.f, -0.27f}, glm::vec3(0.06f), 3, 6);
    b.setPaint(shade(0.88f));
    b.tube({0.f, 0.f, -0.27f}, {0.08f, -0.22f, -0.36f}, 0.04f, 0.025f, 5, true);
    b.tube({0.f, 0.f, -0.27f}, {-0.06f, -0.24f, -0.33f}, 0.04f, 0.025f, 5, true);
    b.setPaint(shade(1.5f));
    for (int k = 0; k < 5; ++k) {
        const float a = 2.f * kPi * static_cast<float>(k) / 5.f + 0.3f;
        // At this height the cloth is about 0.19 from the axis, so dots centred at 0.18 are half
        // sunk and show as raised spots.
        b.sphere({std::sin(a) * 0.18f, 0.07f, std::cos(a) * 0.18f}, glm::vec3(0.035f), 2, 5);
    }
    return b.finish(false);
}

MeshData cap() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.cylinder({0.f, -0.02f, 0.f}, 0.24f, 0.27f, 0.13f, 16, false, true);
    b.setPaint(fixedColor(0.1f, 0.1f, 0.12f, 0.3f));
    // The peak covers only the front 110 degrees, centred on +z, and starts inside the cap's wall
    // so no gap shows.
    b.annulus(0.0f, 0.2f, 0.36f, -55.f, 55.f, 8, 1.f, 1.f);
    b.setPaint(kGold);
    b.box({0.f, 0.05f, 0.255f}, {0.04f, 0.03f, 0.01f});
    return b.finish(true);
}

MeshData crown() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.tube({0.f, -0.02f, 0.f}, {0.f, 0.12f, 0.f}, 0.23f, 0.25f, 16, false);
    for (int k = 0; k < 5; ++k) {
        const float a = 2.f * kPi * static_cast<float>(k) / 5.f;
        // Set again on every pass, because the jewel at the end of the previous one leaves the
        // builder on red.
        b.setPaint(shade(1.f));
        b.cylinder({std::sin(a) * 0.24f, 0.11f, std::cos(a) * 0.24f}, 0.055f, 0.f, 0.14f, 6, false, false);
        b.setPaint(fixedColor(0.85f, 0.1f, 0.15f));
        b.sphere({std::sin(a) * 0.245f, 0.05f, std::cos(a) * 0.245f}, glm::vec3(0.03f), 3, 6);
    }
    return b.finish(true);
}

// Danger-zone wall: an open cylinder of radius 1, 6 units tall, fading upwards, in vertical bands.
MeshData zoneWall() {
    MeshBuilder b;
    constexpr int kSeg = 120;
    constexpr float kHeight = 6.f;
    for (int k = 0; k < kSeg; ++k) {
        const float a0 = 2.f * kPi * static_cast<float>(k) / kSeg, a1 = 2.f * kPi * static_cast<float>(k + 1) / kSeg;
        const glm::vec3 n0(std::sin(a0), 0.f, std::cos(a0)), n1(std::sin(a1), 0.f, std::cos(a1));
        // Alternate segments are slightly fainter. kSeg has to stay even, or two equal bands would
        // meet where the circle closes.
        const float band = k % 2 ? 1.f : 0.9f;
        // Three rows: a bright foot, the fading body, a faint top.
        const float ys[4] = {-0.3f, 0.5f, 3.f, kHeight};
        const float as[4] = {1.f, 0.9f, 0.35f, 0.f};
        for (int r = 0; r < 3; ++r) {
            // The top of one row uses the same opacity as the bottom of the next, so the fade has
            // no visible steps.
            Paint lo = shade(1.f, as[r] * band), hi = shade(1.f, as[r + 1] * band);
            const glm::vec3 a(n0.x, ys[r], n0.z), c(n1.x, ys[r], n1.z), d(n1.x, ys[r + 1], n1.z), e(n0.x, ys[r + 1], n0.z);
            const glm::vec3 ta[3] = {a, c, d}, na[3] = {n0, n1, n1};
            const glm::vec3 tb[3] = {a, d, e}, nb[3] = {n0, n1, n0};
            const Paint pa[3] = {lo, lo, hi}, pb[3] = {lo, hi, hi};
            b.smoothTriangle(ta, na, pa);
            b.smoothTriangle(tb, nb, pb);
        }
    }
    return b.finish(true);
}

MeshData ringMesh(float inner, int segments, float alphaInner) {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    // The outer edge is always at radius 1, so scaling the mesh by a distance puts the rim at that
    // distance. The band scales along with it: an inner radius of 0.975 on a ring scaled to 40 is
    // 1 unit wide.
    b.annulus(0.f, inner, 1.f, 0.f, 360.f, segments, alphaInner, 1.f);
    return b.finish(true);
}

// A sector of the range ring, centred on `centreDeg` (0 = ahead), faint inside and bright at the rim.
MeshData arc(float centreDeg, float halfDeg) {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    // The fill brightens from 0.05 to 0.55 and stops at 0.93, where the solid rim takes over, so
    // the two do not overlap. halfDeg counts to each side: a centre of 180 with 45 covers 135 to
    // 225 degrees.
    b.annulus(0.02f, 0.f, 0.93f, centreDeg - halfDeg, centreDeg + halfDeg, 24, 0.05f, 0.55f);
    b.annulus(0.02f, 0.93f, 1.f, centreDeg - halfDeg, centreDeg + halfDeg, 24, 1.f, 1.f);
    return b.finish(true);
}

// Steering arrow flat on the water, pointing along +z ahead of the ship.
MeshData arrow() {
    MeshBuilder b;
    const glm::vec3 up(0, 1, 0);
    b.setPaint(shade(1.f, 0.8f));
    // The shaft begins 2 units from the origin, which keeps it ahead of the ship's centre, and
    // ends at 3.2, exactly where the head starts.
    b.quad({-0.22f, 0.f, 2.0f}, {0.22f, 0.f, 2.0f}, {0.22f, 0.f, 3.2f}, {-0.22f, 0.f, 3.2f}, up);
    b.setPaint(shade(1.f));
    b.triangle({-0.75f, 0.f, 3.2f}, {0.75f, 0.f, 3.2f}, {0.f, 0.f, 4.2f}, up);
    return b.finish(true);
}

MeshData chainshot() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.sphere({-0.32f, 0.f, 0.f}, glm::vec3(0.17f), 6, 10);
    b.sphere({0.32f, 0.f, 0.f}, glm::vec3(0.17f), 6, 10);
    b.setPaint(shade(0.7f));
    for (int i = 0; i < 4; ++i) {
        // Links are 0.11 long and start every 0.13, leaving small gaps that read as a chain. The
        // first and last run into the balls, whose inner edges are at -0.15 and 0.15.
        const float x = -0.2f + 0.13f * static_cast<float>(i);
        b.tube({x, 0.f, 0.f}, {x + 0.11f, 0.f, 0.f}, 0.035f, 0.035f, 5, true);
    }
    return b.finish(false);
}

MeshData mine() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.sphere({0.f, 0.25f, 0.f}, glm::vec3(0.42f), 8, 12);
    b.setPaint(shade(0.8f));
    const glm::vec3 dirs[8] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1},
                               {0.6f, 0.7f, 0.4f}, {-0.6f, 0.7f, -0.4f}, {0.4f, 0.7f, -0.6f}, {-0.4f, 0.7f, 0.6f}};
    for (const glm::vec3& d0 : dirs) {
        // The listed directions are not all of length 1; normalising gives every spike the same
        // reach. They start at 0.38, inside the body's radius of 0.42, so their feet are hidden.
        const glm::vec3 d = glm::normalize(d0);
        const glm::vec3 c(0.f, 0.25f, 0.f);
        b.tube(c + d * 0.38f, c + d * 0.62f, 0.06f, 0.03f, 5, true);
    }
    b.setPaint(fixedColor(1.f, 0.18f, 0.12f));
    b.sphere({0.f, 0.7f, 0.f}, glm::vec3(0.08f), 4, 8);
    b.setPaint(shade(0.6f));
    b.cylinder({0.f, -0.1f, 0.f}, 0.5f, 0.5f, 0.08f, 16, true, true); // float ring at the waterline
    return b.finish(false);
}

MeshData barrel() {
    MeshBuilder b;
    constexpr int kRings = 6;
    const glm::vec3 c(0.f, 0.f, 0.f);
    for (int i = 0; i < kRings; ++i) {
        const float t0 = static_cast<float>(i) / kRings, t1 = static_cast<float>(i + 1) / kRings;
        // Bulges from 0.32 at the ends to 0.39 in the middle. Neighbouring rings evaluate the same
        // t at their joint, so the staves meet without a step.
        auto radius = [](float t) { return 0.32f + 0.07f * std::sin(t * kPi); };
        b.setPaint(shade(i % 2 ? 1.f : 0.92f));
        b.tube(c + glm::vec3(0, -0.42f + 0.84f * t0, 0), c + glm::vec3(0, -0.42f + 0.84f * t1, 0), radius(t0),
               radius(t1), 14, false);
    }
    b.setPaint(kDarkWood);
    // The barrel is at most about 0.36 wide in radius where the hoops sit, so at 0.375 they stand
    // just outside it.
    for (float y : {-0.3f, 0.28f})
        b.cylinder({0.f, y, 0.f}, 0.375f, 0.375f, 0.05f, 14, false, false);
    b.setPaint(shade(0.8f));
    // Supplies the lid and the bottom. Its wall is hidden, as it is never wider than the staves
    // around it.
    b.cylinder({0.f, -0.42f, 0.f}, 0.32f, 0.32f, 0.84f, 14, true, true);
    return b.finish(false);
}

// Water thrown up where a shot lands: a crown of droplet spikes round a central column.
MeshData splash() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    b.cylinder({0.f, 0.f, 0.f}, 0.22f, 0.f, 1.3f, 8, false, false);
    for (int k = 0; k < 9; ++k) {
        const float a = 2.f * kPi * static_cast<float>(k) / 9.f;
        const glm::vec3 foot(std::sin(a) * 0.35f, 0.f, std::cos(a) * 0.35f);
        // Spikes lean outwards, from 0.35 at the foot to 0.7 at the tip, and end at uneven heights
        // between 0.35 and 0.85.
        const glm::vec3 tip(std::sin(a) * 0.7f, 0.6f + 0.25f * hashNoise(k, 1), std::cos(a) * 0.7f);
        b.tube(foot, tip, 0.1f, 0.02f, 5, false);
    }
    b.setPaint(shade(1.f, 0.6f));
    b.annulus(0.02f, 0.2f, 0.95f, 0.f, 360.f, 16, 1.f, 0.f);
    return b.finish(true);
}

// Muzzle flash: a bright cone along +z with side petals.
MeshData flash() {
    MeshBuilder b;
    b.setPaint(shade(1.3f));
    // Starts at 0.45 along +z and 0.25 up, close to the muzzle of the short cannon mesh, which
    // ends at 0.45 and 0.23.
    b.tube({0.f, 0.25f, 0.45f}, {0.f, 0.25f, 1.5f}, 0.22f, 0.f, 8, false);
    b.setPaint(shade(1.1f, 0.8f));
    for (int k = 0; k < 4; ++k) {
        // The extra 0.4 radians turns the four petals off the vertical and horizontal axes.
        const float a = 2.f * kPi * static_cast<float>(k) / 4.f + 0.4f;
        b.tube({0.f, 0.25f, 0.5f}, {std::sin(a) * 0.45f, 0.25f + std::cos(a) * 0.45f, 0.95f}, 0.12f, 0.f, 5, false);
    }
    b.setPaint(fixedColor(1.f, 1.f, 0.85f, 0.3f));
    b.sphere({0.f, 0.25f, 0.55f}, glm::vec3(0.2f), 4, 8);
    return b.finish(true);
}

// Explosion star: spikes in all directions round a bright core.
MeshData burst() {
    MeshBuilder b;
    b.setPaint(fixedColor(1.f, 0.95f, 0.7f, 0.4f));
    b.sphere(glm::vec3(0.f), glm::vec3(0.3f), 6, 10);
    b.setPaint(shade(1.f));
    for (int k = 0; k < 14; ++k) {
        // Spreads the spikes evenly over a sphere: the cosine of t drops in equal steps, from 0.93
        // at k = 0 to -0.93 at k = 13, while a turns by the golden angle of about 137.5 degrees,
        // so neighbours never line up.
        const float t = std::acos(1.f - 2.f * (static_cast<float>(k) + 0.5f) / 14.f);
        const float a = static_cast<float>(k) * 2.39996f;
        const glm::vec3 d(std::sin(t) * std::sin(a), std::cos(t), std::sin(t) * std::cos(a));
        // Each spike starts inside the core of radius 0.3 and ends between 0.55 and 0.95 from the
        // centre.
        b.tube(d * 0.15f, d * (0.75f + 0.2f * hashNoise(k, 9)), 0.13f, 0.f, 5, false);
    }
    return b.finish(true);
}

MeshData bubbles() {
    MeshBuilder b;
    b.setPaint(shade(1.f));
    for (int k = 0; k < 9; ++k) {
        const float a = static_cast<float>(k) * 2.39996f;
        // The inner bracket maps the noise from [-1, 1] to [0, 1], so bubbles lie 0.2 to 0.7 from
        // the centre. Their size on the next line works the same way and stays between 0.08 and
        // 0.15.
        const float r = 0.2f + 0.5f * (0.5f + 0.5f * hashNoise(k, 2));
        const float s = 0.08f + 0.07f * (0.5f + 0.5f * hashNoise(k, 4));
        b.sphere({std::sin(a) * r, 0.1f + 0.15f * static_cast<float>(k % 3), std::cos(a) * r}, glm::vec3(s), 4, 8);
    }
    b.setPaint(shade(1.f, 0.5f));
    b.annulus(0.03f, 0.f, 1.f, 0.f, 360.f, 16, 1.f, 0.f);
    return b.finish(true);
}

// Holds a std::function, so a row can name a builder directly or wrap one that needs arguments,
// such as hullMesh(3).
struct Entry {
    std::string_view name;
    std::function<MeshData()> build;
};

// The single list behind meshNames and buildMesh, so a new shape needs just one row here. Building
// the list runs no builder. Names should stay literals: meshNames and the callbacks in addMeshes
// keep views of them.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {"island", island},
        {"hull0", [] { return hullMesh(0); }},
        {"hull1", [] { return hullMesh(1); }},
        {"hull2", [] { return hullMesh(2); }},
        {"hull3", [] { return hullMesh(3); }},
        {"hull4", [] { return hullMesh(4); }},
        {"hull5", [] { return hullMesh(5); }},
        {"sail", sail},
        {"cannon", [] { return cannon(false); }},
        {"cannonLong", [] { return cannon(true); }},
        {"mortar", mortar},
        {"captainBody", captainBody},
        {"captainHead", captainHead},
        {"tricorn", tricorn},
        {"bicorne", bicorne},
        {"bandana", bandana},
        {"cap", cap},
        {"crown", crown},
        {"zoneWall", zoneWall},
        {"zoneRing", [] { return ringMesh(0.985f, 160, 1.f); }},
        {"ring", [] { return ringMesh(0.975f, 120, 1.f); }},
        {"arcForward", [] { return arc(0.f, 35.f); }},
        {"arcBack", [] { return arc(180.f, 45.f); }},
        {"arrow", arrow},
        {"chainshot", chainshot},
        {"mine", mine},
        {"barrel", barrel},
        {"splash", splash},
        {"flash", flash},
        {"burst", burst},
        {"bubbles", bubbles},
    };
    return list;
}

} // namespace

const std::vector<std::string_view>& meshNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Entry& e : entries()) out.push_back(e.name);
        return out;
    }();
    return names;
}

// Runs the builder afresh on each call and keeps no copy. An unknown name gives an empty MeshData,
// not an error.
MeshData buildMesh(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name) return e.build();
    return {};
}

void addMeshes(eng::MeshLibrary& library) {
    // The callback captures the view by value; capturing the loop variable by reference would
    // leave it dangling once the loop moves on.
    for (std::string_view name : meshNames()) library.add(std::string(name), [name] { return buildMesh(name); });
}

} // namespace game::art
