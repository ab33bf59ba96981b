#include "engine/render/drawn_pose.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/game_manager.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

glm::vec3 drawnPosition(const eng::World& world, const eng::GameObject& g) {
    return glm::vec3(eng::drawnWorldMatrix(g, static_cast<float>(world.stepFraction()))[3]);
}

// Largest relative spread of the frame-to-frame distances: (max - min) / mean.
float spread(const std::vector<float>& steps) {
    const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    float sum = 0.f;
    for (float s : steps) sum += s;
    return (*hi - *lo) / (sum / static_cast<float>(steps.size()));
}

// A real battle scene: the player's ship holds the stick along its own heading, so it sails straight
// at full throttle; its drawn position and the camera's must move every frame by nearly the same
// amount, although physics steps at 50 a second.
TEST(DrawnPose, AShipSailingStraightAdvancesEveryFrameAt60And144Fps) {
    for (const int fps : {60, 144}) {
        test_support::FixtureWorld fixture(test_support::onShippedContent());
        eng::World& world = fixture.world();
        std::string error;
        ASSERT_TRUE(world.loadSceneNow("1", &error)) << error;
        const float dt = 1.f / static_cast<float>(fps);
        world.frame(dt);
        world.frame(dt);
        auto* gm = world.findComponent<game::GameManager>("GameManager");
        ASSERT_NE(gm, nullptr);
        eng::GameObject* ship = gm->Character.get();
        ASSERT_NE(ship, nullptr);
        eng::GameObject* camera = world.mainCamera().get();
        ASSERT_NE(camera, nullptr);

        const float heading = glm::radians(ship->transform().eulerAngles().y);
        eng::Input& in = world.input();
        in.setAxis("Horizontal", std::sin(heading));
        in.setAxis("Vertical", std::cos(heading));
        in.setPointerHeld(true);
        for (int i = 0; i < fps * 3; ++i) world.frame(dt); // full throttle, the camera caught up

        std::vector<float> shipSteps;
        std::vector<float> cameraSteps;
        glm::vec3 lastShip = drawnPosition(world, *ship);
        glm::vec3 lastCamera = drawnPosition(world, *camera);
        const uint64_t stepsBefore = world.time().stepCount;
        for (int i = 0; i < fps; ++i) {
            world.frame(dt);
            const glm::vec3 s = drawnPosition(world, *ship);
            const glm::vec3 c = drawnPosition(world, *camera);
            shipSteps.push_back(glm::distance(s, lastShip));
            cameraSteps.push_back(glm::distance(c, lastCamera));
            lastShip = s;
            lastCamera = c;
        }
        EXPECT_EQ(world.time().stepCount - stepsBefore, 50u) << fps;
        EXPECT_GT(*std::min_element(shipSteps.begin(), shipSteps.end()), 0.f) << fps << " fps: a frame repeats";
        EXPECT_GT(*std::min_element(cameraSteps.begin(), cameraSteps.end()), 0.f) << fps << " fps: the camera stops";
        EXPECT_LT(spread(shipSteps), 0.25f) << fps;
        EXPECT_LT(spread(cameraSteps), 0.25f) << fps;
        // The game keeps the stepped pose: drawing lags it by less than one step.
        EXPECT_LT(glm::distance(lastShip, ship->transform().position()), shipSteps.front() * fps / 50.f + 1e-4f);
    }
}

// What a frame call moves is drawn where it was put; what only a step moved is blended; an object
// made since the last step is drawn where it stands.
TEST(DrawnPose, FrameMovesAndNewObjectsAreDrawnAsTheyAre) {
    test_support::FixtureWorld fixture(test_support::onShippedContent());
    eng::World& world = fixture.world();
    const eng::ObjectRef o = world.createObject("probe");
    o->transform().setPosition({1, 2, 3});
    EXPECT_EQ(drawnPosition(world, *o.get()), glm::vec3(1, 2, 3)) << "never stepped";

    world.frame(0.03f); // one step, 0.01 s owed
    ASSERT_NEAR(world.stepFraction(), 0.5, 1e-4);
    EXPECT_EQ(drawnPosition(world, *o.get()), glm::vec3(1, 2, 3)) << "unmoved";

    // A step that moved it is drawn half way at half a step owed.
    o->transform().setPosition({5, 2, 3});
    world.frame(0.0f);
    EXPECT_EQ(drawnPosition(world, *o.get()), glm::vec3(5, 2, 3)) << "moved outside a step: drawn as put";

    const eng::ObjectRef child = world.createObject("child", o);
    child->transform().setLocalPosition({0, 1, 0});
    EXPECT_EQ(drawnPosition(world, *child.get()), glm::vec3(5, 3, 3)) << "a new child follows its parent";
}

} // namespace
