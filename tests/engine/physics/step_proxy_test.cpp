// The physics step works each collider's world-space proxy out from one walk up its ancestors and
// keeps the rigid body it found while no parent or rigid body on that chain changes. These tests check
// the step's proxies against ones worked out afresh from the transforms' public answers, after every
// kind of change and on seeded random scenes where most things rest and some move, turn, grow, change
// parents or bodies, sleep, wake or die.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "tests/engine/core/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace bst {
namespace {

using eng::BoxCollider;
using eng::Collider;
using eng::CylinderCollider;
using eng::GameObject;
using eng::ObjectRef;
using eng::Rigidbody;
using eng::SphereCollider;
using eng::phys::ColliderProxy;
using eng::phys::Shape;

float absMax(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The rigid body a collider on `g` moves with: the nearest one from the object up.
uint64_t bodyIdOf(const GameObject& g) {
    for (const GameObject* a = &g; a; a = a->transform().parent().get())
        if (const Rigidbody* r = a->getComponent<Rigidbody>()) return r->uid();
    return 0;
}

// The proxy of `c` worked out from scratch: the world place of its centre, its object's world rotation
// and scale, the sizes scaled as each collider class documents.
ColliderProxy freshProxy(const Collider& c) {
    const GameObject& g = c.object();
    const eng::Transform& t = g.transform();
    const glm::vec3 s = t.lossyScale();
    ColliderProxy p;
    p.id = c.uid();
    p.body = bodyIdOf(g);
    p.shape = c.shape();
    p.center = t.transformPoint(c.center);
    p.rotation = t.rotation();
    p.layer = static_cast<uint8_t>(g.layer());
    p.trigger = c.isTrigger;
    switch (c.shape()) {
    case Shape::Sphere:
        p.radius = static_cast<const SphereCollider&>(c).radius * std::max(absMax(s.x, s.y), std::fabs(s.z));
        break;
    case Shape::Cylinder:
        p.radius = static_cast<const CylinderCollider&>(c).radius * absMax(s.x, s.z);
        p.height = static_cast<const CylinderCollider&>(c).height * std::fabs(s.y);
        break;
    case Shape::Box: p.halfExtents = glm::abs(static_cast<const BoxCollider&>(c).size * s) * 0.5f; break;
    }
    return p;
}

bool sameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// Every field the step reads, bit for bit (the step's proxy must be exactly what a fresh one would be).
::testing::AssertionResult sameProxy(const ColliderProxy& got, const ColliderProxy& want) {
    const bool same = got.id == want.id && got.body == want.body && got.shape == want.shape &&
                      got.layer == want.layer && got.trigger == want.trigger &&
                      sameBits(&got.center, &want.center, sizeof got.center) &&
                      sameBits(&got.rotation, &want.rotation, sizeof got.rotation) &&
                      (got.shape == Shape::Box ? sameBits(&got.halfExtents, &want.halfExtents, sizeof got.halfExtents)
                                               : sameBits(&got.radius, &want.radius, sizeof got.radius)) &&
                      (got.shape != Shape::Cylinder || sameBits(&got.height, &want.height, sizeof got.height));
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "collider " << want.id << ": got centre (" << got.center.x << ", " << got.center.y << ", "
           << got.center.z << ") body " << got.body << " radius " << got.radius << " half x " << got.halfExtents.x
           << ", want centre (" << want.center.x << ", " << want.center.y << ", " << want.center.z << ") body "
           << want.body << " radius " << want.radius << " half x " << want.halfExtents.x;
}

bool finiteCentre(const ColliderProxy& p) {
    return std::isfinite(p.center.x) && std::isfinite(p.center.y) && std::isfinite(p.center.z);
}

// The proxies the step should have handed over: the live, active, enabled colliders with a finite
// centre, in the order they were attached (`attached` lists their objects in that order, one each).
std::vector<ColliderProxy> freshProxies(const std::vector<ObjectRef>& attached) {
    std::vector<ColliderProxy> out;
    for (const ObjectRef& r : attached) {
        const GameObject* g = r.get();
        const Collider* c = g ? g->getComponent<Collider>() : nullptr;
        if (!c || !c->activeAndEnabled()) continue;
        const ColliderProxy p = freshProxy(*c);
        if (finiteCentre(p)) out.push_back(p);
    }
    return out;
}

void expectSameProxies(const eng::World& w, const std::vector<ObjectRef>& attached, const std::string& when) {
    const std::vector<ColliderProxy> want = freshProxies(attached);
    const std::vector<ColliderProxy>& got = w.stepProxies();
    ASSERT_EQ(got.size(), want.size()) << when;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(sameProxy(got[i], want[i])) << when << ", proxy " << i;
}

// --- Each kind of change, one at a time ---------------------------------------------------------------

// A box two levels below the top of a small tree, with a spare top-level object to move it under:
//   Root (5, 0, 2) -> Mid (1, 0, 0), turned 30 degrees -> Leaf (0, 0, 3) with the box; Other (-20, 0, 0).
struct Tree {
    explicit Tree(eng::World& w)
        : root(w.createObject("Root")), mid(w.createObject("Mid", root)), leaf(w.createObject("Leaf", mid)),
          other(w.createObject("Other")) {
        root->transform().setLocalPosition({5.f, 0.f, 2.f});
        mid->transform().setLocalPosition({1.f, 0.f, 0.f});
        mid->transform().setLocalEulerAngles({0.f, 30.f, 0.f});
        leaf->transform().setLocalPosition({0.f, 0.f, 3.f});
        other->transform().setLocalPosition({-20.f, 0.f, 0.f});
        box = leaf->addComponent<BoxCollider>();
        box->size = {2.f, 1.f, 4.f};
        box->center = {0.f, 0.5f, 0.f};
    }
    ObjectRef root, mid, leaf, other; // see above
    BoxCollider* box = nullptr;       // on Leaf; lives as long as the world here
};

struct ChangeCase {
    const char* name;                      // what changes
    std::function<void(Tree&)> change;     // done between two steps
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class StepProxyChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(StepProxyChange, NextStepSeesIt) {
    TestWorld tw;
    eng::World& w = tw.world();
    Tree tree(w);
    const float dt = w.time().step;
    tw.run(3, dt); // the body is known by now
    ASSERT_EQ(w.stepProxies().size(), 1u);
    const ColliderProxy before = w.stepProxies()[0];
    ASSERT_TRUE(sameProxy(before, freshProxy(*tree.box)));

    GetParam().change(tree);
    tw.run(1, dt);
    ASSERT_EQ(w.stepProxies().size(), 1u);
    const ColliderProxy after = w.stepProxies()[0];
    EXPECT_TRUE(sameProxy(after, freshProxy(*tree.box)));
    EXPECT_FALSE(sameProxy(after, before)) << "the case must change the proxy to show anything";
    tw.run(2, dt);
    EXPECT_TRUE(sameProxy(w.stepProxies()[0], freshProxy(*tree.box))) << "and keep the new one";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StepProxyChange,
    testing::Values(
        ChangeCase{"TopMoved", [](Tree& t) { t.root->transform().setLocalPosition({6.f, 0.f, 2.f}); }},
        ChangeCase{"TopMovedInWorld", [](Tree& t) { t.root->transform().setPosition({0.f, 1.f, 0.f}); }},
        ChangeCase{"TopTurned", [](Tree& t) { t.root->transform().setLocalEulerAngles({0.f, 45.f, 0.f}); }},
        ChangeCase{"TopTurnedInWorld", [](Tree& t) { t.root->transform().setRotation(glm::quat(0.f, 0.f, 1.f, 0.f)); }},
        ChangeCase{"TopRotatedSelf", [](Tree& t) { t.root->transform().rotateSelf({0.f, 10.f, 0.f}); }},
        ChangeCase{"TopTranslatedSelf", [](Tree& t) { t.root->transform().translateSelf({0.f, 0.f, 1.f}); }},
        ChangeCase{"MiddleScaled", [](Tree& t) { t.mid->transform().setLocalScale({2.f, 1.f, 1.f}); }},
        ChangeCase{"MiddleTurned", [](Tree& t) { t.mid->transform().setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f)); }},
        ChangeCase{"MiddleReparentedKeepingLocal", [](Tree& t) { t.mid->transform().setParent(t.other, false); }},
        ChangeCase{"MiddleToTopKeepingLocal", [](Tree& t) { t.mid->transform().setParent({}, false); }},
        ChangeCase{"OwnObjectMoved", [](Tree& t) { t.leaf->transform().setLocalPosition({0.f, 0.f, 4.f}); }},
        ChangeCase{"OwnObjectScaled", [](Tree& t) { t.leaf->transform().setLocalScale({1.f, 3.f, 1.f}); }},
        ChangeCase{"OwnObjectTurned", [](Tree& t) { t.leaf->transform().setEulerAngles({0.f, 90.f, 0.f}); }},
        ChangeCase{"RigidBodyOnTop", [](Tree& t) { t.root->addComponent<Rigidbody>(); }},
        ChangeCase{"CentreMoved", [](Tree& t) { t.box->center.x = 0.25f; }},
        ChangeCase{"SizeChanged", [](Tree& t) { t.box->size.z = 5.f; }},
        ChangeCase{"LayerChanged", [](Tree& t) { t.leaf->setLayer(9); }},
        ChangeCase{"BecameTrigger", [](Tree& t) { t.box->isTrigger = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A rigid body leaving an ancestor: the collider moves with no body from the next step on.
TEST(StepProxy, RigidBodyLeavingIsSeen) {
    TestWorld tw;
    eng::World& w = tw.world();
    Tree tree(w);
    Rigidbody* body = tree.mid->addComponent<Rigidbody>();
    const float dt = w.time().step;
    tw.run(3, dt);
    ASSERT_EQ(w.stepProxies().at(0).body, body->uid());
    w.destroy(body);
    tw.run(1, dt);
    EXPECT_EQ(w.stepProxies().at(0).body, 0u);
    EXPECT_TRUE(sameProxy(w.stepProxies()[0], freshProxy(*tree.box)));
}

TEST(StepProxy, SleepingCollidersLeaveAndComeBackWhereTheyNowAre) {
    TestWorld tw;
    eng::World& w = tw.world();
    Tree tree(w);
    const float dt = w.time().step;
    tw.run(2, dt);
    tree.mid->setActive(false);
    tw.run(1, dt);
    EXPECT_TRUE(w.stepProxies().empty());
    tree.root->transform().setLocalPosition({50.f, 0.f, 0.f}); // moved while asleep
    tw.run(1, dt);
    tree.mid->setActive(true);
    tw.run(1, dt);
    ASSERT_EQ(w.stepProxies().size(), 1u);
    EXPECT_TRUE(sameProxy(w.stepProxies()[0], freshProxy(*tree.box)));
    const glm::vec3 at = w.stepProxies()[0].center;
    EXPECT_GT(at.x, 45.f);
    EXPECT_TRUE(w.raycast(at - glm::vec3(0.f, 0.f, 20.f), {0.f, 0.f, 1.f}, 100.f)) << "rays find it there";
}

TEST(StepProxy, SizeNotFiniteIsInertUntilMended) {
    TestWorld tw;
    eng::World& w = tw.world();
    Tree tree(w);
    const float dt = w.time().step;
    tw.run(2, dt);
    const glm::vec3 at = w.stepProxies().at(0).center;
    const glm::vec3 from = at - glm::vec3(0.f, 0.f, 20.f);
    ASSERT_TRUE(w.raycast(from, {0.f, 0.f, 1.f}, 100.f));
    tree.box->size.y = std::numeric_limits<float>::quiet_NaN();
    tw.run(2, dt);
    EXPECT_FALSE(w.raycast(from, {0.f, 0.f, 1.f}, 100.f)) << "inert";
    tree.box->size.y = 1.f;
    tw.run(1, dt);
    ASSERT_EQ(w.stepProxies().size(), 1u);
    EXPECT_TRUE(sameProxy(w.stepProxies()[0], freshProxy(*tree.box)));
    EXPECT_TRUE(w.raycast(from, {0.f, 0.f, 1.f}, 100.f));
}

// --- Seeded random scenes -----------------------------------------------------------------------------

class RandomScene {
public:
    RandomScene(TestWorld& tw, uint32_t seed) : tw_(tw), rng_(seed) {}

    // Some trees of objects, most carrying a collider, a few carrying rigid bodies.
    void build(int objects) {
        for (int i = 0; i < objects; ++i) add();
    }

    // Between two steps: a few objects change in one way or another, the rest stay as they are.
    void churn() {
        const int changes = 1 + static_cast<int>(unit() * 6);
        for (int k = 0; k < changes && !objects_.empty(); ++k) changeOne();
        keepBodiesFromPushing();
    }

    const std::vector<ObjectRef>& attached() const { return attached_; }

private:
    float unit() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }
    float spread(float half) { return (unit() * 2.f - 1.f) * half; }
    ObjectRef pick() {
        for (int tries = 0; tries < 8; ++tries) {
            const ObjectRef& r = objects_[static_cast<size_t>(unit() * static_cast<float>(objects_.size())) % objects_.size()];
            if (r) return r;
        }
        return {};
    }

    void add() {
        eng::World& w = tw_.world();
        const ObjectRef parent = !objects_.empty() && unit() < 0.6f ? pick() : ObjectRef();
        const ObjectRef o = w.createObject("O" + std::to_string(objects_.size()), parent);
        objects_.push_back(o);
        o->transform().setLocalPosition({spread(30.f), spread(1.f), spread(30.f)});
        o->transform().setLocalEulerAngles({unit() < 0.2f ? spread(20.f) : 0.f, spread(180.f), 0.f});
        if (unit() < 0.2f) o->transform().setLocalScale({0.5f + unit(), 0.5f + unit(), 0.5f + unit()});
        if (unit() < 0.15f) o->addComponent<Rigidbody>();
        if (unit() < 0.8f) {
            Collider* c = nullptr;
            const float kind = unit();
            if (kind < 0.4f) {
                auto* s = o->addComponent<SphereCollider>();
                s->radius = 0.3f + unit() * 3.f;
                c = s;
            } else if (kind < 0.7f) {
                auto* s = o->addComponent<CylinderCollider>();
                s->radius = 0.3f + unit() * 2.f;
                s->height = 0.5f + unit() * 3.f;
                c = s;
            } else {
                auto* s = o->addComponent<BoxCollider>();
                s->size = {0.5f + unit() * 4.f, 0.5f + unit() * 2.f, 0.5f + unit() * 6.f};
                c = s;
            }
            c->center = {spread(1.f), spread(0.5f), spread(1.f)};
            c->isTrigger = unit() < 0.5f;
            attached_.push_back(o);
        }
    }

    void changeOne() {
        eng::World& w = tw_.world();
        const ObjectRef o = pick();
        if (!o) return;
        eng::Transform& t = o->transform();
        Collider* c = o->getComponent<Collider>();
        const int what = static_cast<int>(unit() * 16.f);
        switch (what) {
        case 0: t.setLocalPosition(t.localPosition() + glm::vec3(spread(2.f), 0.f, spread(2.f))); break;
        case 1: t.setPosition({spread(40.f), 0.f, spread(40.f)}); break;
        case 2: t.setLocalEulerAngles({0.f, spread(180.f), 0.f}); break;
        case 3: t.rotateSelf({0.f, spread(30.f), 0.f}); break;
        case 4: t.setLocalScale({0.5f + unit(), 0.5f + unit(), 0.5f + unit()}); break;
        case 5: t.setParent(unit() < 0.3f ? ObjectRef() : pick(), unit() < 0.5f); break; // refused into itself
        case 6: o->setActive(!o->activeSelf()); break;
        case 7:
            if (unit() < 0.3f) w.destroy(o);
            break;
        case 8:
            if (Rigidbody* r = o->getComponent<Rigidbody>()) w.destroy(r);
            else o->addComponent<Rigidbody>();
            break;
        case 9:
            if (c) c->center.x += spread(0.5f);
            break;
        case 10:
            if (auto* s = dynamic_cast<SphereCollider*>(c)) s->radius = 0.3f + unit() * 3.f;
            else if (auto* b = dynamic_cast<BoxCollider*>(c)) b->size.x = 0.5f + unit() * 4.f;
            else if (auto* y = dynamic_cast<CylinderCollider*>(c)) y->height = 0.5f + unit() * 3.f;
            break;
        case 11: o->setLayer(static_cast<int>(unit() * 31.f)); break;
        case 12:
            if (c) c->setEnabled(!c->enabled());
            break;
        case 13: add(); break;
        case 14: t.translateSelf({spread(1.f), 0.f, spread(1.f)}); break;
        default: break; // a quiet step for this pick
        }
    }

    // Colliders with a rigid body are triggers here: push-out moves the proxies it pushes by its own
    // arithmetic, which a proxy worked out afresh from the moved transform need not match to the bit.
    void keepBodiesFromPushing() {
        for (const ObjectRef& r : attached_)
            if (GameObject* g = r.get())
                if (Collider* c = g->getComponent<Collider>(); c && bodyIdOf(*g) != 0) c->isTrigger = true;
    }

    TestWorld& tw_;
    std::mt19937 rng_;                 // the scene's one source of chance
    std::vector<ObjectRef> objects_;   // every object made, dead ones included
    std::vector<ObjectRef> attached_;  // objects given a collider, in the order the colliders came
};

class StepProxyRandom : public testing::TestWithParam<uint32_t> {};

TEST_P(StepProxyRandom, SameAsFreshEveryStep) {
    TestWorld tw;
    eng::World& w = tw.world();
    RandomScene scene(tw, GetParam());
    scene.build(60);
    const float dt = w.time().step;
    size_t proxiesSeen = 0;
    for (int step = 0; step < 120; ++step) {
        scene.churn();
        tw.run(1, dt);
        expectSameProxies(w, scene.attached(), "step " + std::to_string(step));
        if (HasFatalFailure()) return;
        proxiesSeen += w.stepProxies().size();
    }
    EXPECT_GT(proxiesSeen, 120u * 20u) << "the scene must keep colliders to compare";
}

INSTANTIATE_TEST_SUITE_P(Seeds, StepProxyRandom, testing::Values(1u, 2u, 3u, 4u));

} // namespace
} // namespace bst

namespace bst {
namespace {

// Colliders sharing an object (a hull carries two or three) share its world turn and scale within a
// step: each must still get its own object's, after every object moved, turned or grew, and when an
// object between two others on the list is on another chain or deeper than the one-walk path goes.
TEST(StepProxy, CollidersSharingAnObjectEachGetTheirObjectsPose) {
    TestWorld tw;
    eng::World& w = tw.world();
    std::vector<const Collider*> order; // every collider, as attached
    const auto attach = [&](ObjectRef g, int count, glm::vec3 centre) {
        for (int k = 0; k < count; ++k) {
            if (k % 2 == 0) {
                auto* s = g->addComponent<SphereCollider>();
                s->center = centre + glm::vec3(0.5f * static_cast<float>(k), 0.f, 0.f);
                order.push_back(s);
            } else {
                auto* b = g->addComponent<BoxCollider>();
                b->center = centre - glm::vec3(0.f, 0.f, 0.3f * static_cast<float>(k));
                b->size = {1.f, 2.f, 3.f};
                order.push_back(b);
            }
        }
    };
    ObjectRef ship = w.createObject("Ship");
    ObjectRef body = w.createObject("Body", ship);
    ObjectRef hull = w.createObject("Hull", body);
    ObjectRef other = w.createObject("Other", ship);
    ObjectRef deep = w.createObject("Deep");
    for (int level = 0; level < 18; ++level) { // past the one-walk depth
        deep = w.createObject("Level", deep);
        deep->transform().setLocalEulerAngles({0.f, 5.f, 0.f});
    }
    ship->transform().setLocalPosition({3.f, 0.f, -2.f});
    ship->transform().setLocalEulerAngles({0.f, 40.f, 0.f});
    body->transform().setLocalScale({1.f, 2.f, 1.5f});
    hull->transform().setLocalEulerAngles({0.f, -15.f, 0.f});
    other->transform().setLocalEulerAngles({0.f, 70.f, 0.f});
    other->transform().setLocalScale({2.f, 1.f, 1.f});
    attach(hull, 3, {0.f, 0.f, 1.f});
    attach(other, 2, {1.f, 0.f, 0.f});
    attach(hull, 2, {0.f, 1.f, 0.f}); // the same object again, after another
    attach(deep, 2, {0.f, 0.f, 2.f});
    attach(ship, 2, {0.f, 0.f, 0.f});

    const float dt = w.time().step;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> turn(-30.f, 30.f), nudge(-1.f, 1.f);
    for (int step = 0; step < 12; ++step) {
        tw.run(1, dt);
        const std::vector<ColliderProxy>& got = w.stepProxies();
        ASSERT_EQ(got.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_TRUE(sameProxy(got[i], freshProxy(*order[i]))) << "step " << step << ", collider " << i;
        for (ObjectRef g : {ship, hull, other, deep}) {
            eng::Transform& t = g->transform();
            t.setLocalEulerAngles({0.f, t.localEulerAngles().y + turn(rng), 0.f});
            t.setLocalPosition(t.localPosition() + glm::vec3(nudge(rng), 0.f, nudge(rng)));
        }
        if (step % 3 == 1) hull->transform().setLocalScale({1.f + 0.1f * static_cast<float>(step), 1.f, 1.f});
    }
}

} // namespace
} // namespace bst
