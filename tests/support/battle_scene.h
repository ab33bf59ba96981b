#pragma once
// A test that plays a real match: the shipped battle "1" loaded on a fixture world of its own, run
// for a few frames so the match manager has spawned the fleet and the player's ship. Tests of the
// battle's interface and feedback start from here and move ships themselves.
#include "engine/core/world.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace test_support {

class BattleSceneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame
    static constexpr int kSettleFrames = 5;     // frames run after loading, before the test's own

    explicit BattleSceneTest(uint64_t seed) : fixture_(onShippedContent(seed)) {}

    // Subclasses that override SetUp call this first and return if it failed (HasFatalFailure()).
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(world_.loadSceneNow("1", &error)) << error;
        frames(kSettleFrames);
        gm_ = world_.findComponent<game::GameManager>("GameManager");
        ASSERT_NE(gm_, nullptr);
        ASSERT_TRUE(gm_->Character);
    }
    // Frames as a window build runs them: each is laid out for drawing after it (World::layOut), so the
    // interface reads as it would be shown.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world_.frame(kFrame);
            world_.layOut();
        }
    }
    game::Controll& ship() { return *gm_->Character->getComponent<game::Controll>(); }

    FixtureWorld fixture_;                 // world, in-memory store and log
    eng::World& world_ = fixture_.world(); // the fixture's world, by its usual name
    game::GameManager* gm_ = nullptr;      // the match manager of scene "1"
};

} // namespace test_support
