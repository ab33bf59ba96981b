// The active-in-hierarchy flag each object keeps: it follows every activation and reparenting of the
// object or of any ancestor at once, and callbacks run by such a change already see the new state.
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace {

using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;

// The flag's meaning worked out the long way: active itself and every ancestor active.
bool activeByWalk(const eng::GameObject& g) {
    for (const eng::GameObject* a = &g; a; a = a->transform().parent().get())
        if (!a->activeSelf()) return false;
    return !g.destroyed();
}

TEST(CoreActiveFlag, GrandchildFollowsItsGrandparentAtOnce) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef top = w.createObject("Top");
    const eng::ObjectRef mid = w.createObject("Mid", top);
    const eng::ObjectRef leaf = w.createObject("Leaf", mid);
    const eng::ObjectRef off = w.createObject("Off", mid);
    off->setActive(false);
    ASSERT_TRUE(leaf->activeInHierarchy());

    top->setActive(false);
    EXPECT_FALSE(mid->activeInHierarchy());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_FALSE(w.find("Leaf")) << "finds skip it in the same call";

    top->setActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_FALSE(off->activeInHierarchy()) << "its own switch still holds it off";
    EXPECT_EQ(w.find("Leaf"), leaf);
}

TEST(CoreActiveFlag, ReparentingCarriesTheWholeSubtree) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef shelf = w.createObject("Shelf");
    shelf->setActive(false);
    const eng::ObjectRef box = w.createObject("Box");
    const eng::ObjectRef inner = w.createObject("Inner", box);

    box->transform().setParent(shelf);
    EXPECT_FALSE(inner->activeInHierarchy());
    box->transform().setParent({});
    EXPECT_TRUE(inner->activeInHierarchy());

    // A child made under an inactive parent starts inactive.
    const eng::ObjectRef late = w.createObject("Late", shelf);
    EXPECT_FALSE(late->activeInHierarchy());
    shelf->setActive(true);
    EXPECT_TRUE(late->activeInHierarchy());
}

// The disable callback of a grandchild runs after the whole subtree is already off: what it asks of
// its siblings' and parents' state is the new state.
TEST(CoreActiveFlag, CallbacksOfTheChangeSeeTheNewStateEverywhere) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef top = w.createObject("Top");
    const eng::ObjectRef a = w.createObject("A", top);
    const eng::ObjectRef b = w.createObject("B", top);
    const eng::ObjectRef leaf = w.createObject("Leaf", b);
    a->addComponent<Recorder>();
    std::vector<std::string> seen;
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (cb == "disable" || cb == "enable")
            seen.push_back(self.tagName() + ":" + cb + " leaf " + (leaf->activeInHierarchy() ? "on" : "off"));
    };
    top->setActive(false);
    top->setActive(true);
    EXPECT_THAT(seen, ElementsAre("A:disable leaf off", "A:enable leaf on"));
}

// Property: after any sequence of activations, reparentings, creations and destroys, every object's
// flag is what walking its parents says. Seeded, so a failure replays.
TEST(CoreActiveFlag, AgreesWithTheParentWalkAfterRandomChanges) {
    TestWorld tw;
    eng::World& w = tw.world();
    std::mt19937 rng(1234u);
    std::vector<eng::ObjectRef> objects;
    for (int i = 0; i < 12; ++i) objects.push_back(w.createObject(fmt::format("O{}", i)));
    const auto pick = [&]() -> eng::ObjectRef { return objects[rng() % objects.size()]; };
    for (int op = 0; op < 2000; ++op) {
        const eng::ObjectRef o = pick();
        if (!o) continue;
        switch (rng() % 5) {
        case 0: o->setActive(!o->activeSelf()); break;
        case 1: o->transform().setParent(pick(), rng() % 2 == 0); break; // loops are refused
        case 2: o->transform().setParent({}); break;
        case 3: objects.push_back(w.createObject("New", pick())); break;
        default:
            if (rng() % 8 == 0) w.destroy(o);
            break;
        }
        if (op % 50 == 0) w.frame(0.02f); // sweeps, so slots are reused
        for (const eng::ObjectRef& r : w.allObjectsIncludingInactive())
            ASSERT_EQ(r->activeInHierarchy(), activeByWalk(*r.get())) << "after change " << op << ": " << r->name();
    }
}

// Each component keeps its own copy of its object's flag (so the frame's asks read the component
// alone): after any sequence of activations, reparentings, attachments (to active and inactive
// objects), switches and destroys, every component answers activeAndEnabled() as the long way says.
TEST(CoreActiveFlag, ComponentsAgreeWithTheParentWalkAfterRandomChanges) {
    TestWorld tw;
    eng::World& w = tw.world();
    std::mt19937 rng(4321u);
    std::vector<eng::ObjectRef> objects;
    for (int i = 0; i < 12; ++i) objects.push_back(w.createObject(fmt::format("O{}", i)));
    const auto pick = [&]() -> eng::ObjectRef { return objects[rng() % objects.size()]; };
    size_t attachedToInactive = 0;
    for (int op = 0; op < 2000; ++op) {
        const eng::ObjectRef o = pick();
        if (!o) continue;
        switch (rng() % 7) {
        case 0: o->setActive(!o->activeSelf()); break;
        case 1: o->transform().setParent(pick(), rng() % 2 == 0); break;
        case 2: o->transform().setParent({}); break;
        case 3: objects.push_back(w.createObject("New", pick())); break;
        case 4:
            if (!o->activeInHierarchy()) ++attachedToInactive;
            o->addComponent<Recorder>();
            break;
        case 5:
            if (Recorder* r = o->getComponent<Recorder>()) {
                if (rng() % 4 == 0) w.destroy(r);
                else r->setEnabled(!r->enabled());
            }
            break;
        default:
            if (rng() % 8 == 0) w.destroy(o);
            break;
        }
        if (op % 50 == 0) w.frame(0.02f);
        for (const eng::ObjectRef& r : w.allObjectsIncludingInactive())
            for (const eng::ComponentSlot& c : r->components())
                ASSERT_EQ(c->activeAndEnabled(), c->enabled() && !c->destroyed() && activeByWalk(*r.get()))
                    << "after change " << op << ": " << r->name();
    }
    EXPECT_GT(attachedToInactive, 20u) << "the sequence attaches to inactive objects too";
}

} // namespace
