// Barrel spots: one barrel each, named for what it gives, renewed a set time after it is taken.
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/box_respawn.h"
#include "game/battle/controll.h"
#include "game/battle/hp_respawn.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame

enum class Kind { Exp, Hp };

struct KindCase {
    Kind kind;
    const char* barrelName; // the name each barrel must carry
};

// A headless world on the hud fixtures with the bare stage loaded.
class RespawnerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world_->loadSceneNow("sea"));
    }

    std::vector<eng::ObjectRef> barrels() const { return world_->findAllWithTag("Item"); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->frame(kFrame);
    }

    test_support::FixtureWorld fixture_{"hud", 3}; // world, in-memory store and log
    // The name the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
};

class RespawnerTest : public RespawnerWorld, public ::testing::WithParamInterface<KindCase> {
protected:
    // A spot of the case's kind at `at`, as a level scene holds one.
    eng::ObjectRef spot(glm::vec3 at, float respawnTime) {
        eng::ObjectRef s = world_->createObject("Spot");
        s->transform().setPosition(at);
        if (GetParam().kind == Kind::Exp) {
            auto* r = s->addComponent<game::BoxRespawn>();
            r->box = eng::TemplateRef{"hud_barrel"};
            r->respawnTime = respawnTime;
        } else {
            auto* r = s->addComponent<game::HpRespawn>();
            r->box = eng::TemplateRef{"hud_barrel"};
            r->respawnTime = respawnTime;
        }
        return s;
    }
    // Frames run until a barrel stands on the field again, at most `cap`.
    int framesUntilBarrel(int cap) {
        int n = 0;
        while (barrels().empty() && n < cap) {
            world_->frame(kFrame);
            ++n;
        }
        return n;
    }
};

TEST_P(RespawnerTest, FirstBarrelOnTheFirstFrameUnderItsOwnName) {
    spot({5.f, 0.f, -3.f}, 10.f)->transform().setEulerAngles({0.f, 77.f, 0.f});
    EXPECT_TRUE(barrels().empty());
    frames(1);
    const auto found = barrels();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), GetParam().barrelName);
    EXPECT_EQ(found[0]->transform().position(), glm::vec3(5.f, 0.f, -3.f));
    // The template's own rotation, not the spot's.
    const glm::quat expected = eng::Transform::fromEuler({0.f, 30.f, 90.f});
    EXPECT_NEAR(std::abs(glm::dot(found[0]->transform().rotation(), expected)), 1.f, 1e-5f);
}

TEST_P(RespawnerTest, AStandingBarrelIsNeverJoinedByASecond) {
    spot({}, 2.f);
    frames(1);
    const eng::ObjectRef first = barrels().at(0);
    frames(60 * 30);
    const auto found = barrels();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], first);
}

TEST_P(RespawnerTest, NextBarrelComesRespawnTimeAfterTheTakingHoweverLongTheLastStood) {
    spot({}, 10.f);
    frames(1);
    frames(60 * 25); // the first barrel stands far longer than the respawn time
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(barrels().size(), 1u);
        world_->destroy(barrels()[0]); // taken
        const int waited = framesUntilBarrel(60 * 20);
        EXPECT_GE(waited, 599); // 10 seconds, to within a frame
        EXPECT_LE(waited, 602);
        ASSERT_EQ(barrels().size(), 1u);
        EXPECT_EQ(barrels()[0]->name(), GetParam().barrelName);
    }
}

TEST_P(RespawnerTest, ZeroOrNegativeRespawnTimeRefillsOnTheNextFrame) {
    for (float t : {0.f, -5.f}) {
        SCOPED_TRACE(t);
        const eng::ObjectRef s = spot({}, t);
        frames(1);
        ASSERT_EQ(barrels().size(), 1u);
        world_->destroy(barrels()[0]);
        frames(1);
        EXPECT_EQ(barrels().size(), 1u);
        frames(30);
        EXPECT_EQ(barrels().size(), 1u); // still one at a time
        world_->destroy(s);
        for (const eng::ObjectRef& b : barrels()) world_->destroy(b);
        frames(1);
    }
}

TEST_P(RespawnerTest, SpotWithoutATemplateStaysEmpty) {
    eng::ObjectRef s = spot({}, 1.f);
    if (auto* r = s->getComponent<game::BoxRespawn>()) r->box = eng::TemplateRef{"no_such_barrel"};
    if (auto* r = s->getComponent<game::HpRespawn>()) r->box = eng::TemplateRef{};
    frames(120);
    EXPECT_TRUE(barrels().empty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RespawnerTest,
                         ::testing::Values(KindCase{Kind::Exp, "ExpBarrel"}, KindCase{Kind::Hp, "HpBarrel"}),
                         [](const auto& info) { return info.param.kind == Kind::Exp ? "Exp" : "Hp"; });

// A ship knows a barrel by its name alone: one made from a template with another name still heals,
// and the spot fills again once the delay after the pick-up has passed. Ship and spot sit at the
// centre, where the (never shrinking) zone of the bare stage does no damage.
TEST_F(RespawnerWorld, ShipTakesTheNamedBarrelAndTheSpotRefills) {
    eng::ObjectRef ship = world_->instantiate(eng::TemplateRef{"hud_taker"}, glm::vec3(0.f));
    ASSERT_TRUE(ship);
    frames(2);
    auto* ctrl = ship->getComponent<game::Controll>();
    ctrl->curHp = 50.f;

    eng::ObjectRef s = world_->createObject("Spot");
    auto* r = s->addComponent<game::HpRespawn>();
    r->box = eng::TemplateRef{"hud_barrel"};
    r->respawnTime = 3.f;
    frames(1);
    const eng::ObjectRef first = barrels().at(0);
    frames(5);
    EXPECT_FALSE(first);
    EXPECT_FLOAT_EQ(ctrl->curHp, 75.f);
    // The ship still sits on the spot, so every new barrel is taken as it appears.
    frames(60 * 3 + 10);
    EXPECT_FLOAT_EQ(ctrl->curHp, 100.f);
}

} // namespace
