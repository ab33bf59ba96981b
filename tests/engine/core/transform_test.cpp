// Transforms: the axis conventions (y up, heading 0 faces +z, 90 faces +x), Euler read-back in
// [0, 360), world values through parents, and re-parenting.
#include "tests/engine/core/test_world.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using bst::TestWorld;
using ::testing::ElementsAre;

bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

::testing::AssertionResult nearVec(glm::vec3 got, glm::vec3 want, float eps = 1e-3f) {
    if (near(got, want, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ") want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

struct Heading {
    glm::vec3 euler;   // degrees
    glm::vec3 forward; // world
    glm::vec3 right;   // world
    glm::vec3 up;      // world
};

class CoreAxes : public ::testing::TestWithParam<Heading> {};

TEST_P(CoreAxes, EulerAnglesTurnTheAxesAsTheGameExpects) {
    TestWorld tw;
    const eng::ObjectRef o = tw.world().createObject("Compass");
    o->transform().setEulerAngles(GetParam().euler);
    EXPECT_TRUE(nearVec(o->transform().forward(), GetParam().forward));
    EXPECT_TRUE(nearVec(o->transform().right(), GetParam().right));
    EXPECT_TRUE(nearVec(o->transform().up(), GetParam().up));
}

INSTANTIATE_TEST_SUITE_P(Headings, CoreAxes,
                         ::testing::Values(Heading{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                           Heading{{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                           Heading{{0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                                           Heading{{0, 270, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                           Heading{{0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                           Heading{{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                           Heading{{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
                                           // roll first, then pitch, then yaw
                                           Heading{{0, 90, 90}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
                         [](const auto& i) { return test_support::caseName("Euler", i.param.euler.x, i.param.euler.y, i.param.euler.z); });

struct ReadBack {
    glm::vec3 written; // degrees, any range
    glm::vec3 read;    // degrees, each in [0, 360)
};

class CoreEulerReadBack : public ::testing::TestWithParam<ReadBack> {};

TEST_P(CoreEulerReadBack, AnglesComeBackInZeroTo360) {
    TestWorld tw;
    const eng::ObjectRef o = tw.world().createObject("Dial");
    o->transform().setLocalEulerAngles(GetParam().written);
    const glm::vec3 got = o->transform().localEulerAngles();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(got[i], 0.f);
        EXPECT_LT(got[i], 360.f);
    }
    EXPECT_TRUE(nearVec(got, GetParam().read));
    EXPECT_TRUE(nearVec(eng::Transform::toEuler(eng::Transform::fromEuler(got)), got));
}

INSTANTIATE_TEST_SUITE_P(Angles, CoreEulerReadBack,
                         ::testing::Values(ReadBack{{0, 0, 0}, {0, 0, 0}}, ReadBack{{0, -90, 0}, {0, 270, 0}},
                                           ReadBack{{0, 450, 0}, {0, 90, 0}}, ReadBack{{0, 360, 0}, {0, 0, 0}},
                                           ReadBack{{0, -0.00001f, 0}, {0, 0, 0}},
                                           ReadBack{{0, 359.99999f, 0}, {0, 0, 0}},
                                           ReadBack{{-30, 0, 0}, {330, 0, 0}}, ReadBack{{10, 20, 30}, {10, 20, 30}},
                                           ReadBack{{0, 0, -45}, {0, 0, 315}},
                                           ReadBack{{45, 200, 300}, {45, 200, 300}}),
                         [](const auto& i) { return test_support::caseName("Written", i.param.written.x, i.param.written.y, i.param.written.z, "Case", i.index); });

// Headings read back are what the library's atan2, fmod and round make of the turn, bit for bit:
// games replay from a seed, so a faster read-back must not move any heading by one unit in the last
// place. Random turns, pure headings near the rounding halves and zeros of either sign.
float referenceTidy(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    const float nearest = std::round(r * 1e4f) / 1e4f;
    return nearest >= 360.f ? 0.f : nearest;
}

uint32_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(CoreTransform, HeadingReadBackIsBitForBitTheLibrarys) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.f, 1.f), degrees(-720.f, 720.f);
    std::vector<glm::quat> turns;
    for (int i = 0; i < 20000; ++i)
        turns.push_back(glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng))));
    for (int i = 0; i < 20000; ++i) // level headings, the cannons' and ships' case
        turns.push_back(glm::angleAxis(glm::radians(degrees(rng)), glm::vec3(0, 1, 0)));
    for (float d : {0.f, -0.f, 0.00005f, -0.00005f, 0.000049f, 179.99995f, 180.f, -180.f, 359.99995f, 90.00015f})
        turns.push_back(glm::angleAxis(glm::radians(d), glm::vec3(0, 1, 0)));
    turns.push_back(glm::quat(1.f, -0.f, -0.f, -0.f));
    turns.push_back(glm::quat(-1.f, 0.f, 0.f, 0.f));
    for (const glm::quat& q : turns) {
        const glm::vec3 f = q * glm::vec3(0, 0, 1);
        const float yaw = std::fabs(glm::clamp(-f.y, -1.f, 1.f)) < 0.99999f
                              ? std::atan2(f.x, f.z)
                              : [&] { const glm::vec3 r = q * glm::vec3(1, 0, 0); return std::atan2(-r.z, r.x); }();
        const float want = referenceTidy(glm::degrees(yaw));
        ASSERT_EQ(bitsOf(eng::Transform::yawOf(q)), bitsOf(want)) << q.w << " " << q.x << " " << q.y << " " << q.z;
        ASSERT_EQ(bitsOf(eng::Transform::toEuler(q).y), bitsOf(want));
    }
    // Level headings are written as the library's sine and cosine make them, zero of either sign too.
    for (float d : {0.f, -0.f, 180.f, 1e-30f, -1e-30f, 90.f}) {
        const glm::quat got = eng::Transform::fromEuler({0.f, d, 0.f});
        const glm::quat want = glm::normalize(glm::angleAxis(glm::radians(d), glm::vec3(0, 1, 0)));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bitsOf(got[i]), bitsOf(want[i])) << d << " part " << i;
    }
}

TEST(CoreTransform, WorldValuesComposeThroughParents) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef ship = w.createObject("Ship");
    const eng::ObjectRef gun = w.createObject("Gun", ship);
    ship->transform().setPosition({10, 0, 0});
    ship->transform().setEulerAngles({0, 90, 0});
    ship->transform().setLocalScale({2, 2, 2});
    gun->transform().setLocalPosition({0, 1, 5});
    gun->transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_TRUE(nearVec(gun->transform().position(), {20, 2, 0}));
    EXPECT_NEAR(gun->transform().eulerAngles().y, 180.f, 1e-3f);
    EXPECT_TRUE(nearVec(gun->transform().forward(), {0, 0, -1}));
    EXPECT_TRUE(nearVec(gun->transform().lossyScale(), {2, 2, 2}));

    // Setting world values under a parent lands there exactly.
    gun->transform().setPosition({7, 3, -4});
    gun->transform().setEulerAngles({0, 45, 0});
    EXPECT_TRUE(nearVec(gun->transform().position(), {7, 3, -4}));
    EXPECT_NEAR(gun->transform().eulerAngles().y, 45.f, 1e-3f);

    // Moving and turning in the object's own axes.
    const eng::ObjectRef boat = w.createObject("Boat");
    boat->transform().setEulerAngles({0, 90, 0});
    boat->transform().translateSelf({0, 0, 3}); // ahead is +x
    EXPECT_TRUE(nearVec(boat->transform().position(), {3, 0, 0}));
    boat->transform().rotateSelf({0, 90, 0});
    EXPECT_NEAR(boat->transform().eulerAngles().y, 180.f, 1e-3f);
}

TEST(CoreTransform, ReparentingKeepsWorldOrLocalAndRefusesLoops) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef a = w.createObject("A");
    const eng::ObjectRef b = w.createObject("B");
    const eng::ObjectRef c = w.createObject("C", b);
    a->transform().setPosition({0, 0, 10});
    a->transform().setEulerAngles({0, 90, 0});
    b->transform().setPosition({1, 0, 0});
    c->transform().setLocalPosition({0, 0, 1});
    const glm::vec3 cWorld = c->transform().position();

    EXPECT_TRUE(b->transform().setParent(a, true));
    EXPECT_TRUE(nearVec(b->transform().position(), {1, 0, 0}));
    EXPECT_TRUE(nearVec(c->transform().position(), cWorld));
    EXPECT_TRUE(nearVec(b->transform().eulerAngles(), {0, 0, 0}));

    EXPECT_TRUE(b->transform().setParent({}, false)); // the local values stay and now read as world ones
    const glm::vec3 local = b->transform().localPosition();
    EXPECT_TRUE(nearVec(b->transform().position(), local));
    EXPECT_TRUE(b->transform().setParent(a, false));
    EXPECT_TRUE(nearVec(b->transform().localPosition(), local));
    EXPECT_TRUE(nearVec(b->transform().position(), glm::vec3(0, 0, 10) + glm::vec3(local.z, local.y, -local.x)));

    // Loops are refused: a parent inside one's own subtree, or oneself.
    EXPECT_FALSE(a->transform().setParent(c));
    EXPECT_FALSE(a->transform().setParent(a));
    EXPECT_FALSE(a->transform().parent());

    // Children keep their order; a re-parented child goes last; a destroyed one leaves at once.
    const eng::ObjectRef d = w.createObject("D", a);
    const eng::ObjectRef e = w.createObject("E", a);
    EXPECT_THAT(a->transform().children(), ElementsAre(b, d, e));
    b->transform().setParent(a);
    EXPECT_THAT(a->transform().children(), ElementsAre(d, e, b));
    w.destroy(d);
    EXPECT_THAT(a->transform().children(), ElementsAre(e, b));
    EXPECT_EQ(a->child("E"), e);
    EXPECT_EQ(a->findPath("B/C"), c);
    EXPECT_FALSE(a->findPath("B/Nope"));
}

TEST(CoreTransform, ReparentingUnderAnInactiveParentDisablesAndBack) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef off = w.createObject("Off");
    off->setActive(false);
    const eng::ObjectRef o = w.createObject("Mover");
    o->addComponent<bst::Recorder>();
    tw.trace().take();
    o->transform().setParent(off);
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_THAT(tw.trace().take(), ElementsAre("Mover:disable"));
    o->transform().setParent({});
    EXPECT_THAT(tw.trace().take(), ElementsAre("Mover:enable"));
}


// Property: for random chains root -> middle -> leaf with non-uniform positive scales and rotations
// about all three axes, the leaf's world position equals the one the composed 4x4 matrices give
// (T * R * S per level, parent on the left). Catches a parent's scale applied after its rotation, or
// the levels composed in the wrong order. Seeded, so a failure replays.
TEST(CoreTransforms, ThreeLevelWorldPositionMatchesTheComposedMatrices) {
    std::mt19937 rng(20261226u);
    std::uniform_real_distribution<float> offset(-20.f, 20.f); // world units
    std::uniform_real_distribution<float> angle(-180.f, 180.f); // degrees
    std::uniform_real_distribution<float> scale(0.25f, 4.f);    // per axis, positive
    for (int chain = 0; chain < 200; ++chain) {
        TestWorld tw;
        eng::World& w = tw.world();
        const eng::ObjectRef root = w.createObject("Root");
        const eng::ObjectRef middle = w.createObject("Middle", root);
        const eng::ObjectRef leaf = w.createObject("Leaf", middle);
        glm::mat4 composed(1.f);
        for (const eng::ObjectRef& level : {root, middle, leaf}) {
            const glm::vec3 position{offset(rng), offset(rng), offset(rng)};
            const glm::vec3 euler{angle(rng), angle(rng), angle(rng)};
            const glm::vec3 size{scale(rng), scale(rng), scale(rng)};
            eng::Transform& t = level->transform();
            t.setLocalPosition(position);
            t.setLocalEulerAngles(euler);
            t.setLocalScale(size);
            composed = composed * glm::translate(glm::mat4(1.f), position) * glm::mat4_cast(t.localRotation()) *
                       glm::scale(glm::mat4(1.f), size);
        }
        const glm::vec3 want(composed * glm::vec4(0.f, 0.f, 0.f, 1.f));
        // Positions reach some 600 units; float error grows with them.
        EXPECT_TRUE(nearVec(leaf->transform().position(), want, 2e-3f * (1.f + glm::length(want)))) << "chain " << chain;
    }
}

} // namespace
