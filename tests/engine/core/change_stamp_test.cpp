// Transforms carry change stamps: every write of the local pose, scale or parent takes a new one, and a
// new parent or a rigid body coming or going takes a new structure stamp as well. Whatever is worked out
// from an object and its ancestors stands while their stamps stay, so a missed write would go unseen.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "tests/engine/core/test_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace bst {
namespace {

// Parent (1, 0, 0) -> Child; Spare at the top level.
struct Family {
    explicit Family(eng::World& w)
        : parent(w.createObject("Parent")), child(w.createObject("Child", parent)), spare(w.createObject("Spare")) {
        parent->transform().setLocalPosition({1.f, 0.f, 0.f});
    }
    eng::ObjectRef parent, child, spare; // see above
};

struct StampCase {
    const char* name;                    // what is done to the child
    std::function<void(Family&)> change; // done once
    bool structure;                      // a new parent or rigid body: the structure stamp moves too
};
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class ChangeStamps : public testing::TestWithParam<StampCase> {};

TEST_P(ChangeStamps, EveryWriteTakesANewStamp) {
    TestWorld tw;
    eng::World& w = tw.world();
    Family f(w);
    tw.run(1);
    const eng::Transform& t = f.child->transform();
    const uint64_t before = t.changeStamp(), structureBefore = t.structureStamp(), count = w.poseChanges();
    const uint64_t parentBefore = f.parent->transform().changeStamp();
    ASSERT_GT(before, 0u);
    ASSERT_LE(t.structureStamp(), t.changeStamp());

    GetParam().change(f);
    EXPECT_GT(t.changeStamp(), count) << "newer than anything worked out before the write";
    EXPECT_EQ(t.changeStamp(), w.poseChanges()) << "the latest count";
    EXPECT_EQ(t.structureStamp() > structureBefore, GetParam().structure);
    EXPECT_LE(t.structureStamp(), t.changeStamp());
    EXPECT_EQ(f.parent->transform().changeStamp(), parentBefore) << "a child's write leaves its parent's stamp";
    EXPECT_GT(t.changeStamp(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ChangeStamps,
    testing::Values(
        StampCase{"LocalPosition", [](Family& f) { f.child->transform().setLocalPosition({0.f, 0.f, 1.f}); }, false},
        StampCase{"SamePositionAgain", [](Family& f) { f.child->transform().setLocalPosition({0.f, 0.f, 0.f}); }, false},
        StampCase{"LocalRotation", [](Family& f) { f.child->transform().setLocalRotation(glm::quat(0.f, 0.f, 1.f, 0.f)); }, false},
        StampCase{"LocalEuler", [](Family& f) { f.child->transform().setLocalEulerAngles({0.f, 30.f, 0.f}); }, false},
        StampCase{"LocalScale", [](Family& f) { f.child->transform().setLocalScale({2.f, 2.f, 2.f}); }, false},
        StampCase{"WorldPosition", [](Family& f) { f.child->transform().setPosition({5.f, 0.f, 5.f}); }, false},
        StampCase{"WorldRotation", [](Family& f) { f.child->transform().setRotation(glm::quat(0.f, 0.f, 1.f, 0.f)); }, false},
        StampCase{"WorldEuler", [](Family& f) { f.child->transform().setEulerAngles({0.f, 45.f, 0.f}); }, false},
        StampCase{"TranslateSelf", [](Family& f) { f.child->transform().translateSelf({0.f, 0.f, 1.f}); }, false},
        StampCase{"RotateSelf", [](Family& f) { f.child->transform().rotateSelf({0.f, 10.f, 0.f}); }, false},
        StampCase{"NewParentKeepingWorld", [](Family& f) { f.child->transform().setParent(f.spare, true); }, true},
        StampCase{"NewParentKeepingLocal", [](Family& f) { f.child->transform().setParent(f.spare, false); }, true},
        StampCase{"ToTopLevel", [](Family& f) { f.child->transform().setParent({}, false); }, true},
        StampCase{"RigidBodyAdded", [](Family& f) { f.child->addComponent<eng::Rigidbody>(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeStampsOf, RigidBodyLeavingAndRefusedParentsAndNewObjects) {
    TestWorld tw;
    eng::World& w = tw.world();
    Family f(w);
    eng::Rigidbody* body = f.child->addComponent<eng::Rigidbody>();
    eng::Transform& t = f.child->transform();
    const uint64_t structure = t.structureStamp();
    w.destroy(body);
    EXPECT_GT(t.structureStamp(), structure) << "a rigid body leaving is a change of structure";

    const uint64_t parentStamp = f.parent->transform().changeStamp();
    EXPECT_FALSE(f.parent->transform().setParent(f.child)) << "a loop is refused";
    EXPECT_EQ(f.parent->transform().changeStamp(), parentStamp) << "and changes nothing";

    const uint64_t count = w.poseChanges();
    const eng::ObjectRef made = w.instantiate(eng::TemplateRef{"Rock"}, glm::vec3(3.f, 0.f, 0.f));
    ASSERT_TRUE(made);
    EXPECT_GT(made->transform().changeStamp(), count) << "an object made later is newer";
    EXPECT_GT(made->transform().structureStamp(), count);
}

} // namespace
} // namespace bst
