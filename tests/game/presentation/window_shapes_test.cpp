// The shipped screens laid out for every window shape a player may have: desktop 16:9 and 4:3,
// ultra-wide 21:9, and a phone held upright. Every widget of the hangar (each of its panels), a battle
// (with its menu open) and the result screen lands inside the window, and 16:9 stays exactly where the
// fixed 1920 x 1080 layout put it.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_focus.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/widgets.h"
#include "game/battle/combat_feedback.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_world.h"
#include "tests/support/window_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kSlack = 0.5f; // pixels: rounding at the window's edge

using Shape = test_support::WindowShape;
constexpr const auto& kShapes = test_support::kShippedWindowShapes;

// What a screen looks like before its widgets are checked: a scene, and the buttons pressed to reach
// the panel under test ("" presses nothing).
struct Screen {
    const char* name;
    const char* scene;
    std::vector<std::string> presses; // object names of buttons pressed in turn, a frame after each
    void (*then)(eng::World&) = nullptr; // what happens next, a few frames before the check
};

// A battle's kill banner and sinking card, both up, with the longest names the game gives ships.
void showBannerAndCard(eng::World& w) {
    auto* feedback = w.findComponent<game::CombatFeedback>("CombatFeedback");
    ASSERT_NE(feedback, nullptr);
    feedback->playerSank("Swashbuckler");
    feedback->playerSunk("ShadowHunter", false);
}

// The tutorial's first touch of the stick: step 2 and the enemy show.
void touchTheStick(eng::World& w) { w.input().setAxis("Vertical", 1.f); }

const Screen kScreens[] = {
    {"hangar", "Menu", {}},
    {"ships", "Menu", {"b_ships"}},
    {"shipsPreview", "Menu", {"b_ships", "Ship3"}}, // a hull for sale: its stats beside the buy button
    {"cannons", "Menu", {"b_cannons"}},
    {"captains", "Menu", {"b_capitan"}},
    {"battle", "1", {}},
    {"battleMenu", "1", {"ButtonHome"}},
    {"battleFeedback", "2", {}, showBannerAndCard},
    {"tutorial", "0", {}},
    {"tutorialStep2", "0", {}, touchTheStick},
    {"tutorialMenu", "0", {"ButtonHome"}},
    {"reward", "Reward", {}},
};

struct Case {
    Screen screen;
    Shape shape;
};

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (const Screen& s : kScreens)
        for (const Shape& w : kShapes) out.push_back({s, w});
    return out;
}

class WindowShapes : public ::testing::TestWithParam<Case> {
protected:
    // Opens the screen of the case, a few frames in, with its buttons pressed.
    void open(const Screen& screen) {
        std::string error;
        ASSERT_TRUE(fixture_.world().loadSceneNow(screen.scene, &error)) << error;
        for (int i = 0; i < 3; ++i) fixture_.world().frame(kFrame);
        for (const std::string& name : screen.presses) {
            eng::Button* b = fixture_.world().findComponent<eng::Button>(name);
            ASSERT_NE(b, nullptr) << name;
            ASSERT_TRUE(b->press(&error)) << name << ": " << error;
            for (int i = 0; i < 3; ++i) fixture_.world().frame(kFrame);
        }
        if (screen.then) {
            screen.then(fixture_.world());
            for (int i = 0; i < 3; ++i) fixture_.world().frame(kFrame);
        }
    }
    test_support::FixtureWorld fixture_{test_support::onShippedContent()};
};

TEST_P(WindowShapes, EveryWidgetLandsInsideTheWindow) {
    const Case c = GetParam();
    open(c.screen);
    eng::UiLayout layout;
    layout.build(fixture_.world(), c.shape.width, c.shape.height);
    ASSERT_GT(layout.elements().size(), 3u);
    const float w = static_cast<float>(c.shape.width);
    const float h = static_cast<float>(c.shape.height);
    for (const eng::UiElement& e : layout.elements()) {
        const std::string name = e.object.get() ? e.object->name() : "?";
        // Panels the hangar hides by moving them far away show nothing; whatever shows at all shows whole.
        if (e.max.x <= 0.f || e.max.y <= 0.f || e.min.x >= w || e.min.y >= h) continue;
        EXPECT_GE(e.min.x, -kSlack) << name;
        EXPECT_GE(e.min.y, -kSlack) << name;
        EXPECT_LE(e.max.x, w + kSlack) << name;
        EXPECT_LE(e.max.y, h + kSlack) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedScreens, WindowShapes, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.screen.name) + "_" + info.param.shape.name;
                         });

// The pause menu in every window shape, in a battle and in the tutorial: each of its buttons is
// reachable by keys and the d-pad (nothing drawn over it), in the order they stand, and its dim layer
// covers the battle's own controls so none of them can be pressed under it.
struct MenuCase {
    const char* scene;
    Shape shape;
};

std::vector<MenuCase> menuCases() {
    std::vector<MenuCase> out;
    for (const char* scene : {"1", "0"})
        for (const Shape& w : kShapes) out.push_back({scene, w});
    return out;
}

class PauseMenuShapes : public ::testing::TestWithParam<MenuCase> {
protected:
    test_support::FixtureWorld fixture_{test_support::onShippedContent()};
};

TEST_P(PauseMenuShapes, EveryButtonIsReachableByKeysAndNothingBeneathCanBePressed) {
    const MenuCase c = GetParam();
    eng::World& w = fixture_.world();
    std::string error;
    ASSERT_TRUE(w.loadSceneNow(c.scene, &error)) << error;
    for (int i = 0; i < 3; ++i) w.frame(kFrame);
    eng::UiLayout before;
    before.build(w, c.shape.width, c.shape.height);
    std::vector<glm::vec2> controls; // the centres of the battle's own buttons
    for (const eng::UiElement& e : before.elements())
        if (e.button && e.max.x > 0.f && e.max.y > 0.f) controls.push_back((e.min + e.max) * 0.5f);
    ASSERT_GE(controls.size(), 2u);

    w.input().pressKey("escape");
    w.frame(kFrame);
    eng::UiLayout layout;
    layout.build(w, c.shape.width, c.shape.height);
    std::vector<std::string> reachable;
    for (const eng::UiElement* e : eng::UiFocus::reachable(layout))
        reachable.push_back(e->object.get() ? e->object->name() : "?");
    EXPECT_EQ(reachable, (std::vector<std::string>{"ButtonClose", "MusicDown", "MusicUp", "EffectsDown", "EffectsUp",
                                                   "ButtonExit"}));
    for (const glm::vec2 p : controls) {
        const eng::Button* b = layout.buttonAt(p);
        EXPECT_TRUE(b == nullptr || b->component == "OverlayCanvas" || b->component == "SoundVolumes")
            << "a battle control at " << p.x << "," << p.y << " can be pressed under the menu";
    }
}

INSTANTIATE_TEST_SUITE_P(BattleAndTutorial, PauseMenuShapes, ::testing::ValuesIn(menuCases()),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             return std::string("scene") + info.param.scene + "_" + info.param.shape.name;
                         });

// At the reference's own shape the window-filling panels and the fitted scale put every widget where
// the fixed 1920 x 1080 box with the blended scale did.
TEST(WindowShapesAtSixteenNine, MatchTheFixedBoxLayout) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        test_support::FixtureWorld fixture{test_support::onShippedContent()};
        std::string error;
        ASSERT_TRUE(fixture.world().loadSceneNow(screen.scene, &error)) << error;
        fixture.world().frame(kFrame);
        for (const std::string& name : screen.presses) {
            ASSERT_TRUE(fixture.world().findComponent<eng::Button>(name)->press(&error)) << error;
            fixture.world().frame(kFrame);
        }
        eng::UiLayout fitted;
        fitted.build(fixture.world(), 1280, 720);
        // The same world as it was laid out before: blended scale, panels a fixed reference-sized box.
        std::vector<eng::UiRect*> stretched;
        fixture.world().forEachObject([&](eng::GameObject& g) {
            if (eng::Canvas* cv = g.getComponent<eng::Canvas>()) cv->scaleMode = "blend";
            if (eng::UiRect* r = g.getComponent<eng::UiRect>(); r && r->stretch) {
                r->stretch = false;
                stretched.push_back(r);
            }
        });
        eng::UiLayout fixed;
        fixed.build(fixture.world(), 1280, 720);
        ASSERT_EQ(fitted.elements().size(), fixed.elements().size());
        for (size_t i = 0; i < fixed.elements().size(); ++i) {
            const eng::UiElement& a = fitted.elements()[i];
            const eng::UiElement& b = fixed.elements()[i];
            const std::string name = a.object.get() ? a.object->name() : "?";
            EXPECT_NEAR(a.min.x, b.min.x, 1e-3f) << name;
            EXPECT_NEAR(a.min.y, b.min.y, 1e-3f) << name;
            EXPECT_NEAR(a.max.x, b.max.x, 1e-3f) << name;
            EXPECT_NEAR(a.max.y, b.max.y, 1e-3f) << name;
            EXPECT_FLOAT_EQ(a.scale, b.scale) << name;
        }
        EXPECT_FALSE(stretched.empty() && std::string(screen.scene) == "Menu") << "the hangar's panels fill the window";
    }
}

// The battle's guidance at work (the pointer toward safety, the warning, the small map and the enemy
// markers all up): every piece lands inside the window, and none covers a control.
class GuidanceShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(GuidanceShapes, GuidanceStaysInsideTheWindowAndOffTheControls) {
    const Shape shape = GetParam();
    test_support::FixtureWorld fixture{test_support::onShippedContent()};
    eng::World& world = fixture.world();
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("1", &error)) << error;
    world.setViewAspect(static_cast<float>(shape.width) / static_cast<float>(shape.height));
    for (int i = 0; i < 3; ++i) world.frame(kFrame);
    auto* gm = world.findComponent<game::GameManager>("GameManager");
    ASSERT_NE(gm, nullptr);
    eng::GameObject* own = gm->Character.get();
    ASSERT_NE(own, nullptr);
    own->getComponent<game::Controll>()->maxHp = own->getComponent<game::Controll>()->curHp = 1e6f;
    gm->zoneRadial = 40.f;
    own->transform().setPosition({45.f, 0.f, 30.f});
    float angle = 0.f;
    for (const eng::ObjectRef& r : world.findAllWithTag("Player"))
        if (r.get() != own) {
            r->transform().setPosition(glm::vec3(std::sin(angle), 0.f, std::cos(angle)) * 160.f);
            angle += 0.9f;
        }
    for (int i = 0; i < 90; ++i) world.frame(kFrame); // a zone check has hurt the ship
    ASSERT_TRUE(world.find("WarningPanel")) << "the warning is up";
    ASSERT_TRUE(world.find("Pointer")) << "the pointer toward safety is up";

    eng::UiLayout layout;
    layout.build(world, shape.width, shape.height);
    const float w = static_cast<float>(shape.width);
    const float h = static_cast<float>(shape.height);
    const eng::GameObject* hud = world.find("BattleHud").get();
    ASSERT_NE(hud, nullptr);
    std::vector<const eng::UiElement*> guidance, controls;
    size_t markers = 0;
    for (const eng::UiElement& e : layout.elements()) {
        const eng::GameObject* g = e.object.get();
        if (!g) continue;
        bool inHud = false;
        for (const eng::GameObject* p = g; p; p = p->transform().parent().get()) inHud = inHud || p == hud;
        if (inHud) guidance.push_back(&e);
        if (e.button || g->name() == "KillsPanel" || g->name() == "LevelBar") controls.push_back(&e);
        if (g->name() == "EdgeMarker") ++markers;
    }
    EXPECT_GT(markers, 0u);
    // The camera keeps the player's own ship in the middle, clear of every control.
    const auto* camera = world.mainCamera()->getComponent<eng::Camera>();
    const glm::vec2 ownAt = glm::vec2(camera->viewportPoint(own->transform().position(), w / h)) * glm::vec2(w, h);
    for (const eng::UiElement* c : controls)
        EXPECT_FALSE(c->contains(ownAt)) << "the player's ship under " << c->object->name();
    for (const eng::UiElement* e : guidance) {
        const std::string name = e->object->name();
        EXPECT_GE(e->min.x, -kSlack) << name;
        EXPECT_GE(e->min.y, -kSlack) << name;
        EXPECT_LE(e->max.x, w + kSlack) << name;
        EXPECT_LE(e->max.y, h + kSlack) << name;
        for (const eng::UiElement* c : controls) {
            const bool apart = e->max.x <= c->min.x || c->max.x <= e->min.x || e->max.y <= c->min.y || c->max.y <= e->min.y;
            EXPECT_TRUE(apart) << name << " covers " << c->object->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedShapes, GuidanceShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

} // namespace
