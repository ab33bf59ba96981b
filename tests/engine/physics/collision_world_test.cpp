/*
 * Checks collision handling from single shape pairs up to whole scenes: overlap, horizontal
 * separation, trigger contacts, push-out and rays. Small builders make collider lists, tables hold
 * cases worked out by hand, and random scenes are compared with independent geometry or a
 * brute-force reference. Scene tests go through a stepper that passes the list to the world, which
 * moves pushed colliders in place and rewrites the lists of begun pairs and pushes. The world
 * remembers touching pairs between steps and answers rays from the last step, so the order of
 * edits, steps and rays matters. Positions needed from before a push must be copied first.
 */
#include "engine/physics/collision_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "engine/physics/shapes.h"
#include "tests/support/case_name.h"

namespace eng::phys {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// --- Builders --------------------------------------------------------------------------------------------

ColliderProxy sphere(glm::vec3 c, float r) {
    ColliderProxy p;
    p.shape = Shape::Sphere;
    p.center = c;
    p.radius = r;
    return p;
}

// Stands upright along y, and the height is the full height, centred on c: with height 2 at the
// origin the caps lie at y = 1 and y = -1. The box builder below takes half sizes instead, so the
// two are easy to mix up.
ColliderProxy cylinder(glm::vec3 c, float r, float height) {
    ColliderProxy p;
    p.shape = Shape::Cylinder;
    p.center = c;
    p.radius = r;
    p.height = height;
    return p;
}

// Half extents are measured along the box's own axes, before rotation. The default quaternion is
// written w first, so (1, 0, 0, 0) means no turn.
ColliderProxy box(glm::vec3 c, glm::vec3 half, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    ColliderProxy p;
    p.shape = Shape::Box;
    p.center = c;
    p.halfExtents = half;
    p.rotation = rotation;
    return p;
}

// angleAxis needs a unit axis, so the axis is normalised here and callers may pass one of any
// length except zero.
glm::quat turn(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

// Works on a copy, so the shape passed in can be reused. Body 0 marks a collider that belongs to
// no moving body: it is never pushed. Ids must differ within a scene, since contacts are
// remembered by id.
ColliderProxy with(ColliderProxy p, uint64_t id, uint64_t body = 0, bool trigger = false, uint8_t layer = 0) {
    p.id = id;
    p.body = body;
    p.trigger = trigger;
    p.layer = layer;
    return p;
}

// Shifts a copy, so a test can try a separation without disturbing its case data.
ColliderProxy moved(ColliderProxy p, glm::vec3 by) {
    p.center += by;
    return p;
}

using IdPairs = std::set<std::pair<uint64_t, uint64_t>>; // collider id pairs, smaller id first

// Runs one step and returns the begun pairs as collider id pairs, which survive reordering.
struct Stepper {
    // Holds the pairs that touched in the previous step, so each test makes its own stepper to
    // start with no remembered contacts.
    CollisionWorld world;           // the world under test
    std::vector<ContactPair> begun; // last step's begun pairs
    std::vector<BodyPush> pushes;   // last step's pushes

    // The list is taken by mutable reference because the step writes pushed positions back into
    // it. The begun and pushes members describe this step only, so read them before stepping
    // again.
    IdPairs step(std::vector<ColliderProxy>& proxies) {
        world.step(proxies, begun, pushes);
        IdPairs ids;
        for (const ContactPair& c : begun) {
            // Pairs hold indices into the list just stepped, the smaller index first. After a
            // shuffle the smaller index may carry the larger id, hence the separate ordering by id
            // below.
            EXPECT_LT(c.a, c.b);
            EXPECT_LT(c.b, proxies.size());
            ids.insert(std::minmax(proxies[c.a].id, proxies[c.b].id));
        }
        // The set drops repeats, so a pair reported twice leaves it smaller than the reported
        // list.
        EXPECT_EQ(ids.size(), begun.size()) << "a pair began twice in one step";
        return ids;
    }
};

// --- Independent geometry for checking the pair tests --------------------------------------------------
// Closest-point projections and support functions in double precision. Alternating projections between two
// convex sets converge to a closest pair, which gives either a common point (overlap) or a separating plane.

struct Exact {
    Shape shape;     // which fields apply
    glm::dvec3 c;    // centre, world units
    double r;        // sphere / cylinder radius, world units
    double hh;       // cylinder half height, world units
    glm::dvec3 he;   // box half extents, world units
    glm::dmat3 axes; // box axes (columns)
};

// Copies a collider into double precision with every size reduced by the given amount. Sizes stop
// at zero, so a shape thinner than the shrink becomes a point, line or plate instead of turning
// inside out.
Exact exactOf(const ColliderProxy& p, double shrink) {
    // The rotation is normalised first because the projection below uses the transposed matrix as
    // its inverse, which holds only for unit, perpendicular axes.
    const glm::dmat3 axes(glm::mat3_cast(glm::normalize(p.rotation)));
    return {p.shape,
            glm::dvec3(p.center),
            std::max(p.radius - shrink, 0.0),
            std::max(p.height * 0.5 - shrink, 0.0),
            glm::max(glm::dvec3(p.halfExtents) - shrink, glm::dvec3(0.0)),
            axes};
}

// Gives the point of the shape nearest to x, or x itself when it is already inside. The result
// always lies in the shape, which the distance estimate below relies on.
glm::dvec3 project(const Exact& s, glm::dvec3 x) {
    switch (s.shape) {
    case Shape::Sphere: {
        const glm::dvec3 d = x - s.c;
        const double len = glm::length(d);
        // A point at the exact centre takes the first branch, so the division never meets a zero
        // length.
        return len <= s.r ? x : s.c + d * (s.r / len);
    }
    case Shape::Cylinder: {
        // For an upright cylinder the nearest point splits into two independent parts: pull the
        // horizontal offset back to the radius, and clamp the height between the caps.
        glm::dvec2 h{x.x - s.c.x, x.z - s.c.z};
        const double len = glm::length(h);
        if (len > s.r) h *= s.r / len;
        return {s.c.x + h.x, std::clamp(x.y, s.c.y - s.hh, s.c.y + s.hh), s.c.z + h.y};
    }
    case Shape::Box: {
        // Turns the point into the box's frame, clamps it there and turns it back. In that frame
        // the box is aligned with the axes, so clamping each coordinate gives the nearest point.
        const glm::dvec3 local = glm::transpose(s.axes) * (x - s.c);
        return s.c + s.axes * glm::clamp(local, -s.he, s.he);
    }
    }
    // Reached only with a shape value outside the three cases.
    return x;
}

double support(const Exact& s, glm::dvec3 n) { // max of n . x over the shape
    switch (s.shape) {
    case Shape::Sphere: return glm::dot(s.c, n) + s.r * glm::length(n);
    // The disc contributes its radius times the horizontal length of n, the half height works
    // against the vertical part. The direction need not have length 1; the result scales with it.
    case Shape::Cylinder: return glm::dot(s.c, n) + s.r * std::hypot(n.x, n.z) + s.hh * std::abs(n.y);
    case Shape::Box:
        return glm::dot(s.c, n) + s.he.x * std::abs(glm::dot(s.axes[0], n)) +
               s.he.y * std::abs(glm::dot(s.axes[1], n)) + s.he.z * std::abs(glm::dot(s.axes[2], n));
    }
    return 0.0;
}

// Distance estimate between two shapes after alternating projections; `n` gets the last a - b.
double closestPair(const Exact& a, const Exact& b, glm::dvec3& n) {
    // Starts from the centres and projects back and forth. Both points stay inside their shapes,
    // so the result is never below the true distance: stopping after 800 rounds can overstate a
    // gap but cannot invent an overlap.
    glm::dvec3 pb = b.c, pa = a.c;
    for (int i = 0; i < 800; ++i) {
        pa = project(a, pb);
        pb = project(b, pa);
    }
    n = pa - pb;
    return glm::length(n);
}

// Unsure covers pairs that touch or nearly touch, where rounding could tip the answer either way.
// Callers must not treat it as either result.
enum class Verdict { Overlap, Apart, Unsure };

// Proven overlap: the shapes shrunk by `margin` still share a point. Proven apart: a plane separates them
// with a gap above `margin`.
Verdict judge(const ColliderProxy& a, const ColliderProxy& b, double margin = 1e-4) {
    glm::dvec3 n{0.0};
    // A residue below 1e-7 is far smaller than the margin of 1e-4 taken off both shapes, so the
    // full-size shapes certainly share points.
    if (closestPair(exactOf(a, margin), exactOf(b, margin), n) < 1e-7) return Verdict::Overlap;
    const Exact ea = exactOf(a, 0.0), eb = exactOf(b, 0.0);
    // Equal points would give a zero vector to divide by, and no direction to test.
    if (closestPair(ea, eb, n) > 0.0) {
        n /= glm::length(n);
        // The lowest point of a along n is -support(ea, -n) and the highest of b is support(eb,
        // n); their difference is the gap. Unit spheres at x = 3 and x = 0 give 2 - 1 = 1. Such a
        // gap proves the shapes apart for any n, even if the projections had not fully settled.
        if (-support(ea, -n) - support(eb, n) > margin) return Verdict::Apart;
    }
    return Verdict::Unsure;
}

// Picks the three shapes with equal chance. The spread bounds the centre on each axis, and the
// sizes are radii and half lengths, so small spreads with large sizes give many overlaps.
ColliderProxy randomShape(std::mt19937& rng, float spread, float minSize, float maxSize) {
    std::uniform_real_distribution<float> pos(-spread, spread), size(minSize, maxSize), unit(-1.f, 1.f);
    const auto pick = std::uniform_int_distribution<int>(0, 2)(rng);
    const glm::vec3 c{pos(rng), pos(rng), pos(rng)};
    if (pick == 0) return sphere(c, size(rng));
    // The factor 2 turns a drawn half height into the full height the builder expects.
    if (pick == 1) return cylinder(c, size(rng), 2.f * size(rng));
    glm::vec3 axis{unit(rng), unit(rng), unit(rng)};
    // A very short axis is replaced before it is normalised; a zero one would make the whole
    // rotation NaN.
    if (glm::length(axis) < 0.1f) axis = {0, 1, 0};
    return box(c, {size(rng), size(rng), size(rng)}, turn(unit(rng) * 180.f, axis));
}

// --- Pair tests ------------------------------------------------------------------------------------------

struct PairCase {
    std::string name; // what the case is about
    ColliderProxy a;  // first shape
    ColliderProxy b;  // second shape
    bool overlapping; // expected overlaps(a, b)
};
// GoogleTest finds this by its name and argument types and prints the case name when a test fails,
// in place of the raw bytes of the struct.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class OverlapTable : public testing::TestWithParam<PairCase> {};

// Each case is asked in both orders, so an answer that depends on which shape comes first fails.
TEST_P(OverlapTable, MatchesGeometryBothWaysRound) {
    const PairCase& c = GetParam();
    EXPECT_EQ(overlaps(c.a, c.b), c.overlapping);
    EXPECT_EQ(overlaps(c.b, c.a), c.overlapping);
}

// Turned by this, a box with half extents of 1 points an edge along x and reaches 1.414 there
// instead of 1. Many of the expected values below follow from that.
const glm::quat kYaw45 = turn(45.f, {0, 1, 0});
const float kRoot2 = std::sqrt(2.f);

// Cases come in near pairs on either side of a limit, and exact touching counts as overlap. Sphere
// against cylinder rim: from (2.6, 1.6) to the rim at (2, 1) is 0.85, inside radius 1; from (2.8,
// 1.8) it is 1.13, outside. Turned box against cylinder: the limit is 1.414 + 0.5 = 1.914, between
// 1.9 and 1.95. In the tilted slices the cylinder's near side is at x = 0.25 with radius 0.1 and
// at 0.2 with radius 0.15, either side of 0.214.
INSTANTIATE_TEST_SUITE_P(
    AllShapePairs, OverlapTable,
    testing::Values(
        PairCase{"SphereSphereOverlap", sphere({0, 0, 0}, 1), sphere({1.5f, 0, 0}, 1), true},
        PairCase{"SphereSphereTouch", sphere({0, 0, 0}, 1), sphere({2, 0, 0}, 1), true},
        PairCase{"SphereSphereApart", sphere({0, 0, 0}, 1), sphere({2.01f, 0, 0}, 1), false},
        PairCase{"SphereSphereApartDiagonal", sphere({0, 0, 0}, 1), sphere({1.5f, 1.5f, 0}, 1), false},
        PairCase{"SphereCylinderSideTouch", sphere({3, 0, 0}, 1), cylinder({0, 0, 0}, 2, 2), true},
        PairCase{"SphereCylinderSideApart", sphere({3.01f, 0, 0}, 1), cylinder({0, 0, 0}, 2, 2), false},
        PairCase{"SphereCylinderCapTouch", sphere({0, 2, 0}, 1), cylinder({0, 0, 0}, 2, 2), true},
        PairCase{"SphereCylinderCapApart", sphere({0, 2.01f, 0}, 1), cylinder({0, 0, 0}, 2, 2), false},
        PairCase{"SphereCylinderRimOverlap", sphere({2.6f, 1.6f, 0}, 1), cylinder({0, 0, 0}, 2, 2), true},
        PairCase{"SphereCylinderRimApart", sphere({2.8f, 1.8f, 0}, 1), cylinder({0, 0, 0}, 2, 2), false},
        PairCase{"SphereBoxFaceTouch", sphere({2, 0, 0}, 1), box({0, 0, 0}, {1, 1, 1}), true},
        PairCase{"SphereBoxCornerOverlap", sphere({1.5f, 1.5f, 1.5f}, 1), box({0, 0, 0}, {1, 1, 1}), true},
        PairCase{"SphereBoxCornerApart", sphere({1.6f, 1.6f, 1.6f}, 1), box({0, 0, 0}, {1, 1, 1}), false},
        PairCase{"SphereBoxUnrotatedApart", sphere({1.3f, 0, 0}, 0.2f), box({0, 0, 0}, {1, 1, 1}), false},
        PairCase{"SphereBoxRotatedCornerReaches", sphere({1.3f, 0, 0}, 0.2f), box({0, 0, 0}, {1, 1, 1}, kYaw45), true},
        PairCase{"SphereBoxRotatedApart", sphere({kRoot2 + 0.21f, 0, 0}, 0.2f), box({0, 0, 0}, {1, 1, 1}, kYaw45),
                 false},
        PairCase{"CylinderCylinderSideTouch", cylinder({0, 0, 0}, 1, 2), cylinder({0, 0, 3}, 2, 2), true},
        PairCase{"CylinderCylinderSideApart", cylinder({0, 0, 0}, 1, 2), cylinder({0, 0, 3.01f}, 2, 2), false},
        PairCase{"CylinderCylinderStackedTouch", cylinder({0, 0, 0}, 1, 2), cylinder({0.5f, 2, 0}, 1, 2), true},
        PairCase{"CylinderCylinderStackedApart", cylinder({0, 0, 0}, 1, 2), cylinder({0.5f, 2.01f, 0}, 1, 2), false},
        PairCase{"CylinderBoxFaceTouch", cylinder({1.5f, 0, 0}, 0.5f, 1), box({0, 0, 0}, {1, 1, 1}), true},
        PairCase{"CylinderBoxRotatedCorner", cylinder({1.9f, 0, 0}, 0.5f, 2), box({0, 0, 0}, {1, 1, 1}, kYaw45), true},
        PairCase{"CylinderBoxRotatedApart", cylinder({1.95f, 0, 0}, 0.5f, 2), box({0, 0, 0}, {1, 1, 1}, kYaw45), false},
        // A box tilted 45 degrees about z is a diamond in x–y: at y = 1.2 it reaches only |x| <= 0.214.
        PairCase{"CylinderBoxTiltedSliceApart", cylinder({0.35f, 1.3f, 0}, 0.1f, 0.2f),
                 box({0, 0, 0}, {1, 1, 1}, turn(45.f, {0, 0, 1})), false},
        PairCase{"CylinderBoxTiltedSliceOverlap", cylinder({0.35f, 1.3f, 0}, 0.15f, 0.2f),
                 box({0, 0, 0}, {1, 1, 1}, turn(45.f, {0, 0, 1})), true},
        PairCase{"CylinderBoxAbove", cylinder({0, 2.6f, 0}, 3, 1), box({0, 0, 0}, {1, 2, 1}), false},
        PairCase{"CylinderBoxTallBoxThroughBand", cylinder({0.6f, 0, 0}, 0.2f, 1), box({0, 0, 0}, {0.5f, 10, 0.5f}),
                 true},
        PairCase{"CylinderBoxBoxInside", cylinder({0, 0, 0}, 5, 5), box({0.5f, 0, 0}, {1, 1, 1}, kYaw45), true},
        PairCase{"BoxBoxFaceTouch", box({0, 0, 0}, {1, 1, 1}), box({2, 0, 0}, {1, 1, 1}), true},
        PairCase{"BoxBoxApart", box({0, 0, 0}, {1, 1, 1}), box({2.01f, 0, 0}, {1, 1, 1}), false},
        PairCase{"BoxBoxRotatedCorner", box({0, 0, 0}, {1, 1, 1}, kYaw45), box({2.4f, 0, 0}, {1, 1, 1}), true},
        PairCase{"BoxBoxRotatedApart", box({0, 0, 0}, {1, 1, 1}, kYaw45), box({2.45f, 0, 0}, {1, 1, 1}), false},
        // Crossed edges: only the cross product of the two edge directions (x) separates these.
        PairCase{"BoxBoxEdgeEdgeOverlap", box({0, 0, 0}, {1, 1, 1}, kYaw45),
                 box({2 * kRoot2 - 0.01f, 0, 0}, {1, 1, 1}, turn(45.f, {0, 0, 1})), true},
        PairCase{"BoxBoxEdgeEdgeApart", box({0, 0, 0}, {1, 1, 1}, kYaw45),
                 box({2 * kRoot2 + 0.01f, 0, 0}, {1, 1, 1}, turn(45.f, {0, 0, 1})), false}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(Overlap, AgreesWithIndependentGeometryOnRandomPairs) {
    // The fixed seed makes a failing pair, named by its number in the message, come up again on
    // the next run.
    std::mt19937 rng(7);
    int proven[2] = {0, 0}; // overlap, apart
    for (int i = 0; i < 4000; ++i) {
        const ColliderProxy a = randomShape(rng, 1.5f, 0.1f, 1.5f);
        const ColliderProxy b = randomShape(rng, 1.5f, 0.1f, 1.5f);
        const Verdict v = judge(a, b);
        // Near-touching pairs have no proven answer, so they are left out instead of being held
        // against the code under test.
        if (v == Verdict::Unsure) continue;
        const bool expected = v == Verdict::Overlap;
        ++proven[expected ? 0 : 1];
        ASSERT_EQ(overlaps(a, b), expected) << "pair " << i << " shapes " << int(a.shape) << "," << int(b.shape);
        ASSERT_EQ(overlaps(b, a), expected) << "pair " << i;
    }
    // Without these floors the test would pass if almost every pair were skipped as unsure, or if
    // one of the two answers hardly came up.
    EXPECT_GT(proven[0], 1000);
    EXPECT_GT(proven[1], 1000);
}

TEST(Overlap, UnusableOrOddInputIsSafe) {
    // The large sphere would contain almost any usable position, so the false answer here comes
    // from the NaN and not from distance.
    EXPECT_FALSE(overlaps(sphere({kNaN, 0, 0}, 1), sphere({0, 0, 0}, 100)));
    EXPECT_FALSE(overlaps(box({0, 0, 0}, {1, 1, 1}, glm::quat(kNaN, 0, 0, 0)), sphere({0, 0, 0}, 1)));
    // Negative sizes count as zero: a point at the centre of the other shape still overlaps it.
    EXPECT_TRUE(overlaps(sphere({0, 0, 0}, -3), box({0, 0, 0}, {1, 1, 1})));
    // With the radius counted as zero, the point at x = 1.5 is outside the face at x = 1. Taking
    // the size as 3 without its sign would wrongly report an overlap.
    EXPECT_FALSE(overlaps(sphere({1.5f, 0, 0}, -3), box({0, 0, 0}, {1, 1, 1})));
    ColliderProxy unknown = sphere({0, 0, 0}, 1);
    // A shape value outside the enum must overlap nothing, in either argument position.
    unknown.shape = static_cast<Shape>(7);
    EXPECT_FALSE(overlaps(unknown, sphere({0, 0, 0}, 1)));
    EXPECT_FALSE(overlaps(box({0, 0, 0}, {1, 1, 1}), unknown));
    // A zero quaternion means no rotation rather than a collapsed box.
    EXPECT_TRUE(overlaps(box({0, 0, 0}, {1, 1, 1}, glm::quat(0, 0, 0, 0)), sphere({1.9f, 0, 0}, 1)));
    // Shapes that are apart give no value at all, not a zero move.
    EXPECT_FALSE(separation(sphere({0, 0, 0}, 1), sphere({3, 0, 0}, 1)).has_value());
}

// --- Horizontal separation -------------------------------------------------------------------------------

struct SeparationCase {
    std::string name;   // what the case is about
    ColliderProxy a;    // the shape that moves
    ColliderProxy b;    // the shape it leaves
    glm::vec3 expected; // expected move without the skin
};
void PrintTo(const SeparationCase& c, std::ostream* os) { *os << c.name; }

class SeparationTable : public testing::TestWithParam<SeparationCase> {};

// The move is for the first shape, away from the second. The tolerance of 2e-3 leaves room for the
// small skin added to the exact distance, while the length check makes sure the skin lengthens the
// move and never shortens it. Touching counts as overlap, so without a skin the moved shape could
// still be reported as overlapping. In the reverse order only clearing is checked, not the exact
// vector.
TEST_P(SeparationTable, MovesHorizontallyJustOut) {
    const SeparationCase& c = GetParam();
    const std::optional<glm::vec3> s = separation(c.a, c.b);
    ASSERT_TRUE(s.has_value());
    // Exactly zero, not nearly: even a tiny vertical part would add up over many steps and lift or
    // sink a body.
    EXPECT_EQ(s->y, 0.f);
    EXPECT_NEAR(s->x, c.expected.x, 2e-3f);
    EXPECT_NEAR(s->z, c.expected.z, 2e-3f);
    EXPECT_GE(glm::length(*s), glm::length(c.expected));
    EXPECT_FALSE(overlaps(moved(c.a, *s), c.b));
    const std::optional<glm::vec3> back = separation(c.b, c.a);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(overlaps(moved(c.b, *back), c.a));
}

// Sphere over the rim: it is 0.8 above the cap, so it reaches sqrt(1 - 0.64) = 0.6 sideways at
// that height and must get to x = 2.6, a move of 1.1. Box on the tilted box: its underside is at y
// = 1.3, where the diamond is 1.414 - 1.3 = 0.114 wide to each side, so its centre must reach
// 0.614, a move of 0.564 from 0.05.
INSTANTIATE_TEST_SUITE_P(
    ShapePairs, SeparationTable,
    testing::Values(
        SeparationCase{"SphereSphereLevel", sphere({1.5f, 0, 0}, 1), sphere({0, 0, 0}, 1), {0.5f, 0, 0}},
        // 0.6 higher, the spheres part once 0.8 apart horizontally (0.6^2 + 0.8^2 = 1).
        SeparationCase{"SphereSphereHigher", sphere({0, 0.6f, 0.5f}, 0.5f), sphere({0, 0, 0}, 0.5f), {0, 0, 0.3f}},
        SeparationCase{"SphereCylinderSide", sphere({-10, 0, 0}, 1.5f), cylinder({0, 0, 0}, 10, 6), {-1.5f, 0, 0}},
        SeparationCase{"SphereOverCylinderRim", sphere({1.5f, 1.8f, 0}, 1), cylinder({0, 0, 0}, 2, 2), {1.1f, 0, 0}},
        SeparationCase{"CylinderCylinder", cylinder({0, 0.5f, 3}, 1, 2), cylinder({0, 0, 0}, 2.5f, 2), {0, 0, 0.5f}},
        SeparationCase{"SphereBoxFace", sphere({0, 0, 1.5f}, 1), box({0, 0, 0}, {3, 1, 1}), {0, 0, 0.5f}},
        // Centre inside the turned box, nearer the face whose normal is (1, 0, 1) / sqrt 2.
        SeparationCase{"SphereCentreInRotatedBox", sphere({1.3f, 0, 0.05f}, 0.2f), box({0, 0, 0}, {1, 1, 1}, kYaw45),
                       glm::vec3(1, 0, 1) * ((1.2f - 1.35f / kRoot2) / kRoot2)},
        SeparationCase{"CylinderRotatedBoxCorner",
                       cylinder({1.9f, 0, 0}, 0.5f, 2),
                       box({0, 0, 0}, {1, 1, 1}, kYaw45),
                       {kRoot2 + 0.5f - 1.9f, 0, 0}},
        SeparationCase{
            "CylinderAxisInsideBox", cylinder({0.8f, 0, 0}, 0.5f, 1), box({0, 0, 0}, {1, 1, 4}), {0.7f, 0, 0}},
        SeparationCase{"BoxBoxRotated",
                       box({2.3f, 0, 0}, {1, 1, 1}),
                       box({0, 0, 0}, {1, 1, 1}, kYaw45),
                       {kRoot2 + 1 - 2.3f, 0, 0}},
        // A box on a tilted box slides off sideways, never up.
        SeparationCase{"BoxOnTiltedBox",
                       box({0.05f, 1.8f, 0}, {0.5f, 0.5f, 0.5f}),
                       box({0, 0, 0}, {1, 1, 1}, turn(45.f, {0, 0, 1})),
                       {0.5f + kRoot2 - 1.3f - 0.05f, 0, 0}}),
    [](const testing::TestParamInfo<SeparationCase>& info) { return info.param.name; });

TEST(Separation, AlwaysSeparatesAndIsShortestWhereExact) {
    std::mt19937 rng(11);
    int checked = 0;
    for (int i = 0; i < 6000; ++i) {
        const ColliderProxy a = randomShape(rng, 1.5f, 0.1f, 1.5f);
        const ColliderProxy b = randomShape(rng, 1.5f, 0.1f, 1.5f);
        const std::optional<glm::vec3> s = separation(a, b);
        // A separation must exist exactly when the overlap test says yes; if the two disagreed, a
        // pair could count as touching with no way out, or be pushed without touching.
        ASSERT_EQ(s.has_value(), overlaps(a, b));
        if (!s) continue;
        ++checked;
        ASSERT_EQ(s->y, 0.f);
        // Judged by the independent geometry as well as by the code's own test, so a mistake
        // shared by separation and overlap does not go unseen.
        ASSERT_NE(judge(moved(a, *s), b), Verdict::Overlap) << "pair " << i;
        ASSERT_FALSE(overlaps(moved(a, *s), b)) << "pair " << i;
        // Every pair but sphere–box has an exact shortest push: any shorter move along it still overlaps.
        const bool sphereBox =
            (a.shape == Shape::Sphere && b.shape == Shape::Box) || (a.shape == Shape::Box && b.shape == Shape::Sphere);
        const float len = glm::length(*s);
        if (!sphereBox && len > 0.01f) {
            // Cuts 0.005 off the move. The length is above 0.01 here, so the factor stays above
            // one half and the direction is kept.
            const glm::vec3 shorter = *s * ((len - 0.005f) / len);
            // If the shortened move already left a proven gap, the full one was longer than
            // needed. This also keeps the skin small, since a skin well above 0.005 would leave
            // such a gap.
            ASSERT_NE(judge(moved(a, shorter), b, 1e-5), Verdict::Apart) << "pair " << i;
        }
    }
    // Pairs that do not overlap are skipped, so this makes sure enough separations were really
    // checked.
    EXPECT_GT(checked, 1500);
}

// --- Contacts --------------------------------------------------------------------------------------------

TEST(Contacts, BeginOnceWhileOverlappingAndAgainAfterParting) {
    Stepper s;
    std::vector<ColliderProxy> proxies{with(sphere({0, 0, 0}, 1), 10), with(sphere({5, 0, 0}, 0.5f), 20, 3, true)};
    // The radii add up to 1.5. At x = 1.2 the pair begins; at 0.5 and -1.2 it still touches, so
    // nothing new is reported; at 3 it parts; at 1.4 it begins again.
    const float xs[] = {5, 1.2f, 0.5f, -1.2f, 3, 1.4f};
    const bool begins[] = {false, true, false, false, false, true};
    for (int i = 0; i < 6; ++i) {
        proxies[1].center.x = xs[i];
        const IdPairs ids = s.step(proxies);
        EXPECT_EQ(ids, (begins[i] ? IdPairs{{10, 20}} : IdPairs{})) << "step " << i;
    }
}

struct KindCase {
    std::string name; // what the case is about
    ColliderProxy a;  // first collider
    ColliderProxy b;  // second, overlapping it
    bool begins;      // whether a contact begins
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ContactKinds : public testing::TestWithParam<KindCase> {};

// A contact needs at least one trigger and two colliders that do not share a body; two solids are
// left to the push-out.
TEST_P(ContactKinds, BeginOnlyForTriggersOfDifferentBodies) {
    Stepper s;
    std::vector<ColliderProxy> proxies{GetParam().a, GetParam().b};
    EXPECT_EQ(s.step(proxies).size(), GetParam().begins ? 1u : 0u);
}

// Every pair but the last overlaps, so the kind alone decides. In the static case both colliders
// have body 0 and the contact still begins: 0 means no body, so two such colliders do not count as
// parts of the same one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContactKinds,
    testing::Values(
        KindCase{"TriggerSolid", with(sphere({0, 0, 0}, 1), 1, 1, true), with(cylinder({1, 0, 0}, 1, 2), 2), true},
        KindCase{"TriggerTrigger", with(sphere({0, 0, 0}, 1), 1, 1, true), with(box({1, 0, 0}, {1, 1, 1}), 2, 2, true),
                 true},
        KindCase{"SolidSolid", with(sphere({0, 0, 0}, 1), 1, 1), with(sphere({1, 0, 0}, 1), 2, 2), false},
        KindCase{"SameBody", with(sphere({0, 0, 0}, 1), 1, 5, true), with(sphere({1, 0, 0}, 1), 2, 5), false},
        KindCase{"SameBodyTriggers", with(sphere({0, 0, 0}, 1), 1, 5, true), with(sphere({1, 0, 0}, 1), 2, 5, true),
                 false},
        KindCase{"StaticTriggerStaticSolid", with(sphere({0, 0, 0}, 1), 1, 0, true), with(sphere({1, 0, 0}, 1), 2),
                 true},
        KindCase{"TriggerApart", with(sphere({0, 0, 0}, 1), 1, 1, true), with(sphere({3, 0, 0}, 1), 2), false}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// A contact is remembered by the two ids, so changing places in the list must not begin it again.
// When one collider is missing for a step the pair is forgotten, and its return counts as a new
// contact.
TEST(Contacts, PersistByIdNotByIndexAndForgetVanishedColliders) {
    Stepper s;
    const ColliderProxy ball = with(sphere({0, 0, 0}, 1), 7, 1, true);
    const ColliderProxy rock = with(box({1, 0, 0}, {1, 1, 1}), 9);
    const ColliderProxy buoy = with(sphere({40, 0, 0}, 1), 11);
    std::vector<ColliderProxy> proxies{ball, rock, buoy};
    EXPECT_EQ(s.step(proxies), (IdPairs{{7, 9}}));
    proxies = {buoy, rock, ball}; // same pair, other indices
    EXPECT_TRUE(s.step(proxies).empty());
    // The list is emptied by each step; a pair left over from the step before would be handled
    // twice.
    ASSERT_EQ(s.begun.size(), 0u);
    proxies = {buoy, ball}; // the rock is gone
    EXPECT_TRUE(s.step(proxies).empty());
    proxies = {rock, buoy, ball}; // and back: a new contact
    EXPECT_EQ(s.step(proxies), (IdPairs{{7, 9}}));
    ASSERT_EQ(s.begun.size(), 1u);
    // Reported as indices into the current list: the rock is at 0 and the ball at 2, though the
    // ball has the smaller id.
    EXPECT_EQ(s.begun[0].a, 0u);
    EXPECT_EQ(s.begun[0].b, 2u);
}

class LargeIsland : public testing::TestWithParam<float> {};

// An island far bigger than a cell (and, with tiny cells, one kept outside the grid) stays one contact
// while a ball crosses it.
TEST_P(LargeIsland, BallCrossingManyCellsBeginsOnce) {
    Stepper s;
    // Must come before the first step, so that all steps of the test are filed with the same cell
    // size. With 0.25 the island, 80 across, would span about 320 cells each way.
    s.world.setCellSize(GetParam());
    std::vector<ColliderProxy> proxies{with(cylinder({-3, 1, 2}, 40, 4), 1),
                                       with(sphere({-50, 1, 0}, 0.2f), 2, 9, true)};
    int begun = 0;
    for (float x = -50; x <= 50; x += 0.75f) {
        proxies[1].center.x = x;
        const size_t n = s.step(proxies).size();
        begun += static_cast<int>(n);
        // Slightly generous: it adds both radii but leaves out the 2 units between the centres in
        // z, where the true reach is about 40.15. It can therefore only reject contacts that are
        // clearly outside.
        const bool inside = std::abs(x + 3) < 40.2f;
        EXPECT_TRUE(n == 0 || inside) << x;
    }
    // A pair met through several shared cells must still count once, and going from cell to cell
    // inside the island must not begin it anew.
    EXPECT_EQ(begun, 1);
    // The loop ended near x = 50, well past the shore at 37, so the contact had been forgotten by
    // then.
    proxies[1].center.x = 0; // back in after leaving: a second contact
    EXPECT_EQ(s.step(proxies).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CellSizes, LargeIsland, testing::Values(8.f, 0.25f),
                         [](const auto& i) { return test_support::caseName("Cell", i.param); });

// --- Push-out --------------------------------------------------------------------------------------------

TEST(PushOut, ShipSailingIntoIslandStaysOutside) {
    Stepper s;
    const ColliderProxy island = with(cylinder({0, 1, 0}, 10, 6), 1);
    const uint64_t ship = 42;
    std::vector<ColliderProxy> proxies{island, with(sphere({-20, 0.5f, 0.3f}, 1.5f), 2, ship),
                                       with(sphere({-18.5f, 0.5f, 0.3f}, 1.2f), 3, ship, true)};
    bool pushed = false;
    for (int i = 0; i < 40; ++i) {
        // The test plays the part of the ship's own motion, and both colliders of the body must be
        // moved alike. Unhindered, 40 steps of 0.5 would carry the hull from x = -20 to the
        // island's centre.
        proxies[1].center.x += 0.5f;
        proxies[2].center.x += 0.5f;
        // Copied before the step, since the step overwrites the centre with the pushed position.
        const glm::vec3 before = proxies[1].center;
        s.step(proxies);
        EXPECT_FALSE(overlaps(proxies[0], proxies[1])) << "step " << i;
        EXPECT_EQ(proxies[1].center.y, 0.5f);
        EXPECT_NEAR(glm::length(proxies[2].center - proxies[1].center - glm::vec3(1.5f, 0, 0)), 0.f, 1e-5f)
            << "the bow trigger moves with its body";
        if (s.pushes.empty()) continue;
        pushed = true;
        ASSERT_EQ(s.pushes.size(), 1u);
        EXPECT_EQ(s.pushes[0].body, ship);
        EXPECT_EQ(s.pushes[0].offset.y, 0.f);
        // Compared exactly: the reported offset must be the very one applied to the collider, or a
        // caller moving its own object by it would drift away from the world.
        EXPECT_EQ(proxies[1].center, before + s.pushes[0].offset);
    }
    EXPECT_TRUE(pushed);
    // 10 for the island plus 1.5 for the hull. The z offset of 0.3 lets the ship slide a little
    // along the shore, so the distance is measured in the plane and x has a looser bound of its
    // own.
    EXPECT_GE(glm::length(glm::vec2(proxies[1].center.x, proxies[1].center.z)), 11.5f);
    EXPECT_LT(proxies[1].center.x, -11.f);
}

TEST(PushOut, TwoBodiesShareThePush) {
    Stepper s;
    // The centres are 1.5 apart and need 2, so the overlap is 0.5 and each body gives way by 0.25.
    std::vector<ColliderProxy> proxies{with(sphere({-0.75f, 0, 0}, 1), 1, 100), with(sphere({0.75f, 0, 0}, 1), 2, 200)};
    s.step(proxies);
    ASSERT_EQ(s.pushes.size(), 2u);
    EXPECT_EQ(s.pushes[0].body, 100u);
    EXPECT_EQ(s.pushes[1].body, 200u);
    EXPECT_NEAR(s.pushes[0].offset.x, -0.25f, 1e-3f);
    // Exact opposites, so neither body gains ground on the other through rounding.
    EXPECT_EQ(s.pushes[0].offset, -s.pushes[1].offset);
    EXPECT_FALSE(overlaps(proxies[0], proxies[1]));
}

TEST(PushOut, SumsPerBodyAndMovesAllItsColliders) {
    Stepper s;
    // One hull of two solids: the bow meets a rock ahead (+x), the stern a rock to port (+z).
    std::vector<ColliderProxy> proxies{with(sphere({0, 0, 0}, 1), 1, 5), with(sphere({-3, 0, 0}, 1), 2, 5),
                                       with(cylinder({1.8f, 0, 0}, 1, 2), 3), with(box({-3, 0, 1.6f}, {2, 1, 1}), 4),
                                       with(sphere({-1.5f, 0, 0}, 0.5f), 5, 5, true)};
    s.step(proxies);
    ASSERT_EQ(s.pushes.size(), 1u);
    // The bow reaches x = 1 and the rock starts at 0.8, which gives -0.2. The stern reaches z = 1
    // and the box face is at 0.6, which gives -0.4. The body gets one entry with the sum, not one
    // per touching pair.
    EXPECT_NEAR(s.pushes[0].offset.x, -0.2f, 2e-3f);
    EXPECT_NEAR(s.pushes[0].offset.z, -0.4f, 2e-3f);
    // The trigger touches no rock, yet it moves too: a push belongs to the body, so all its
    // colliders keep their places relative to each other.
    EXPECT_EQ(proxies[4].center, glm::vec3(-1.5f, 0, 0) + s.pushes[0].offset);
    EXPECT_FALSE(overlaps(proxies[0], proxies[2]));
    EXPECT_FALSE(overlaps(proxies[1], proxies[3]));
}

struct NoPushCase {
    std::string name; // what the case is about
    ColliderProxy a;  // first collider
    ColliderProxy b;  // second, overlapping it
};
void PrintTo(const NoPushCase& c, std::ostream* os) { *os << c.name; }

class NoPush : public testing::TestWithParam<NoPushCase> {};

TEST_P(NoPush, LeavesBothWhereTheyAre) {
    Stepper s;
    std::vector<ColliderProxy> proxies{GetParam().a, GetParam().b};
    s.step(proxies);
    EXPECT_TRUE(s.pushes.empty());
    // Exact equality, since an untouched collider must not even pick up a rounding error.
    EXPECT_EQ(proxies[0].center, GetParam().a.center);
    EXPECT_EQ(proxies[1].center, GetParam().b.center);
}

// Each pair overlaps but has a reason to stay put: neither collider has a body to move, both
// belong to the same body, or one is a trigger, which never blocks.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NoPush,
    testing::Values(NoPushCase{"BothStatic", with(sphere({0, 0, 0}, 1), 1), with(box({1, 0, 0}, {1, 1, 1}), 2)},
                    NoPushCase{"SameBody", with(sphere({0, 0, 0}, 1), 1, 3), with(sphere({1, 0, 0}, 1), 2, 3)},
                    NoPushCase{"Trigger", with(sphere({0, 0, 0}, 1), 1, 3, true), with(sphere({1, 0, 0}, 1), 2)}),
    [](const testing::TestParamInfo<NoPushCase>& info) { return info.param.name; });

TEST(PushOut, StackedExactlyStillPushesSideways) {
    Stepper s;
    // The centres differ only in height, so they give no horizontal direction to push along. One
    // has to be chosen; normalising the zero offset would yield NaN.
    std::vector<ColliderProxy> proxies{with(sphere({0, 1, 0}, 1), 1, 8), with(sphere({0, 0, 0}, 1), 2)};
    s.step(proxies);
    ASSERT_EQ(s.pushes.size(), 1u);
    EXPECT_EQ(s.pushes[0].offset.y, 0.f);
    EXPECT_GT(glm::length(s.pushes[0].offset), 1.7f); // sqrt(2^2 - 1^2)
    EXPECT_FALSE(overlaps(proxies[0], proxies[1]));
}

// --- Rays ------------------------------------------------------------------------------------------------

struct RayCase {
    std::string name;     // what the case is about
    ColliderProxy target; // the one collider
    glm::vec3 origin;     // ray start
    glm::vec3 dir;        // ray direction, any length
    float distance;       // expected hit distance, or -1 for a miss
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RayShapes : public testing::TestWithParam<RayCase> {};

TEST_P(RayShapes, HitsAtEntryDistance) {
    const RayCase& c = GetParam();
    Stepper s;
    // A far anchor widens the world so long rays walk many cells.
    std::vector<ColliderProxy> proxies{with(c.target, 1), with(sphere({-600, 0, 600}, 1), 2)};
    // Rays see what the last step filed, so the scene must be stepped before casting. Neither
    // collider is pushed, so the target stays where the case put it.
    s.step(proxies);
    const std::optional<RayHit> hit = s.world.raycast(c.origin, c.dir, 5000.f, ~0u);
    if (c.distance < 0) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    // The hit is reported as an index into the stepped list, where the target comes first.
    EXPECT_EQ(hit->proxy, 0u);
    const float tolerance = 1e-4f + 1e-6f * c.distance; // floats near 1000 are 1e-4 apart
    EXPECT_NEAR(hit->distance, c.distance, tolerance);
    // The direction may have any length while the distance is in world units, so it is normalised
    // before use.
    const glm::vec3 expectedPoint = c.origin + glm::normalize(c.dir) * c.distance;
    EXPECT_NEAR(glm::length(hit->point - expectedPoint), 0.f, 2 * tolerance);
}

// The slanted ray goes 3 units along x and 3 down from (-4, 4) and meets the cylinder exactly at
// its rim (-1, 1), hence 3 times the square root of 2. The far box is entered through its x face,
// 1 unit in x before the centre; along the ray that is sqrt(1 + 0.722^2) = 1.23, taken from the
// distance to the centre. The missed turned box reaches down to z = 0.586, just past the ray at
// 0.5.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayShapes,
    testing::Values(RayCase{"Sphere", sphere({10, 0, 0}, 2), {0, 0, 0}, {3, 0, 0}, 8},
                    RayCase{"SphereMissed", sphere({10, 2.01f, 0}, 2), {0, 0, 0}, {1, 0, 0}, -1},
                    RayCase{"SphereBehind", sphere({-10, 0, 0}, 2), {0, 0, 0}, {1, 0, 0}, -1},
                    RayCase{"CylinderSide", cylinder({0, 0, 10}, 3, 2), {0, 0.5f, 0}, {0, 0, 1}, 7},
                    RayCase{"CylinderCapFromAbove", cylinder({0, 0, 0}, 3, 2), {1, 11, 1}, {0, -1, 0}, 10},
                    RayCase{"CylinderOverTheTop", cylinder({0, 0, 10}, 3, 2), {0, 1.01f, 0}, {0, 0, 1}, -1},
                    RayCase{"CylinderSlanted", cylinder({0, 0, 0}, 1, 2), {-4, 4, 0}, {1, -1, 0}, 3 * std::sqrt(2.f)},
                    RayCase{"BoxFace", box({5, 0, 0}, {1, 2, 3}), {0, 0, 0}, {1, 0, 0}, 4},
                    RayCase{"RotatedBoxCorner", box({5, 0, 0}, {1, 1, 1}, kYaw45), {0, 0, 0}, {1, 0, 0}, 5 - kRoot2},
                    RayCase{"RotatedBoxMissed", box({5, 0, 2}, {1, 1, 1}, kYaw45), {0, 0, 0.5f}, {1, 0, 0}, -1},
                    RayCase{"FarAcrossManyCells",
                            box({400, 0, 350}, {1, 1, 1}),
                            {-500, 0, -300},
                            {900, 0, 650},
                            std::sqrt(900.f * 900 + 650 * 650) - std::sqrt(1.f + (650.f / 900) * (650.f / 900))}),
    [](const testing::TestParamInfo<RayCase>& info) { return info.param.name; });

// Colliders strung along +x from a caster at the origin.
struct RayScene : testing::Test {
    Stepper s; // world stepped once with `proxies`
    std::vector<ColliderProxy> proxies{
        // the line-up, by index:
        with(sphere({0, 0, 0}, 1), 1, 1),                   // 0: the caster's own hull, origin inside
        with(sphere({4, 0, 0}, 1), 2, 2, true),             // 1: a trigger in the way
        with(box({6, 0, 0}, {0.5f, 1, 1}), 3, 0, false, 8), // 2: on layer 8
        with(cylinder({9, 0, 0}, 1, 2), 4, 0, false, 0),    // 3: on layer 0
        with(sphere({20, 0, 0}, 1), 5, 0, false, 200),      // 4: layer beyond 31 counts as 31
    };
    // The colliders do not overlap, so this step pushes nothing and the positions and indices
    // listed above stay valid.
    void SetUp() override { s.step(proxies); }
    // Casts from the origin, which lies inside the caster's hull, and gives the index of the
    // nearest accepted collider.
    std::optional<uint32_t> first(glm::vec3 dir, float maxDistance, uint32_t mask) {
        const std::optional<RayHit> hit = s.world.raycast({0, 0, 0}, dir, maxDistance, mask);
        return hit ? std::optional<uint32_t>(hit->proxy) : std::nullopt;
    }
};

// The first cast passes over the hull it starts in and the trigger at x = 4. Clearing bit 8 lets
// it through the box to the cylinder, and leaving just bit 31 reaches the sphere on layer 200. The
// cast to the other side shows that leaving the hull from inside is no hit either.
TEST_F(RayScene, SkipsOwnHullTriggersAndMaskedLayers) {
    EXPECT_EQ(first({1, 0, 0}, 100, ~0u), 2u);
    EXPECT_EQ(first({1, 0, 0}, 100, ~(1u << 8)), 3u);
    EXPECT_EQ(first({1, 0, 0}, 100, 1u << 31), 4u);
    EXPECT_EQ(first({1, 0, 0}, 100, 1u << 5), std::nullopt);
    EXPECT_EQ(first({-1, 0, 0}, 100, ~0u), std::nullopt);
}

// The cylinder's near side is at x = 8, so limits of 7.99 and 8.01 fall on either side of it. An
// infinite limit is allowed, while zero and NaN find nothing.
TEST_F(RayScene, HonoursMaxDistance) {
    EXPECT_EQ(first({1, 0, 0}, 7.99f, ~(1u << 8)), std::nullopt);
    EXPECT_EQ(first({1, 0, 0}, 8.01f, ~(1u << 8)), 3u);
    EXPECT_EQ(first({1, 0, 0}, std::numeric_limits<float>::infinity(), 1u << 31), 4u);
    EXPECT_EQ(first({1, 0, 0}, 0.f, ~0u), std::nullopt);
    EXPECT_EQ(first({1, 0, 0}, kNaN, ~0u), std::nullopt);
}

TEST_F(RayScene, DirectionLengthDoesNotMatter) {
    const std::optional<RayHit> unit = s.world.raycast({0, 0, 0}, {1, 0, 0}, 100, ~0u);
    // The square of 1e-30 is too small for a float and becomes zero, so a length taken the plain
    // way would make this look like no direction at all. It must still hit the box face at 6 - 0.5
    // = 5.5.
    const std::optional<RayHit> tiny = s.world.raycast({0, 0, 0}, {1e-30f, 0, 0}, 100, ~0u);
    ASSERT_TRUE(unit && tiny);
    EXPECT_EQ(tiny->proxy, unit->proxy);
    EXPECT_FLOAT_EQ(tiny->distance, 5.5f);
    // A zero or NaN direction points nowhere, so the answer is no hit rather than an arbitrary
    // one.
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 0}, 100, ~0u).has_value());
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {kNaN, 1, 0}, 100, ~0u).has_value());
}

TEST_F(RayScene, UsesTheLastStepOnly) {
    EXPECT_EQ(s.world.colliderCount(), 5u);
    proxies[3].center.x = 100; // a change after the step is not seen
    EXPECT_EQ(first({1, 0, 0}, 100, ~(1u << 8)), 3u);
    // Takes the box on layer 8 out, so later colliders move down one index: the cylinder, now at x
    // = 100, becomes 2 and the far sphere 3.
    proxies.erase(proxies.begin() + 2);
    s.step(proxies);
    EXPECT_EQ(s.world.colliderCount(), 4u);
    EXPECT_EQ(first({1, 0, 0}, 100, ~(1u << 8)), 3u);  // now the layer-31 sphere, index 3
    // The mask accepts layer 0 alone, which leaves the cylinder as the one solid ahead, and its
    // near side at x = 99 is beyond the limit of 50.
    EXPECT_EQ(first({1, 0, 0}, 50, 1u), std::nullopt); // the cylinder moved to x = 100 with that step
}

struct PushedRayCase {
    std::string name; // what the case is about
    float startX;     // where the body's sphere (radius 0.5) starts, pressed into the post
    float postX;      // where the post (radius 2) stands; the body ends at postX - 2.5
    float acrossX;    // an x the body covered before the push but not after, and the post covers
};

void PrintTo(const PushedRayCase& c, std::ostream* os) { *os << c.name; }

class PushedBodyRays : public testing::TestWithParam<PushedRayCase> {};

// Rays see the body where the push left it, whether or not the push moved it into other cells (cells are 8).
TEST_P(PushedBodyRays, HitItWhereItWasPushed) {
    const PushedRayCase& c = GetParam();
    Stepper s;
    std::vector<ColliderProxy> proxies{with(sphere({c.startX, 0, 0}, 0.5f), 1, 4),
                                       with(cylinder({c.postX, 0, 0}, 2, 2), 2)};
    s.step(proxies);
    // The push happens inside the step, after the colliders were placed, so rays cast now tell
    // whether the world answers from the pushed position or from the old one.
    ASSERT_EQ(s.pushes.size(), 1u);
    EXPECT_NEAR(proxies[0].center.x, c.postX - 2.5f, 2e-3f);
    // Through the new spot, 0.3 off the body's axis: it enters 0.4 before its centre line.
    const std::optional<RayHit> through = s.world.raycast({c.postX - 2.8f, 0, -10}, {0, 0, 1}, 100, ~0u);
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(through->proxy, 0u);
    EXPECT_NEAR(through->distance, 9.6f, 2e-3f);
    // The body used to cover this x and would be met first if its old position were still in use.
    // The post also covers it, so the ray must hit the post instead.
    const std::optional<RayHit> across = s.world.raycast({c.acrossX, 0, -10}, {0, 0, 1}, 100, ~0u);
    ASSERT_TRUE(across.has_value());
    EXPECT_EQ(across->proxy, 1u) << "the body has left that spot";
}

// In the first case the body goes from 9 to 7.5 and crosses the cell border at 8. In the second it
// goes from 9.7 to 9.5: it covered 9.2 to 10.2 before and 9 to 10 after, all within the cell from
// 8 to 16, so x = 10.1 is free of it and inside the post, which starts at 10.
INSTANTIATE_TEST_SUITE_P(Pushes, PushedBodyRays,
                         testing::Values(PushedRayCase{"IntoAnotherCell", 9.f, 10.f, 9.f},
                                         PushedRayCase{"WithinItsCells", 9.7f, 12.f, 10.1f}),
                         [](const testing::TestParamInfo<PushedRayCase>& info) { return info.param.name; });

TEST(Rays, BeforeAnyStepHitNothing) {
    // Constant, so casting and counting must work without changing the world.
    const CollisionWorld world;
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 10, ~0u).has_value());
    EXPECT_EQ(world.colliderCount(), 0u);
}

// --- Hostile input ---------------------------------------------------------------------------------------

TEST(Input, NonFiniteCollidersAreInert) {
    Stepper s;
    ColliderProxy bad = with(sphere({0, 0, 0}, 1), 2, 7);
    // An infinite sphere would overlap everything and push its body without end, so it must take
    // part in nothing.
    bad.radius = std::numeric_limits<float>::infinity();
    std::vector<ColliderProxy> proxies{with(sphere({0, 0, 0}, 1), 1, 0, true), bad,
                                       with(sphere({kNaN, 0, 0}, 1), 3, 7, true), with(sphere({5, 0, 0}, 1), 4)};
    EXPECT_TRUE(s.step(proxies).empty());
    EXPECT_TRUE(s.pushes.empty());
    // Unusable colliders are still counted and keep their places, so the indices in results go on
    // matching the caller's list.
    EXPECT_EQ(s.world.colliderCount(), 4u);
    const std::optional<RayHit> hit = s.world.raycast({-5, 0, 0}, {1, 0, 0}, 100, ~0u);
    ASSERT_TRUE(hit.has_value());
    // The ray passes the trigger and both unusable colliders at the front of the list and stops at
    // the sound sphere behind them.
    EXPECT_EQ(hit->proxy, 3u);
}

TEST(Input, BadCellSizesAreIgnored) {
    // Zero, negative, NaN and infinite sizes leave the default of 8 in place. A positive size that
    // is merely too small is accepted but raised to 0.01.
    CollisionWorld world;
    for (float bad : {0.f, -4.f, kNaN, std::numeric_limits<float>::infinity()})
        world.setCellSize(bad);
    EXPECT_EQ(world.cellSize(), 8.f);
    world.setCellSize(1e-9f);
    EXPECT_EQ(world.cellSize(), 0.01f);
}

TEST(Input, FarAwayCollidersStillMeetAndAreHit) {
    Stepper s;
    // 1e11 is past the grid's cell range (2^30 cells of 8): such colliders share clamped edge cells.
    std::vector<ColliderProxy> proxies{with(sphere({1e11f, 0, -1e11f}, 1e5f), 1),
                                       with(sphere({1e11f + 1e5f, 0, -1e11f}, 1e5f), 2, 0, true),
                                       with(sphere({0, 0, 0}, 1), 3)};
    EXPECT_EQ(s.step(proxies), (IdPairs{{1, 2}}));
    // Starts inside the small sphere at the origin, which is therefore passed over, and the second
    // far sphere is a trigger, so the first far one is hit. Floats near 1e11 are thousands of
    // units apart, hence the radii of 1e5 and a tolerance of the same size.
    const std::optional<RayHit> hit = s.world.raycast({0, 0, 0}, {1, 0, -1}, 1e12f, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->proxy, 0u);
    EXPECT_NEAR(hit->distance, 1e11f * kRoot2 - 1e5f, 1e11f * 1e-6f);
}

// --- The grid against brute force -----------------------------------------------------------------------

struct Reference {
    std::map<uint64_t, glm::vec3> pushes; // per body
    IdPairs touching;                     // id pairs overlapping after the push
};

// Works out the expected result of a step by trying each pair. It needs both lists: pushes come
// from the positions before the step, contacts from those after it. Mixing them up would miss
// contacts made or broken by a push.
Reference bruteForce(const std::vector<ColliderProxy>& before, const std::vector<ColliderProxy>& after) {
    Reference r;
    for (size_t i = 0; i < before.size(); ++i) {
        for (size_t j = i + 1; j < before.size(); ++j) {
            const ColliderProxy& a = before[i];
            const ColliderProxy& b = before[j];
            // Equal bodies include two zeros, so this skips pairs without any movable body as well
            // as parts of one body.
            if (a.trigger || b.trigger || a.body == b.body) continue;
            const std::optional<glm::vec3> s = separation(a, b);
            if (!s) continue;
            // The separation moves a away from b, so a takes all of it when b has no body, b takes
            // its opposite when a has none, and otherwise each takes half. Sums start from the
            // unmoved positions, so no pair sees the effect of another.
            if (b.body == 0)
                r.pushes[a.body] += *s;
            else if (a.body == 0)
                r.pushes[b.body] -= *s;
            else {
                r.pushes[a.body] += *s * 0.5f;
                r.pushes[b.body] -= *s * 0.5f;
            }
        }
    }
    for (size_t i = 0; i < after.size(); ++i) {
        for (size_t j = i + 1; j < after.size(); ++j) {
            const ColliderProxy& a = after[i];
            const ColliderProxy& b = after[j];
            // Testing a.body against zero is enough: if just b has none, the bodies already
            // differ. Two colliders without a body may form a contact, unlike two parts of the
            // same body.
            if ((a.trigger || b.trigger) && (a.body == 0 || a.body != b.body) && overlaps(a, b))
                r.touching.insert(std::minmax(a.id, b.id));
        }
    }
    return r;
}

// Builds a mixed scene over 400 units in x and z. About a third have no body and the rest draw
// from fewer bodies than there are colliders, so many bodies have several parts.
std::vector<ColliderProxy> randomWorld(std::mt19937& rng, int count) {
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<ColliderProxy> out;
    for (int i = 0; i < count; ++i) {
        const float kind = unit(rng);
        // Mostly ship-sized, some island-sized (several cells), a few enormous (kept outside the grid).
        ColliderProxy p = kind < 0.85f   ? randomShape(rng, 200.f, 0.1f, 3.f)
                          : kind < 0.99f ? randomShape(rng, 200.f, 5.f, 30.f)
                                         : randomShape(rng, 200.f, 100.f, 400.f);
        p.center.y *= 0.02f; // the sea is flat: most things sit near y = 0
        // Ids start at 1000 and go up in threes, so an id mistaken for an index shows up as a
        // mismatch.
        p.id = 1000 + static_cast<uint64_t>(i) * 3;
        p.body = unit(rng) < 0.3f ? 0 : 1 + static_cast<uint64_t>(unit(rng) * count * 0.6f);
        p.trigger = unit(rng) < 0.4f;
        // Goes beyond 31 on purpose to cover layers that share the last mask bit.
        p.layer = static_cast<uint8_t>(unit(rng) * 40);
        out.push_back(p);
    }
    return out;
}

class GridVersusBruteForce : public testing::TestWithParam<float> {};

TEST_P(GridVersusBruteForce, SameContactsPushesAndRays) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.f, 1.f), jiggle(-2.f, 2.f);
    Stepper s;
    s.world.setCellSize(GetParam());
    std::vector<ColliderProxy> proxies = randomWorld(rng, 2000);
    IdPairs previous;
    for (int step = 0; step < 3; ++step) {
        // The step moves the list in place, and the reference needs the positions from before it.
        const std::vector<ColliderProxy> before = proxies;
        const IdPairs begun = s.step(proxies);
        const Reference ref = bruteForce(before, proxies);

        // Together with the lookup in the loop, equal counts mean the same set of bodies: none
        // missing and none pushed without cause.
        ASSERT_EQ(s.pushes.size(), ref.pushes.size());
        for (const BodyPush& p : s.pushes) {
            ASSERT_TRUE(ref.pushes.count(p.body)) << p.body;
            const glm::vec3 want = ref.pushes.at(p.body);
            // The world may add up a body's pushes in another order than the reference, so the
            // sums can differ by rounding, and more so for larger pushes.
            EXPECT_NEAR(glm::length(p.offset - want), 0.f, 1e-4f * (1.f + glm::length(want))) << p.body;
        }
        for (size_t i = 0; i < proxies.size(); ++i) {
            // Colliders without a body, and bodies that met nothing, are expected to stay put.
            // Triggers are checked too, as they travel with their body.
            const glm::vec3 offset =
                before[i].body ? ref.pushes.count(before[i].body) ? ref.pushes.at(before[i].body) : glm::vec3(0.f)
                               : glm::vec3(0.f);
            ASSERT_NEAR(glm::length(proxies[i].center - before[i].center - offset), 0.f,
                        1e-4f * (1.f + glm::length(offset) + glm::length(before[i].center)))
                << i;
        }

        IdPairs expected;
        // Contacts begun are those touching now that were not touching after the previous step.
        // set_difference needs sorted input, which std::set provides.
        std::set_difference(ref.touching.begin(), ref.touching.end(), previous.begin(), previous.end(),
                            std::inserter(expected, expected.end()));
        EXPECT_EQ(begun, expected) << "step " << step;
        EXPECT_GT(expected.size(), 50u);
        // Keeps all touching pairs, not just the new ones; otherwise a lasting contact would be
        // expected to begin again two steps later.
        previous = ref.touching;

        for (int r = 0; r < 400; ++r) {
            const glm::vec3 origin{jiggle(rng) * 120, jiggle(rng), jiggle(rng) * 120};
            const glm::vec3 dir{jiggle(rng), jiggle(rng) * 0.05f, jiggle(rng)};
            const float maxDistance = r % 4 == 0 ? std::numeric_limits<float>::infinity() : unit(rng) * 150;
            const uint32_t mask = r % 3 == 0 ? ~0u : static_cast<uint32_t>(rng());
            const std::optional<RayHit> hit = s.world.raycast(origin, dir, maxDistance, mask);
            // Pairs compare by distance first and index second, so of two colliders at the same
            // distance the one earlier in the list is expected.
            std::optional<std::pair<float, uint32_t>> want;
            for (uint32_t i = 0; i < proxies.size(); ++i) {
                const ColliderProxy& p = proxies[i];
                if (p.trigger || !(mask & (1u << std::min<int>(p.layer, 31)))) continue;
                // Uses the library's own ray test for each shape, so this compares how the world
                // finds candidates, not the shape formulas, which have cases of their own above.
                // It takes a unit direction, unlike the raycast.
                const std::optional<float> t = rayEntry(p, origin, glm::normalize(dir), maxDistance);
                if (t && (!want || std::make_pair(*t, i) < *want)) want = std::make_pair(*t, i);
            }
            ASSERT_EQ(hit.has_value(), want.has_value()) << "ray " << r;
            if (hit) {
                EXPECT_EQ(hit->proxy, want->second) << "ray " << r;
                EXPECT_NEAR(hit->distance, want->first, 1e-3f) << "ray " << r;
            }
        }

        // Next step: some move, a few vanish, new ones arrive, and the order changes.
        for (ColliderProxy& p : proxies)
            p.center += glm::vec3(jiggle(rng), 0, jiggle(rng));
        // A hundred leave and a hundred arrive, so the scene stays at 2000. The id offset differs
        // per step, so a newcomer never takes over the remembered contacts of an earlier collider.
        proxies.erase(proxies.begin(), proxies.begin() + 100);
        std::vector<ColliderProxy> extra = randomWorld(rng, 100);
        for (ColliderProxy& p : extra)
            p.id += 100000 * static_cast<uint64_t>(step + 1);
        proxies.insert(proxies.end(), extra.begin(), extra.end());
        // Changes nearly every index while the ids stay, so contacts remembered by index would
        // begin again in the next step.
        std::shuffle(proxies.begin(), proxies.end(), rng);
    }
}

// A step in which no collider changes cells reuses the last filing: moves inside a cell must still
// begin contacts, push and block rays as they would after a fresh one.
TEST(GridReuse, MovesWithinCellsStillMeetPushAndBlock) {
    Stepper s;
    std::vector<ColliderProxy> proxies = {
        with(sphere({1.f, 0.f, 1.f}, 0.5f), 1, 0, true),       // a trigger, cell (0, 0)
        with(sphere({5.f, 0.f, 1.f}, 0.5f), 2, 7, false),      // a ship, same cell
        with(box({6.5f, 0.f, 6.f}, glm::vec3(0.5f)), 3),        // a rock, same cell
    };
    EXPECT_TRUE(s.step(proxies).empty());
    EXPECT_TRUE(s.pushes.empty());
    // The ray runs along z = 3 from x = 3 to 7, and the rock lies at z 5.5 to 6.5, so the way is
    // free.
    EXPECT_FALSE(s.world.raycast({3.f, 0.f, 3.f}, {1.f, 0.f, 0.f}, 4.f, ~0u));

    proxies[1].center = {1.5f, 0.f, 1.f}; // onto the trigger, still in cell (0, 0)
    proxies[2].center = {4.5f, 0.f, 3.f}; // across the ray's path, still in cell (0, 0)
    EXPECT_EQ(s.step(proxies), (IdPairs{{1, 2}}));
    // The ship overlaps the trigger, which does not push, and is clear of the rock.
    EXPECT_TRUE(s.pushes.empty());
    const std::optional<RayHit> hit = s.world.raycast({3.f, 0.f, 3.f}, {1.f, 0.f, 0.f}, 4.f, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->proxy, 2u);
    // The rock now spans x = 4 to 5, and the ray starts at 3. A ray answered from the old position
    // would still find nothing.
    EXPECT_NEAR(hit->distance, 1.f, 1e-5f);

    // This also takes the ship off the trigger, so their pair is forgotten and can begin once more
    // at the end of the test.
    proxies[1].center = {4.3f, 0.f, 3.f}; // the ship sails into the rock
    s.step(proxies);
    ASSERT_EQ(s.pushes.size(), 1u);
    EXPECT_EQ(s.pushes[0].body, 7u);
    EXPECT_GT(glm::length(s.pushes[0].offset), 0.f);
    EXPECT_FALSE(overlaps(proxies[1], proxies[2])) << "pushed clear of the rock";

    proxies[1].center = {12.9f, 0.f, 1.f}; // the ship into cell (1, 0); the trigger stays
    EXPECT_TRUE(s.step(proxies).empty());
    const std::optional<RayHit> ahead = s.world.raycast({10.f, 0.f, 1.f}, {1.f, 0.f, 0.f}, 5.f, ~0u);
    ASSERT_TRUE(ahead.has_value()) << "the ship is found in its new cell";
    EXPECT_EQ(ahead->proxy, 1u);
    // The ship's near side is at 12.9 - 0.5 = 12.4, and the ray starts at 10.
    EXPECT_NEAR(ahead->distance, 2.4f, 1e-4f);
    proxies[0].center = {12.5f, 0.f, 1.f}; // now the trigger follows it there
    EXPECT_EQ(s.step(proxies), (IdPairs{{1, 2}}));
}

// Small worlds find their contacts by a sweep along x, large ones through the grids: one scene stepped
// both ways must begin the very same pairs and push by the very same bits, step after step, while
// things move, vanish, arrive and change places in the list; both must match brute force, and rays
// must hit the same collider at the same distance in both.
struct SweepCase {
    int colliders; // in the scene
    float spread;  // half the side of the square they start in, world units
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.colliders << " in " << c.spread; }

class SweepVersusGrid : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepVersusGrid, SameContactsPushesAndRaysEveryStep) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> jiggle(-1.f, 1.f);
    Stepper sweep, grid;
    // The limit decides which method a step uses: the largest value makes any scene count as small
    // and forces the sweep, while zero forces the grids. Both must be set before the first step.
    sweep.world.setSmallWorldLimit(std::numeric_limits<size_t>::max());
    grid.world.setSmallWorldLimit(0);
    std::vector<ColliderProxy> proxies = randomWorld(rng, GetParam().colliders);
    // Scales just x and z, so heights and sizes stay as drawn. A spread of 25 gives a factor of
    // 0.125, which crowds the same shapes into a much smaller square and makes contacts likely.
    const float squeeze = GetParam().spread / 200.f; // randomWorld spreads over +-200
    for (ColliderProxy& p : proxies)
        p.center *= glm::vec3(squeeze, 1.f, squeeze);
    IdPairs previous;
    size_t begunSeen = 0, pushesSeen = 0, hitsSeen = 0;
    for (int step = 0; step < 40; ++step) {
        // Each world gets its own copy, since a step moves the colliders and the second world
        // would otherwise start from pushed positions.
        std::vector<ColliderProxy> bySweep = proxies, byGrid = proxies;
        const IdPairs begun = sweep.step(bySweep);
        EXPECT_EQ(grid.step(byGrid), begun) << "step " << step;
        // Compares the lists entry by entry, not as sets: the order of the pairs must match too,
        // so that callers see the same sequence of events whichever method ran.
        ASSERT_EQ(sweep.begun.size(), grid.begun.size());
        for (size_t k = 0; k < sweep.begun.size(); ++k) {
            EXPECT_EQ(sweep.begun[k].a, grid.begun[k].a) << "step " << step;
            EXPECT_EQ(sweep.begun[k].b, grid.begun[k].b) << "step " << step;
        }
        ASSERT_EQ(sweep.pushes.size(), grid.pushes.size());
        for (size_t k = 0; k < sweep.pushes.size(); ++k) {
            EXPECT_EQ(sweep.pushes[k].body, grid.pushes[k].body);
            // Float addition depends on order, so exact equality holds only if both methods add up
            // a body's pushes in the same order.
            EXPECT_EQ(sweep.pushes[k].offset, grid.pushes[k].offset) << "bit for bit, step " << step;
        }
        const Reference ref = bruteForce(proxies, bySweep);
        IdPairs expected;
        std::set_difference(ref.touching.begin(), ref.touching.end(), previous.begin(), previous.end(),
                            std::inserter(expected, expected.end()));
        EXPECT_EQ(begun, expected) << "step " << step;
        previous = ref.touching;
        begunSeen += begun.size();
        pushesSeen += sweep.pushes.size();

        for (int r = 0; r < 200; ++r) {
            const float reach = GetParam().spread * 1.2f;
            const glm::vec3 origin{jiggle(rng) * reach, jiggle(rng) * 2.f, jiggle(rng) * reach};
            const glm::vec3 dir{jiggle(rng), jiggle(rng) * 0.05f, jiggle(rng)};
            const float maxDistance =
                r % 5 == 0 ? std::numeric_limits<float>::infinity() : (0.5f + jiggle(rng) * 0.5f) * reach * 0.3f;
            const uint32_t mask = r % 3 == 0 ? ~0u : static_cast<uint32_t>(rng());
            const std::optional<RayHit> looped = sweep.world.raycast(origin, dir, maxDistance, mask);
            const std::optional<RayHit> walked = grid.world.raycast(origin, dir, maxDistance, mask);
            ASSERT_EQ(looped.has_value(), walked.has_value()) << "step " << step << " ray " << r;
            // Both missed, which counts as agreement.
            if (!looped) continue;
            ++hitsSeen;
            EXPECT_EQ(looped->proxy, walked->proxy) << "step " << step << " ray " << r;
            EXPECT_EQ(looped->distance, walked->distance) << "bit for bit, step " << step << " ray " << r;
        }

        // Both worlds go on from the same positions, so a difference in a later step comes from
        // that step and is not carried over. The moves are at most 0.4 on an axis, so many
        // contacts last over several steps.
        proxies = bySweep;
        for (ColliderProxy& p : proxies)
            p.center += glm::vec3(jiggle(rng), 0, jiggle(rng)) * 0.4f;
        if (step % 7 == 3) { // some vanish, others arrive, and the list is shuffled
            // Happens six times in the 40 steps. A tenth of the list leaves from the front and
            // slightly more arrive, with new ids and the same squeeze as the first ones.
            proxies.erase(proxies.begin(), proxies.begin() + static_cast<long>(proxies.size() / 10));
            std::vector<ColliderProxy> extra = randomWorld(rng, GetParam().colliders / 10 + 1);
            for (ColliderProxy& p : extra) {
                p.center *= glm::vec3(squeeze, 1.f, squeeze);
                p.id += 100000 * static_cast<uint64_t>(step + 1);
            }
            proxies.insert(proxies.end(), extra.begin(), extra.end());
            std::shuffle(proxies.begin(), proxies.end(), rng);
        }
    }
    // Two methods that both find nothing would agree as well, so these floors make sure there was
    // something to compare.
    EXPECT_GT(begunSeen, 20u) << "the scene must make contacts to compare";
    EXPECT_GT(pushesSeen, 20u) << "and pushes";
    EXPECT_GT(hitsSeen, 200u) << "and rays that hit";
}

// Three scenes from small and crowded to larger and wider. No naming function is given, so
// GoogleTest numbers the cases from 0.
INSTANTIATE_TEST_SUITE_P(Scenes, SweepVersusGrid,
                         testing::Values(SweepCase{40, 25.f}, SweepCase{120, 60.f}, SweepCase{600, 150.f}));

// Belongs to the brute-force comparison further up. The sizes 2.5 and 60 lie on either side of the
// default 8, so colliders span many cells in one run and share few large cells in another, with
// the same results expected.
INSTANTIATE_TEST_SUITE_P(CellSizes, GridVersusBruteForce, testing::Values(8.f, 2.5f, 60.f),
                         [](const auto& i) { return test_support::caseName("Cell", i.param); });

} // namespace
} // namespace eng::phys
