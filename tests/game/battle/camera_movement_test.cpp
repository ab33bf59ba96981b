#include "game/battle/camera_movement.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using game::CameraMovement;

const glm::vec3 kOffset{0.f, 78.f, -51.5f}; // where the camera settles, relative to the ship

void expectNear(glm::vec3 a, glm::vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A camera carrying the follow behaviour and a ship to follow. Each frame is one physics step long, so
// every frame runs exactly one step.
class CameraMovementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world_->loadSceneNow("empty"));
        world_->time().step = 0.02f;

        camera_ = world_->createObject("Main Camera");
        camera_->setTag("MainCamera");
        auto* cam = camera_->addComponent<eng::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 60.f;
        camera_->transform().setPosition({0.f, 50.f, 0.f});
        camera_->addComponent<CameraMovement>();
        ship_ = world_->createObject("Ship");
        world_->frame(world_->time().step); // the camera's first frame; its steps start with the next frame
    }

    CameraMovement* mover() const { return camera_->getComponent<CameraMovement>(); }
    eng::Camera* cam() const { return camera_->getComponent<eng::Camera>(); }
    glm::vec3 at() const { return camera_->transform().position(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world_->frame(world_->time().step);
    }

    test_support::FixtureWorld fixture_{"ai"}; // world, in-memory store and log
    // The name the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::ObjectRef camera_; // the main camera
    eng::ObjectRef ship_;   // the ship followed
};

TEST_F(CameraMovementTest, EachStepClosesAFixedShareOfTheWay) {
    mover()->speed = 5.f; // 0.02 s × 5: a tenth of the remaining way per step
    mover()->hero = ship_;
    ship_->transform().setPosition({10.f, 0.f, 20.f});
    const glm::vec3 goal = glm::vec3(10.f, 0.f, 20.f) + kOffset;
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 before = at();
        step();
        expectNear(at(), before + 0.1f * (goal - before), 1e-4f);
    }
    step(300);
    expectNear(at(), {10.f, 78.f, -31.5f}, 1e-3f);
}

TEST_F(CameraMovementTest, FastFollowSitsOnTheGoalEveryStep) {
    for (float speed : {50.f, 400.f}) {
        SCOPED_TRACE(speed);
        mover()->speed = speed;
        mover()->hero = ship_;
        for (int i = 0; i < 5; ++i) {
            ship_->transform().setPosition({3.f * static_cast<float>(i), 0.f, -7.f * speed});
            step();
            EXPECT_EQ(at(), ship_->transform().position() + kOffset);
        }
    }
}

TEST_F(CameraMovementTest, StaysWithoutAShipAndAfterItSinks) {
    mover()->speed = 5.f;
    step(10);
    EXPECT_EQ(at(), glm::vec3(0.f, 50.f, 0.f)); // nothing followed yet

    mover()->hero = ship_;
    ship_->transform().setPosition({40.f, 0.f, 40.f});
    step(20);
    const glm::vec3 left = at();
    EXPECT_NE(left, glm::vec3(0.f, 50.f, 0.f));
    world_->destroy(ship_);
    step(50);
    EXPECT_EQ(at(), left);
}

TEST_F(CameraMovementTest, ZoomRunsAtSevenPerSecondAndStopsExactly) {
    struct Case {
        glm::vec2 request;
        float afterOneSecond;
    };
    for (const Case c : {Case{{40.f, -1.f}, 53.f}, Case{{80.f, 1.f}, 67.f}, Case{{20.f, -2.f}, 46.f}}) {
        SCOPED_TRACE(c.request.x);
        cam()->orthographicSize = 60.f;
        mover()->SetFieldView(c.request);
        step(50);
        EXPECT_NEAR(cam()->orthographicSize, c.afterOneSecond, 1e-3f);
        float last = cam()->orthographicSize;
        for (int i = 0; i < 500; ++i) {
            step();
            const float now = cam()->orthographicSize;
            // Moves one way only and never beyond the stop.
            if (c.request.y > 0.f) EXPECT_TRUE(now >= last && now <= c.request.x) << now;
            else EXPECT_TRUE(now <= last && now >= c.request.x) << now;
            last = now;
        }
        EXPECT_EQ(cam()->orthographicSize, c.request.x);
    }
}

TEST_F(CameraMovementTest, ANewZoomReplacesTheRunningOne) {
    mover()->SetFieldView({40.f, -1.f});
    step(50);
    mover()->SetFieldView({70.f, 1.f});
    step(200);
    EXPECT_EQ(cam()->orthographicSize, 70.f);
}

// A downward zoom that does not move down would run for ever; it ends on its size at once.
TEST_F(CameraMovementTest, AZoomThatCannotArriveEndsAtItsSize) {
    for (glm::vec2 request : {glm::vec2(40.f, 0.f), glm::vec2(80.f, 0.5f)}) {
        cam()->orthographicSize = 60.f;
        mover()->SetFieldView(request);
        step();
        EXPECT_EQ(cam()->orthographicSize, request.x);
        cam()->orthographicSize = 55.f;
        step(10);
        EXPECT_EQ(cam()->orthographicSize, 55.f); // and nothing runs after it
    }
}

} // namespace
