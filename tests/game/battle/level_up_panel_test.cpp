// The level-up panel in a real match (level "1" on the shipped content): it stays clear of the
// player's ship and bar whatever the window's shape, its cards say what they give, and keys pick.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/skill_panel.h"
#include "game/battle/skill_panel_placement.h"
#include "game/battle/skill_random.h"
#include "tests/support/battle_scene.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_world.h"
#include "tests/support/window_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::CanvasRect;
using game::Controll;

class LevelUpPanel : public test_support::BattleSceneTest {
protected:
    LevelUpPanel() : BattleSceneTest(3) {}

    // Levels the player up once and returns the panel that opened.
    game::SkillPanel* levelUp() {
        const size_t before = panels().size();
        gm_->GetExp(1000.f);
        const std::vector<game::SkillPanel*> now = panels();
        EXPECT_EQ(now.size(), before + 1);
        return now.size() > before ? now.back() : nullptr;
    }
    std::vector<game::SkillPanel*> panels() {
        eng::GameObject* canvas = world_.find("Canvas").get();
        return canvas ? canvas->getComponentsInChildren<game::SkillPanel>() : std::vector<game::SkillPanel*>{};
    }
    // The screen rectangle (window pixels) of points around `origin`.
    CanvasRect pixelsOf(glm::vec3 origin, const std::vector<glm::vec3>& offsets, glm::vec2 window) {
        const auto* camera = world_.mainCamera()->getComponent<eng::Camera>();
        CanvasRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const glm::vec3& o : offsets) {
            const glm::vec3 v = camera->viewportPoint(origin + o, window.x / window.y);
            r.min = glm::min(r.min, glm::vec2(v) * window);
            r.max = glm::max(r.max, glm::vec2(v) * window);
        }
        return r;
    }

    // The stats skills change, by statIndex; set away from every limit so each skill moves its own.
    std::vector<float> stats() {
        const Controll& c = ship();
        return {static_cast<float>(c.numberShots), c.attackDelay, c.bulletSpeed, c.accuracy, c.attackRange,
                c.speed, c.mobility, c.damage};
    }
    static int32_t statIndex(int32_t skill) { return skill <= 1 ? 0 : skill - 1; }
    void awayFromLimits() {
        Controll& c = ship();
        c.numberShots = 1;
        c.attackDelay = 3.f;
        c.bulletSpeed = 1.f;
        c.accuracy = 5.f;
        c.speed = 5.f;
        c.mobility = 5.f;
    }
};

using test_support::WindowShape;

class LevelUpPanelShapes : public LevelUpPanel, public ::testing::WithParamInterface<WindowShape> {};

// The hull (its mesh children) and the bar's drawn parts, measured from the objects themselves.
TEST_P(LevelUpPanelShapes, PanelCoversNeitherTheShipNorItsBar) {
    const WindowShape shape = GetParam();
    const glm::vec2 window{static_cast<float>(shape.width), static_cast<float>(shape.height)};
    world_.setViewAspect(window.x / window.y);
    game::SkillPanel* panel = levelUp();
    ASSERT_NE(panel, nullptr);
    for (const glm::vec3 goal : {glm::vec3(0.f), glm::vec3(30.f, 0.f, -20.f), glm::vec3(-40.f, 0.f, 35.f)}) {
        gm_->Character->transform().setPosition(goal);
        for (int i = 0; i < 10; ++i) world_.frame(kFrame); // the ship sails on; the camera lags behind
        eng::UiLayout layout;
        layout.build(world_, shape.width, shape.height);
        CanvasRect drawn{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const eng::UiElement& e : layout.elements()) {
            const eng::GameObject* g = e.object.get();
            if (!g || g->transform().parent() != panel->transform().parent()) continue;
            drawn = {e.min, e.max}; // the panel itself, the root's one child
        }
        ASSERT_LT(drawn.min.x, drawn.max.x) << "the panel is not laid out";
        EXPECT_GE(drawn.min.x, 0.f);
        EXPECT_LE(drawn.max.x, window.x);
        EXPECT_GE(drawn.min.y, 0.f);
        EXPECT_LE(drawn.max.y, window.y);
        EXPECT_GT(drawn.max.y - drawn.min.y, 0.15f * window.y) << "too small to read";

        const glm::vec3 at = gm_->Character->transform().position();
        const CanvasRect hull = pixelsOf(at, {{-2.f, 0.f, -5.f}, {2.f, 0.f, 5.f}, {-2.f, 3.f, -5.f}, {2.f, 3.f, 5.f}}, window);
        EXPECT_FALSE(drawn.intersects(hull)) << shape.name << " at " << goal.x << "," << goal.z;
        eng::GameObject* bar = ship().infoBar.get();
        ASSERT_NE(bar, nullptr);
        std::vector<glm::vec3> parts;
        for (const char* part : {"HpBar", "ReloadFrame", "Name", "HpText"})
            parts.push_back(bar->child(part)->transform().position() - bar->transform().position());
        const CanvasRect barRect = pixelsOf(bar->transform().position(), parts, window);
        EXPECT_FALSE(drawn.intersects(barRect)) << shape.name << " at " << goal.x << "," << goal.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LevelUpPanelShapes,
                         ::testing::Values(WindowShape{"wide16x9", 1920, 1080}, WindowShape{"old4x3", 1280, 960},
                                           WindowShape{"portrait", 720, 1280}, WindowShape{"ultrawide", 2560, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlacePanel, TakesTheEdgeWithMoreRoomAndShrinksToFit) {
    const glm::vec2 screen{1920.f, 1080.f};
    const glm::vec2 panel{1220.f, 640.f};
    // A ship low on the screen: the top band; high: the bottom band.
    EXPECT_TRUE(game::placePanel(screen, {{900.f, 200.f}, {1000.f, 400.f}}, panel, 24.f, 1.f).top);
    EXPECT_FALSE(game::placePanel(screen, {{900.f, 700.f}, {1000.f, 900.f}}, panel, 24.f, 1.f).top);
    // The centre of the screen leaves 540 - 100 - 24 units: the panel shrinks to that height.
    const game::PanelPlace mid = game::placePanel(screen, {{900.f, 440.f}, {1000.f, 640.f}}, panel, 24.f, 1.f);
    EXPECT_NEAR(mid.scale * panel.y, 1080.f - 640.f - 24.f, 0.01f);
    // Never above its own size, nor over the share of the height it may take.
    EXPECT_FLOAT_EQ(game::placePanel(screen, {{0.f, -50.f}, {10.f, -40.f}}, panel, 24.f, 1.f).scale, 1.f);
    EXPECT_NEAR(game::placePanel(screen, {{0.f, -50.f}, {10.f, -40.f}}, panel, 24.f, 0.3f).scale * panel.y, 324.f, 0.01f);
}

TEST_F(LevelUpPanel, CardsShowTheAmountTheirSkillGivesNow) {
    ship().attackDelay = 2.f;
    ship().attackRange = 25.f;
    ship().damage = 10.f;
    game::SkillPanel* panel = levelUp();
    ASSERT_NE(panel, nullptr);
    for (size_t i = 0; i < 3; ++i) {
        const auto* label = panel->SkillAmount[i]->getComponent<eng::Label>();
        EXPECT_EQ(label->text, panel->amount(panel->SkillNum[i], ship(),
                                                        panel->amountText[static_cast<size_t>(panel->SkillNum[i])]));
        EXPECT_FALSE(label->text.empty()) << "card " << i;
    }
    // The shipped patterns, computed from the ship's stats and the skills' own steps and limits.
    struct Case {
        int32_t skill;
        const char* expected;
    };
    for (const Case c : {Case{0, "2 shots a volley"}, Case{2, "reload -25%"}, Case{5, "range +2"},
                         Case{8, "damage +12%"}, Case{4, "spread -3.0\u00b0"}}) {
        ship().accuracy = 5.f;
        EXPECT_EQ(panel->amount(c.skill, ship(), panel->amountText[static_cast<size_t>(c.skill)]), c.expected);
    }
    ship().attackDelay = 1.f; // already at the floor: the card says it gives nothing more
    EXPECT_EQ(panel->amount(2, ship(), panel->amountText[2]), "reload +0%");
    EXPECT_EQ(panel->amount(2, ship(), "reload {percent:+.0f"), "") << "a broken pattern gives no text";
}

TEST_F(LevelUpPanel, KeysAndPadButtonsPickTheirCardOnTheNewestPanel) {
    struct Case {
        const char* key;
        size_t card;
    };
    for (const Case c : {Case{"1", 0}, Case{"2", 1}, Case{"3", 2}, Case{"pad_x", 0}, Case{"pad_y", 1}, Case{"pad_b", 2}}) {
        awayFromLimits();
        game::SkillPanel* first = levelUp();
        game::SkillPanel* second = levelUp();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const int32_t skill = second->SkillNum[c.card];
        const std::vector<float> before = stats();
        world_.input().pressKey(c.key);
        world_.frame(kFrame);
        EXPECT_EQ(panels().size(), 1u) << c.key << ": only the panel on top closes";
        const std::vector<float> after = stats();
        for (size_t s = 0; s < before.size(); ++s) // the card's skill changed its stat, and no other
            EXPECT_EQ(after[s] != before[s], static_cast<int32_t>(s) == statIndex(skill)) << c.key << " stat " << s;
        world_.input().pressKey(c.key);
        world_.frame(kFrame);
        EXPECT_TRUE(panels().empty()) << c.key << ": then the one below";
        world_.input().pressKey("4");
        world_.frame(kFrame); // no card for other keys, and nothing left to pick
        EXPECT_TRUE(panels().empty());
    }
}

} // namespace
