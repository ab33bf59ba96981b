// Ship bars read the right way up over every ship, whatever its heading when it was made and however
// it turns afterwards: the name above the hit-point bar on screen, the text leaning back toward the
// battle camera as the template lays it out. Real level scenes on the shipped content.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/battle/controll.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>

namespace {

using game::Controll;

constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame
constexpr float kLean = 56.6f;       // degrees the bar's parts lean back, as the template has them

glm::quat heading(float degrees) { return glm::quat(glm::radians(glm::vec3(0.f, degrees, 0.f))); }

// The checks on one bar: upright in the world and on screen.
void expectUpright(eng::World& world, const eng::GameObject& ship) {
    const Controll* c = ship.getComponent<Controll>();
    ASSERT_NE(c, nullptr);
    const eng::GameObject* bar = c->infoBar.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->transform().parent()) << "the bar stands on its own";
    const eng::ObjectRef name = bar->child("Name");
    const eng::ObjectRef hp = bar->child("HpBar");
    ASSERT_TRUE(name && hp);
    const glm::quat expected = heading(0.f) * glm::quat(glm::radians(glm::vec3(kLean, 0.f, 0.f)));
    EXPECT_NEAR(std::abs(glm::dot(name->transform().rotation(), expected)), 1.f, 1e-4f) << "the name faces the camera";
    EXPECT_NEAR(std::abs(glm::dot(hp->transform().rotation(), expected)), 1.f, 1e-4f) << "the bar faces the camera";

    const auto* camera = world.mainCamera()->getComponent<eng::Camera>();
    const glm::vec3 n = camera->viewportPoint(name->transform().position(), 16.f / 9.f);
    const glm::vec3 h = camera->viewportPoint(hp->transform().position(), 16.f / 9.f);
    const glm::vec3 s = camera->viewportPoint(ship.transform().position(), 16.f / 9.f);
    // Far off the screen the perspective folds "above" over; what the player reads is in view.
    if (s.x < 0.f || s.x > 1.f || s.y < 0.f || s.y > 1.f) return;
    EXPECT_GT(n.y, h.y) << "the name reads above the hit points";
    EXPECT_GT(h.y, s.y) << "the bar stands above the ship";
}

class ShipBarHeading : public ::testing::TestWithParam<float> {};

TEST_P(ShipBarHeading, TheBarOfAShipMadeAtThisHeadingStaysUprightAsItTurns) {
    test_support::FixtureWorld fixture{test_support::onShippedContent()};
    eng::World& w = fixture.world();
    std::string error;
    ASSERT_TRUE(w.loadSceneNow("1", &error)) << error;
    w.frame(kFrame);
    const float h = GetParam();
    // Made as the match manager makes a bot: copied at its heading, marked a bot at once.
    const eng::ObjectRef ship = w.instantiate(eng::TemplateRef{"Ship"}, glm::vec3(6.f, 0.f, 4.f), heading(h));
    ASSERT_TRUE(ship);
    ship->getComponent<Controll>()->Bot = true;
    for (int i = 0; i < 3; ++i) w.frame(kFrame);
    ASSERT_TRUE(ship);
    expectUpright(w, *ship.get());
    // Turned a quarter and a half turn on, it still reads the same way.
    for (const float turn : {90.f, 180.f}) {
        ship->transform().setRotation(heading(h + turn));
        for (int i = 0; i < 2; ++i) w.frame(kFrame);
        SCOPED_TRACE(turn);
        expectUpright(w, *ship.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Headings, ShipBarHeading, ::testing::Values(0.f, 90.f, 180.f, 270.f),
                         [](const ::testing::TestParamInfo<float>& i) {
                             return "heading" + std::to_string(static_cast<int>(i.param));
                         });

// Every ship of a real match, the player's and each bot's, spawned at its own heading.
TEST(ShipBarsInAMatch, EveryShipsBarIsUpright) {
    for (const char* scene : {"1", "2", "3"}) {
        SCOPED_TRACE(scene);
        test_support::FixtureWorld fixture{test_support::onShippedContent()};
        eng::World& w = fixture.world();
        std::string error;
        ASSERT_TRUE(w.loadSceneNow(scene, &error)) << error;
        for (int i = 0; i < 3; ++i) w.frame(kFrame);
        int ships = 0;
        w.forEachObject([&](eng::GameObject& g) {
            if (g.getComponent<Controll>() && g.activeInHierarchy()) {
                expectUpright(w, g);
                ++ships;
            }
        });
        EXPECT_GE(ships, 4);
    }
}

} // namespace
