// Turn times of the real ship template toward a held stick, at 60 frames a second, in a real battle.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/game_manager.h"
#include "game/profile/keys.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kDt = 1.f / 60.f;        // one frame, seconds
constexpr float kReached = 1.f;          // a turn counts as done within this many degrees

// Shortest signed angle from a to b, degrees.
float turnBetween(float a, float b) {
    float d = std::fmod(b - a + 540.f, 360.f) - 180.f;
    return d;
}

// Seconds until the player's ship of battle scene "1", sailing hull `hull`, points within kReached
// of its heading plus `turn` degrees with the stick held there; 99 when it never does in 10 s.
float secondsToTurn(int hull, float turn) {
    test_support::FixtureWorld fixture(test_support::onShippedContent());
    eng::World& world = fixture.world();
    fixture.store().setInt(std::string(game::profile::keys::kCurShips), hull);
    std::string error;
    EXPECT_TRUE(world.loadSceneNow("1", &error)) << error;
    world.frame(kDt);
    world.frame(kDt);
    auto* gm = world.findComponent<game::GameManager>("GameManager");
    eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    EXPECT_NE(ship, nullptr);
    if (!ship) return 99.f;
    const float goal = ship->transform().eulerAngles().y + turn;
    eng::Input& in = world.input();
    // Just short of a half turn, so that the stick says which way round (a stick exactly astern
    // turns the way the rule's wrap picks).
    in.setAxis("Horizontal", std::sin(glm::radians(goal)));
    in.setAxis("Vertical", std::cos(glm::radians(goal)));
    in.setPointerHeld(true);
    for (int frame = 1; frame <= 600; ++frame) {
        world.frame(kDt);
        if (!gm->Character.get()) return 99.f;
        if (std::fabs(turnBetween(ship->transform().eulerAngles().y, goal)) <= kReached)
            return static_cast<float>(frame) * kDt;
    }
    return 99.f;
}

TEST(HelmTurn, TheStartingHullTurnsAQuarterInOneToOneAndAHalfSecondsAndAHalfWithinThree) {
    const float quarter = secondsToTurn(0, 90.f);
    EXPECT_GE(quarter, 1.0f);
    EXPECT_LE(quarter, 1.5f);
    const float half = secondsToTurn(0, 179.f);
    EXPECT_LE(half, 3.0f);
    EXPECT_GT(half, quarter);
}

TEST(HelmTurn, BiggerHullsAreAtMostFortyPercentSlower) {
    const float starting = secondsToTurn(0, 90.f);
    for (const int hull : {1, 3, 5}) {
        const float t = secondsToTurn(hull, 90.f);
        EXPECT_LE(t, starting * 1.4f) << "hull " << hull;
    }
}

} // namespace
