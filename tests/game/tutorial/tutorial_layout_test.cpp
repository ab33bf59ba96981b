// The tutorial (scene "0" on the shipped content) shows the way in every window shape: its enemy
// appears in view, no hint panel covers the enemy, the player's ship or the FIRE and AUTO buttons it
// talks about, and the enemy's bar reads the right way up although the scene turns the ship about.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_layout.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/tutorial/tutorial_manager.h"
#include "tests/support/fixture_world.h"
#include "tests/support/window_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Simulated time per step is fixed at 1/60 s, so the frame counts below stand for the same game
// time on a slow or a fast machine.
constexpr float kFrame = 1.f / 60.f;

using Shape = test_support::WindowShape;
constexpr const auto& kShapes = test_support::kShippedWindowShapes;

struct Box;
std::string describe(const Box& b);
// Starts inside out (min 1e9, max -1e9) so that the first point merged in sets both corners. A Box
// left that way overlaps nothing.
struct Box {
    glm::vec2 min{1e9f};  // window pixels, origin bottom left
    glm::vec2 max{-1e9f};
    // The comparisons are strict, so boxes that only touch do not overlap: one ending at x 100 and
    // one starting at x 100 give 100 < 100, which is false.
    bool overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

std::string describe(const Box& b) {
    return "(" + std::to_string(b.min.x) + "," + std::to_string(b.min.y) + ")-(" + std::to_string(b.max.x) + "," +
           std::to_string(b.max.y) + ")";
}

class TutorialLayout : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const Shape s = GetParam();
        window_ = {static_cast<float>(s.width), static_cast<float>(s.height)};
        // Set before the load so the scene starts and runs its first frames in the tested shape.
        world_.setViewAspect(window_.x / window_.y);
        std::string error;
        // A fatal failure in SetUp makes googletest skip the test body, which is why the test uses
        // tutorial_ without a null check.
        ASSERT_TRUE(world_.loadSceneNow("0", &error)) << error;
        for (int i = 0; i < 3; ++i) world_.frame(kFrame);
        tutorial_ = world_.findComponent<game::TutorialManager>("TutorialManager");
        ASSERT_NE(tutorial_, nullptr);
    }
    // The first touch of the stick: step 2 opens and the enemy shows.
    void move() {
        world_.input().setPointerHeld(true);
        world_.input().setAxis("Vertical", 1.f);
        world_.frame(kFrame);
        // The stick is let go after a single frame, so the frames that follow no longer steer the
        // player's ship.
        world_.input().setAxis("Vertical", 0.f);
        world_.input().setPointerHeld(false);
        for (int i = 0; i < 3; ++i) world_.frame(kFrame);
        // ASSERT returns from this helper only, so callers need ASSERT_NO_FATAL_FAILURE to stop
        // with it.
        ASSERT_EQ(tutorial_->currentStage(), 2);
    }
    // Where a world box around `origin` lands in the window.
    Box onScreen(glm::vec3 origin, glm::vec3 lo, glm::vec3 hi) {
        const auto* camera = world_.mainCamera()->getComponent<eng::Camera>();
        Box b;
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of the counter choose low or high per axis: corner 5 (binary 101) takes
            // hi.x, lo.y and hi.z.
            const glm::vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
            const glm::vec3 v = camera->viewportPoint(origin + p, window_.x / window_.y);
            EXPECT_GT(v.z, 0.f);
            // Viewport fractions become pixels here: 0.5 across a window 1280 wide is 640. The
            // minimum is taken per component, so the left and bottom edges may come from different
            // corners.
            b.min = glm::min(b.min, glm::vec2(v) * window_);
            b.max = glm::max(b.max, glm::vec2(v) * window_);
        }
        return b;
    }
    // A ship's hull and its bar (names included), in the window.
    Box shipOnScreen(const eng::GameObject& ship) {
        // The offsets run along the world axes and leave out the ship's rotation. They are
        // symmetric in x and z, so a half turn gives the same box.
        Box b = onScreen(ship.transform().position(), {-3.f, 0.f, -5.f}, {3.f, 3.f, 5.f});
        // The bar has a position of its own, so its box is measured from there and merged in.
        // Without a bar the hull alone counts.
        if (const eng::GameObject* bar = ship.getComponent<game::Controll>()->infoBar.get()) {
            const Box top = onScreen(bar->transform().position(), {-2.6f, 4.8f, 0.6f}, {2.6f, 6.3f, 2.4f});
            b.min = glm::min(b.min, top.min);
            b.max = glm::max(b.max, top.max);
        }
        return b;
    }
    Box uiBox(const eng::UiLayout& layout, const eng::ObjectRef& object) {
        for (const eng::UiElement& e : layout.elements())
            if (e.object == object) return {e.min, e.max};
        // The empty Box returned next would pass every bounds and overlap check, so the failure
        // has to be recorded here.
        ADD_FAILURE() << "not laid out";
        return {};
    }

    // Must stay declared before world_, which is bound to this fixture's world when the members
    // are initialised in order.
    test_support::FixtureWorld fixture_{test_support::onShippedContent()};
    eng::World& world_ = fixture_.world();
    game::TutorialManager* tutorial_ = nullptr;
    glm::vec2 window_{0.f};
};

TEST_P(TutorialLayout, TheEnemyShowsInViewAndNoPanelCoversWhatItPointsAt) {
    eng::UiLayout layout;
    layout.build(world_, GetParam().width, GetParam().height);
    // Measured before move(), because STEP1 is destroyed once step 2 opens. The Box is a copy and
    // outlives both the panel and the next build.
    const Box step1 = uiBox(layout, tutorial_->STEP1);
    const Box window{glm::vec2(0.f), window_};

    ASSERT_NO_FATAL_FAILURE(move());
    // STEP2 was hidden at the first build, so the layout is built again before it is looked up.
    layout.build(world_, GetParam().width, GetParam().height);
    const Box step2 = uiBox(layout, tutorial_->STEP2);
    const Box fire = uiBox(layout, world_.find("ButtonFire"));
    const Box automatic = uiBox(layout, world_.find("ButtonAuto"));

    const eng::GameObject* enemy = tutorial_->EnemyShip.get();
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->activeInHierarchy());
    const auto* gm = world_.findComponent<game::GameManager>("GameManager");
    ASSERT_TRUE(gm && gm->Character);
    const Box enemyBox = shipOnScreen(*enemy);
    const Box playerBox = shipOnScreen(*gm->Character.get());

    for (const Box* panel : {&step1, &step2}) {
        EXPECT_GE(panel->min.x, 0.f);
        EXPECT_GE(panel->min.y, 0.f);
        EXPECT_LE(panel->max.x, window_.x);
        EXPECT_LE(panel->max.y, window_.y);
        EXPECT_FALSE(panel->overlaps(playerBox)) << "over the player's ship " << describe(*panel) << " " << describe(playerBox);
        EXPECT_FALSE(panel->overlaps(fire)) << "over FIRE";
        EXPECT_FALSE(panel->overlaps(automatic)) << "over AUTO";
    }
    // Only step 2 is held against the enemy, which is still hidden while step 1 shows.
    EXPECT_FALSE(step2.overlaps(enemyBox)) << "step 2 covers the enemy it asks to sink " << describe(enemyBox);
    // The whole enemy, bar and name included, inside the window.
    EXPECT_GE(enemyBox.min.x, window.min.x);
    EXPECT_GE(enemyBox.min.y, window.min.y);
    EXPECT_LE(enemyBox.max.x, window.max.x);
    EXPECT_LE(enemyBox.max.y, window.max.y) << describe(enemyBox);
}

// Each shape becomes a test of its own, named after it, so the names must be unique and limited to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(WindowShapes, TutorialLayout, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

// The scene turns the enemy about to face the player; its bar still reads the right way up.
TEST(TutorialEnemy, ItsNameAndHitPointsReadTheRightWayUp) {
    test_support::FixtureWorld fixture{test_support::onShippedContent()};
    eng::World& w = fixture.world();
    std::string error;
    ASSERT_TRUE(w.loadSceneNow("0", &error)) << error;
    for (int i = 0; i < 3; ++i) w.frame(kFrame);
    const auto* tutorial = w.findComponent<game::TutorialManager>("TutorialManager");
    ASSERT_NE(tutorial, nullptr);
    const eng::GameObject* enemy = tutorial->EnemyShip.get();
    ASSERT_NE(enemy, nullptr);
    // Hidden until the player moves, bar and all: the bar stands apart from the ship, yet goes with it.
    ASSERT_FALSE(enemy->activeInHierarchy());
    const eng::GameObject* hiddenBar = enemy->getComponent<game::Controll>()->infoBar.get();
    ASSERT_NE(hiddenBar, nullptr);
    EXPECT_FALSE(hiddenBar->child("Name")->activeInHierarchy());
    EXPECT_FALSE(hiddenBar->child("HpBar")->activeInHierarchy());

    // Either axis opens step 2; no pointer is held here.
    w.input().setAxis("Horizontal", 1.f);
    for (int i = 0; i < 3; ++i) w.frame(kFrame);
    ASSERT_TRUE(enemy->activeInHierarchy());
    EXPECT_TRUE(hiddenBar->child("Name")->activeInHierarchy());
    EXPECT_TRUE(hiddenBar->child("HpBar")->activeInHierarchy());
    // Guards the checks below: they mean something only while the ship itself is turned about. 176
    // degrees passes, 174 does not.
    EXPECT_NEAR(enemy->transform().eulerAngles().y, 180.f, 5.f) << "the scene still has it face the player";
    const eng::GameObject* bar = enemy->getComponent<game::Controll>()->infoBar.get();
    ASSERT_NE(bar, nullptr);
    const auto* camera = w.mainCamera()->getComponent<eng::Camera>();
    const float aspect = 16.f / 9.f;
    const glm::vec3 name = camera->viewportPoint(bar->child("Name")->transform().position(), aspect);
    const glm::vec3 hp = camera->viewportPoint(bar->child("HpBar")->transform().position(), aspect);
    // A point one unit along the bar's own x axis, carried into the world by its rotation. Were
    // the bar turned about with the ship, this point would land left of hp and the last check
    // would fail.
    const glm::vec3 hpEnd = camera->viewportPoint(bar->child("HpBar")->transform().position() +
                                                      bar->child("HpBar")->transform().rotation() * glm::vec3(1.f, 0.f, 0.f),
                                                  aspect);
    // Viewport y grows upward, so the larger value is the higher one.
    EXPECT_GT(name.y, hp.y) << "the name above the hit points";
    EXPECT_GT(hpEnd.x, hp.x) << "the bar fills left to right, not mirrored";
}

} // namespace
