// An arc cannon's side of its arc told from its forward axis must be the side its yaw read back
// gives, wherever it answers at all; near the edge it must leave the answer to the yaw.
#include "engine/core/transform.h"
#include "game/battle/cannon_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Side = game::CannonArc::Side;

struct ArcCase {
    bool astern;     // mine launcher (centred astern) or chain shot (ahead)
    float halfWidth; // degrees
};

std::string named(const ArcCase& c) { return (c.astern ? "astern " : "ahead ") + std::to_string(c.halfWidth); }

// The turn a cannon on a rack turned by `rack` takes onto world bearing `bearing` (degrees), read
// back as local yaw: what the arc test itself is given.
glm::quat localTurn(glm::quat rack, float bearing) {
    return glm::normalize(glm::inverse(rack) * eng::Transform::fromEuler({0.f, bearing, 0.f}));
}

glm::vec3 forwardOf(glm::quat rack, float bearing) {
    const float r = glm::radians(bearing);
    return glm::conjugate(rack) * glm::vec3(std::sin(r), 0.f, std::cos(r));
}

const std::vector<ArcCase> kArcs = {{false, 30.f}, {true, 30.f},  {false, 5.f},  {true, 90.f},
                                    {false, 179.f}, {true, 0.5f}, {false, 60.f}, {true, 150.f}};

TEST(CannonArc, ForwardAxisAgreesWithTheYawReadBackOnSeededTurns) {
    std::mt19937 rng(20261226);
    std::uniform_real_distribution<float> yaw(-180.f, 180.f);
    std::uniform_real_distribution<float> tilt(-8.f, 8.f); // a rolling, pitching hull
    for (const ArcCase& c : kArcs) {
        const game::CannonArc arc(c.astern, c.halfWidth);
        int unsure = 0;
        constexpr int kTurns = 20000;
        for (int k = 0; k < kTurns; ++k) {
            const bool level = k % 2 == 0;
            const glm::quat rack =
                eng::Transform::fromEuler({level ? 0.f : tilt(rng), yaw(rng) + 180.f, level ? 0.f : tilt(rng)});
            const float bearing = yaw(rng);
            const bool out = arc.outside(eng::Transform::yawOf(localTurn(rack, bearing)));
            const Side side = arc.sideOf(forwardOf(rack, bearing));
            if (side == Side::Unsure) ++unsure;
            else ASSERT_EQ(side == Side::Outside, out) << named(c) << " bearing " << bearing << " turn " << k;
        }
        EXPECT_LT(unsure, kTurns / 100) << named(c) << ": the direction should settle nearly every turn";
    }
}

TEST(CannonArc, NearTheEdgeItLeavesTheAnswerToTheYaw) {
    for (const ArcCase& c : kArcs) {
        const game::CannonArc arc(c.astern, c.halfWidth);
        const float centre = c.astern ? 180.f : 0.f;
        for (const float side : {-1.f, 1.f}) {
            for (const float off : {-1e-3f, 0.f, 1e-3f}) {
                const float bearing = centre + side * (c.halfWidth + off);
                EXPECT_EQ(arc.sideOf(forwardOf(glm::quat(1, 0, 0, 0), bearing)), Side::Unsure)
                    << named(c) << " at " << bearing;
            }
            for (const float off : {-0.5f, 0.5f}) {
                if (c.halfWidth + off <= 0.f || c.halfWidth + off >= 180.f) continue;
                const float bearing = centre + side * (c.halfWidth + off);
                const Side expected = off > 0.f ? Side::Outside : Side::Inside;
                EXPECT_EQ(arc.sideOf(forwardOf(glm::quat(1, 0, 0, 0), bearing)), expected) << named(c) << " at " << bearing;
            }
        }
    }
}

TEST(CannonArc, WidthsItCannotJudgeAndDegenerateAxesAreUnsure) {
    for (const float width : {0.f, -10.f, 180.f, 400.f, NAN}) {
        EXPECT_EQ(game::CannonArc(false, width).sideOf({0.f, 0.f, -1.f}), Side::Unsure) << width;
        EXPECT_EQ(game::CannonArc(true, width).sideOf({0.f, 0.f, 1.f}), Side::Unsure) << width;
    }
    const game::CannonArc arc(false, 30.f);
    const game::CannonArc plain; // what a cannon holds before its first aim: the same arc, judged alike
    EXPECT_EQ(plain.sideOf({0.f, 0.f, -1.f}), Side::Outside);
    EXPECT_EQ(plain.sideOf({0.f, 0.f, 1.f}), Side::Inside);
    EXPECT_EQ(arc.sideOf({0.f, 1.f, 0.f}), Side::Unsure);      // straight up: no level heading
    EXPECT_EQ(arc.sideOf({0.f, 0.f, 0.f}), Side::Unsure);
    EXPECT_EQ(arc.sideOf({NAN, 0.f, 1.f}), Side::Unsure);
    EXPECT_EQ(arc.sideOf({0.f, 0.f, -1.f}), Side::Outside);
    EXPECT_EQ(arc.sideOf({0.f, 0.f, 1.f}), Side::Inside);
}

} // namespace
