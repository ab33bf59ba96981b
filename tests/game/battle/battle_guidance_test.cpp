// Knowing where to go, in a real match (level "1" on the shipped content): the pointer toward safety
// from the danger zone, the warning at the first zone damage, the small map, the markers of enemies
// out of sight and the name plates of ships on top of each other.
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/edge_markers.h"
#include "game/battle/game_manager.h"
#include "game/battle/minimap.h"
#include "game/battle/plate_spread.h"
#include "game/battle/skill_panel_placement.h"
#include "game/battle/zone_arrow.h"
#include "game/battle/zone_warning.h"
#include "game/presentation/tr.h"
#include "tests/support/battle_scene.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::CanvasRect;
using game::Controll;

class BattleGuidance : public test_support::BattleSceneTest {
protected:
    BattleGuidance() : BattleSceneTest(3) {}
    void SetUp() override {
        BattleSceneTest::SetUp();
        if (HasFatalFailure()) return;
        Controll& own = ship();
        own.maxHp = own.curHp = 1e6f; // the zone must not end the match under test
    }
    std::vector<eng::GameObject*> bots() {
        std::vector<eng::GameObject*> out;
        for (const eng::ObjectRef& r : world_.findAllWithTag("Player"))
            if (r.get() && r.get() != gm_->Character.get()) out.push_back(r.get());
        return out;
    }
    // The player's ship at `at` with the camera settled over it (its follow would lag a moving ship).
    void settleAt(glm::vec3 at) {
        gm_->Character->transform().setPosition(at);
        eng::GameObject* cam = world_.mainCamera().get();
        cam->transform().setPosition(at + glm::vec3(0.f, 78.f, -51.5f));
        frames(1);
    }
    template <class T>
    T& hud(const char* object) {
        T* t = world_.findComponent<T>(object);
        EXPECT_NE(t, nullptr) << object;
        return *t;
    }
    // Where a world point lands on a window of `window` pixels.
    glm::vec2 pixels(glm::vec3 p, glm::vec2 window) {
        const auto* camera = world_.mainCamera()->getComponent<eng::Camera>();
        return glm::vec2(camera->viewportPoint(p, window.x / window.y)) * window;
    }
};

// ---------------------------------------------------------------- the pointer toward safety

struct ArrowCase {
    const char* name;
    glm::vec3 at;          // the player's ship
    float zone;            // the zone's radius
    bool shown;            // the pointer is up
    bool outside;          // the ship is beyond the edge
    glm::vec2 toward;      // the screen direction it must point, when up
    bool atSafeWater;      // the safe water is in view: the pointer stands on it (else at the edge)
};

class ZonePointer : public BattleGuidance, public ::testing::WithParamInterface<ArrowCase> {};

// The camera looks north (world +z) from the south: the centre lies left of a ship east of it, down
// the screen from a ship north of it. 0.3 units a second for 8 seconds: 2.4 units of warning.
TEST_P(ZonePointer, PointsToTheZoneCentreWhileOutsideOrAboutToBeOvertaken) {
    const ArrowCase c = GetParam();
    gm_->speedZone = 0.3f;
    gm_->zoneRadial = c.zone;
    settleAt(c.at);
    const auto& arrow = hud<game::ZoneArrow>("ZoneArrow");
    EXPECT_EQ(arrow.shown, c.shown);
    EXPECT_EQ(arrow.outside, c.outside);
    eng::GameObject* pointer = world_.find("ZoneArrow")->child("Pointer").get();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->activeSelf(), c.shown);
    if (!c.shown) return;
    EXPECT_GT(glm::dot(arrow.pointing, c.toward), 0.97f) << arrow.pointing.x << "," << arrow.pointing.y;
    // The picture turns with it, and the colour says outside or closing.
    const auto* image = pointer->getComponent<eng::Image>();
    EXPECT_EQ(image->sprite.name, game::pointerSprite(game::screenHeading(c.toward), arrow.headingStep));
    EXPECT_EQ(image->color, c.outside ? arrow.outsideColor : arrow.aheadColor);
    // Its tip on the nearest water that stays safe when that is in view, else at the edge of the
    // margin-free area, on the side it points to (1920 x 1080: one canvas unit a pixel).
    eng::UiLayout layout;
    layout.build(world_, 1920, 1080);
    const glm::vec4 in = arrow.safeInsets;
    const CanvasRect area{{in.x, in.z}, {1920.f - in.y, 1080.f - in.w}};
    bool drawn = false;
    for (const eng::UiElement& e : layout.elements()) {
        if (e.object.get() != pointer) continue;
        drawn = true;
        const glm::vec2 tip = 0.5f * (e.min + e.max) + arrow.pointing * (0.5f * (e.max.x - e.min.x));
        const glm::vec3 at = gm_->Character->transform().position(); // an island may have nudged it
        const glm::vec2 ship = pixels(at, {1920.f, 1080.f});
        EXPECT_GT(glm::dot(glm::normalize(tip - ship), c.toward), 0.97f);
        EXPECT_GE(e.min.x, area.min.x - 1.f);
        EXPECT_LE(e.max.x, area.max.x + 1.f);
        EXPECT_GE(e.min.y, area.min.y - 1.f);
        EXPECT_LE(e.max.y, area.max.y + 1.f);
        if (c.atSafeWater) {
            const float safe = gm_->zoneRadial - 0.3f * arrow.aheadSeconds; // what stays safe for aheadSeconds
            EXPECT_LT(glm::length(tip - pixels(at * (safe / glm::length(at)), {1920.f, 1080.f})), 3.f);
        } else {
            const float toEdge = std::min({tip.x - area.min.x, area.max.x - tip.x, tip.y - area.min.y, area.max.y - tip.y});
            EXPECT_LT(std::abs(toEdge), 3.f);
        }
    }
    EXPECT_TRUE(drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZonePointer,
    ::testing::Values(ArrowCase{"outsideEast", {60.f, 0.f, 0.f}, 40.f, true, true, {-1.f, 0.f}, true},
                      ArrowCase{"outsideWest", {-60.f, 0.f, 0.f}, 40.f, true, true, {1.f, 0.f}, true},
                      ArrowCase{"outsideNorth", {0.f, 0.f, 55.f}, 40.f, true, true, {0.f, -1.f}, true},
                      ArrowCase{"outsideSouth", {0.f, 0.f, -55.f}, 40.f, true, true, {0.f, 1.f}, true},
                      ArrowCase{"farOutsideEast", {150.f, 0.f, 0.f}, 40.f, true, true, {-1.f, 0.f}, false},
                      ArrowCase{"farOutsideNorth", {0.f, 0.f, 140.f}, 40.f, true, true, {0.f, -1.f}, false},
                      ArrowCase{"edgeClosingEast", {38.f, 0.f, 0.f}, 40.f, true, false, {-1.f, 0.f}, true},
                      ArrowCase{"safelyInside", {30.f, 0.f, 0.f}, 40.f, false, false, {0.f, 0.f}, false},
                      ArrowCase{"atTheCentre", {0.f, 0.f, 0.f}, 40.f, false, false, {0.f, 0.f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the zone has stopped shrinking its edge no longer closes in: only outside counts.
TEST_F(BattleGuidance, AStoppedZoneWarnsOnlyOutside) {
    gm_->zoneRadial = gm_->minRadial - 0.01f;
    settleAt({gm_->minRadial - 0.5f, 0.f, 0.f});
    EXPECT_FALSE(hud<game::ZoneArrow>("ZoneArrow").shown);
    settleAt({gm_->minRadial + 5.f, 0.f, 0.f});
    EXPECT_TRUE(hud<game::ZoneArrow>("ZoneArrow").shown);
}

// ---------------------------------------------------------------- the zone warning

TEST_F(BattleGuidance, WarnsWithASoundAtTheFirstZoneDamageOfEachStayOutside) {
    auto& warning = hud<game::ZoneWarning>("ZoneWarning");
    const auto* sound = world_.findComponent<eng::AudioSource>("ZoneWarning");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->clip, "zoneWarning");
    eng::GameObject* panel = world_.find("ZoneWarning")->child("WarningPanel").get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf()) << "nothing to warn of yet";

    gm_->zoneRadial = 40.f;
    settleAt({0.f, 0.f, 60.f});
    const int32_t before = ship().zoneHits;
    int n = 0;
    while (ship().zoneHits == before && n++ < 120) frames(1);
    ASSERT_GT(ship().zoneHits, before) << "no zone damage within two seconds";
    frames(1); // the interface runs ahead of the ships in a frame: it answers in the next one
    EXPECT_EQ(warning.shows, 1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(sound->playCount(), 1u);
    const auto* label = panel->child("WarningText")->getComponent<eng::Label>();
    EXPECT_EQ(label->text, game::tr(world_, "battle.zone_warning"));

    // Two more seconds outside: more damage, no second warning; the banner closes on its own.
    frames(static_cast<int>(std::max(warning.showSeconds, 2.f) * 60.f) + 10);
    EXPECT_GE(ship().zoneHits, before + 2);
    EXPECT_EQ(warning.shows, 1);
    EXPECT_EQ(sound->playCount(), 1u);
    EXPECT_FALSE(panel->activeSelf());

    // Back inside, then out again: the next zone damage warns again.
    settleAt({0.f, 0.f, 0.f});
    frames(70);
    gm_->Character->transform().setPosition({0.f, 0.f, 60.f});
    frames(70);
    EXPECT_EQ(warning.shows, 2);
    EXPECT_EQ(sound->playCount(), 2u);
}

// ---------------------------------------------------------------- the small map

TEST_F(BattleGuidance, MapDotsAndCirclesMatchTheWorld) {
    gm_->zoneRadial = 50.f;
    gm_->speedZone = 0.3f;
    const glm::vec3 own{20.f, 0.f, 10.f};
    settleAt(own);
    std::vector<eng::GameObject*> others = bots();
    ASSERT_GE(others.size(), 2u);
    others[0]->transform().setPosition({50.f, 0.f, -30.f});
    others[1]->transform().setPosition({-200.f, 0.f, 10.f}); // far beyond the rim
    frames(1);
    const auto& map = hud<game::Minimap>("Minimap");
    const glm::vec3 centre = gm_->Character->transform().position();
    const float zone = gm_->zoneRadial;
    const float rim = 0.5f * 250.f * map.rimShare;
    EXPECT_NEAR(map.unitsPerWorld, rim / (glm::length(glm::vec2(centre.x, centre.z)) + zone), 1e-4f);
    EXPECT_NEAR(map.nextRadius, std::max(zone - 0.3f * map.nextSeconds, gm_->minRadial), 1e-3f);

    eng::GameObject* root = world_.find("Minimap").get();
    const auto ringAt = [&](const char* name, float radius) {
        eng::GameObject* ring = root->child(name).get();
        ASSERT_NE(ring, nullptr);
        const glm::vec3 p = ring->transform().localPosition();
        EXPECT_NEAR(p.x, -centre.x * map.unitsPerWorld, 1e-3f) << name;
        EXPECT_NEAR(p.y, -centre.z * map.unitsPerWorld, 1e-3f) << name;
        EXPECT_NEAR(ring->getComponent<eng::UiRect>()->size.x, 2.f * radius * map.unitsPerWorld, 1e-3f) << name;
    };
    ringAt("ZoneRing", zone);
    ringAt("NextRing", map.nextRadius);
    EXPECT_EQ(root->child("PlayerDot")->transform().localPosition(), glm::vec3(0.f));

    // One dot a rival, where mapPoint puts it; the one far off sits on the rim in its direction.
    ASSERT_EQ(map.dotsShown(), others.size());
    const auto dotAt = [&](glm::vec2 want) {
        for (size_t i = 0; i < map.dotsShown(); ++i)
            if (glm::length(glm::vec2(map.dots()[i]->transform().localPosition()) - want) < 1e-3f) return true;
        return false;
    };
    const glm::vec3 near = others[0]->transform().position() - centre;
    EXPECT_TRUE(dotAt(glm::vec2(near.x, near.z) * map.unitsPerWorld));
    const glm::vec3 off = others[1]->transform().position() - centre;
    const glm::vec2 onRim = glm::normalize(glm::vec2(off.x, off.z)) * rim;
    EXPECT_TRUE(dotAt(onRim));
    EXPECT_LT(onRim.x, -0.99f * rim);
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_TRUE(dotAt(map.mapPoint(others[i]->transform().position(), centre))) << others[i]->name();

    // With room for two dots only the two nearest rivals show.
    std::vector<std::pair<float, eng::GameObject*>> byDistance;
    for (eng::GameObject* o : others) byDistance.emplace_back(glm::length(o->transform().position() - centre), o);
    std::sort(byDistance.begin(), byDistance.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    auto& capped = hud<game::Minimap>("Minimap");
    capped.maxDots = 2;
    frames(1);
    ASSERT_EQ(map.dotsShown(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        eng::GameObject* o = byDistance[i].second;
        EXPECT_TRUE(dotAt(map.mapPoint(o->transform().position(), centre))) << o->name();
    }
    EXPECT_FALSE(map.dots()[2]->activeSelf());
    capped.maxDots = 32;
    frames(1);

    // A sunk rival's dot goes.
    others[0]->getComponent<Controll>()->DoDamage(1e7f);
    frames(1);
    EXPECT_EQ(map.dotsShown(), others.size() - 1);
    EXPECT_FALSE(map.dots()[others.size() - 1]->activeSelf());
}

// ---------------------------------------------------------------- enemies out of sight

TEST_F(BattleGuidance, MarksOnlyTheNearestFewEnemiesOutOfSight) {
    gm_->zoneRadial = 500.f;
    settleAt({0.f, 0.f, 0.f});
    std::vector<eng::GameObject*> others = bots();
    ASSERT_GE(others.size(), 6u);
    // One in plain view, the rest off the screen at growing distances, all round.
    others[0]->transform().setPosition({14.f, 0.f, 9.f});
    const glm::vec3 far[] = {{0.f, 0.f, 150.f}, {-160.f, 0.f, 0.f}, {0.f, 0.f, -170.f},
                             {180.f, 0.f, 0.f}, {130.f, 0.f, 190.f}, {-200.f, 0.f, -200.f}};
    for (size_t i = 1; i < others.size(); ++i)
        others[i]->transform().setPosition(far[(i - 1) % 6] * (1.f + 0.1f * static_cast<float>(i / 7)));
    frames(1);
    const auto& markers = hud<game::EdgeMarkers>("EnemyMarkers");
    ASSERT_EQ(markers.marked().size(), static_cast<size_t>(markers.count));
    const glm::vec3 own = gm_->Character->transform().position();
    std::vector<float> hiddenDistances;
    for (size_t i = 1; i < others.size(); ++i) hiddenDistances.push_back(glm::length(others[i]->transform().position() - own));
    std::sort(hiddenDistances.begin(), hiddenDistances.end());
    for (size_t i = 0; i < markers.marked().size(); ++i) {
        const eng::GameObject* s = markers.marked()[i].get();
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, others[0]) << "a ship in view is not marked";
        EXPECT_NEAR(glm::length(s->transform().position() - own), hiddenDistances[i], 1e-3f) << "nearest first";
    }
    // Each marker is drawn inside the window, at the side its ship lies past.
    eng::UiLayout layout;
    layout.build(world_, 1920, 1080);
    const glm::vec2 window{1920.f, 1080.f};
    const glm::vec2 player = pixels(gm_->Character->transform().position(), window);
    size_t seen = 0;
    for (const eng::UiElement& e : layout.elements()) {
        const auto& pool = markers.markers();
        const auto it = std::find(pool.begin(), pool.end(), e.object);
        if (it == pool.end()) continue;
        const size_t i = static_cast<size_t>(it - pool.begin());
        ASSERT_LT(i, markers.marked().size()) << "an unused marker is drawn";
        ++seen;
        EXPECT_GE(e.min.x, 0.f);
        EXPECT_GE(e.min.y, 0.f);
        EXPECT_LE(e.max.x, window.x);
        EXPECT_LE(e.max.y, window.y);
        const glm::vec2 toShip = pixels(markers.marked()[i]->transform().position(), window) - player;
        const glm::vec2 toMarker = 0.5f * (e.min + e.max) - player;
        EXPECT_GT(glm::dot(glm::normalize(toShip), glm::normalize(toMarker)), 0.9f);
    }
    EXPECT_EQ(seen, markers.marked().size());

    // Everyone in view: no markers.
    for (size_t i = 0; i < others.size(); ++i)
        others[i]->transform().setPosition({-12.f + 4.f * static_cast<float>(i), 0.f, 8.f});
    frames(1);
    EXPECT_TRUE(markers.marked().empty());
}

// Rivals out of sight at equal distances: the markers go to the nearest `count` of them, ties in
// creation order, exactly as a stable sort of every hidden rival would choose.
class NearestMarked : public BattleGuidance, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NearestMarked, TheNearestCountOfAStableSortOfAllHidden) {
    gm_->zoneRadial = 500.f;
    settleAt({0.f, 0.f, 0.f});
    const glm::vec3 own = gm_->Character->transform().position();
    std::vector<eng::GameObject*> others = bots();
    ASSERT_GE(others.size(), 6u);
    const glm::vec3 ways[] = {{1.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, -1.f}};
    const float reach[] = {190.f, 150.f, 150.f, 210.f, 150.f, 150.f, 170.f, 150.f};
    for (size_t i = 0; i < others.size(); ++i)
        others[i]->transform().setPosition(own + ways[i % 4] * reach[i % 8]);
    auto& markers = hud<game::EdgeMarkers>("EnemyMarkers");
    markers.count = GetParam();
    frames(1);
    std::vector<std::pair<float, const eng::GameObject*>> all;
    for (const eng::GameObject* o : others) all.emplace_back(glm::length(o->transform().position() - own), o);
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t want = std::min(all.size(), static_cast<size_t>(std::max(GetParam(), 0)));
    ASSERT_EQ(markers.marked().size(), want);
    for (size_t i = 0; i < want; ++i) EXPECT_EQ(markers.marked()[i].get(), all[i].second) << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, NearestMarked, ::testing::Values(0, 1, 2, 3, 5, 64));

// Ships under the controls' margins are out of sight too: a rival right under the AUTO button.
TEST_F(BattleGuidance, ARivalUnderTheControlsIsMarked) {
    gm_->zoneRadial = 500.f;
    settleAt({0.f, 0.f, 0.f});
    std::vector<eng::GameObject*> others = bots();
    for (size_t i = 0; i < others.size(); ++i) others[i]->transform().setPosition({-6.f + 2.f * static_cast<float>(i), 0.f, 4.f});
    eng::UiLayout layout;
    layout.build(world_, 1920, 1080);
    glm::vec2 button{0.f};
    for (const eng::UiElement& e : layout.elements())
        if (e.object.get() && e.object->name() == "ButtonAuto") button = 0.5f * (e.min + e.max);
    ASSERT_GT(button.x, 0.f);
    // Walk a point over the sea until it lands under the button's middle.
    glm::vec3 under{0.f};
    for (float x = 0.f; x < 200.f; x += 0.25f)
        for (float z = -100.f; z < 100.f; z += 0.25f)
            if (glm::length(pixels({x, 0.f, z}, {1920.f, 1080.f}) - button) < 3.f) under = {x, 0.f, z};
    ASSERT_GT(under.x, 0.f);
    others[0]->transform().setPosition(under);
    frames(1);
    const auto& markers = hud<game::EdgeMarkers>("EnemyMarkers");
    ASSERT_EQ(markers.marked().size(), 1u);
    EXPECT_EQ(markers.marked()[0].get(), others[0]);
}

// ---------------------------------------------------------------- name plates

struct SpreadCase {
    const char* name;
    std::vector<game::Plate> plates;
    std::vector<float> lift;
};

class PlateSpreading : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(PlateSpreading, LiftsOnlyWhatWouldCover) {
    const SpreadCase c = GetParam();
    const std::vector<float> lift = game::spreadPlates(c.plates, 2.f, 0.5f);
    ASSERT_EQ(lift.size(), c.lift.size());
    for (size_t i = 0; i < lift.size(); ++i) EXPECT_NEAR(lift[i], c.lift[i], 1e-4f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlateSpreading,
    ::testing::Values(SpreadCase{"apart", {{0.f, 0.f, 4.f}, {10.f, 0.f, 4.f}}, {0.f, 0.f}},
                      SpreadCase{"sameSpot", {{0.f, 0.f, 4.f}, {0.f, 0.f, 4.f}}, {0.f, 2.5f}},
                      SpreadCase{"lowerStays", {{0.f, 1.f, 4.f}, {1.f, 0.f, 4.f}}, {1.5f, 0.f}},
                      SpreadCase{"clearAbove", {{0.f, 0.f, 4.f}, {0.f, 3.f, 4.f}}, {0.f, 0.f}},
                      SpreadCase{"threeStacked", {{0.f, 0.f, 4.f}, {0.5f, 0.f, 4.f}, {-0.5f, 0.2f, 4.f}}, {0.f, 2.5f, 4.8f}},
                      SpreadCase{"wideNameReaches", {{0.f, 0.f, 12.f}, {5.f, 0.5f, 4.f}}, {0.f, 2.f}},
                      // Columns -1 and 0 (of the widest plate's width): neighbours are compared across them.
                      SpreadCase{"acrossColumns", {{-0.5f, 0.f, 4.f}, {0.5f, 0.f, 4.f}, {3.9f, 0.1f, 4.f}}, {0.f, 2.5f, 4.9f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stacking worked out the plain way, each frame from nothing: a stable sort by height, the placed
// plates filed by sorting (column, rank) pairs. The layout a fleet's bars use keeps its sort from the
// last frame and deals the plates into columns instead; every lift must come out the same to the bit.
std::vector<float> plainSpread(const std::vector<game::Plate>& plates, float height, float gap) {
    const size_t n = plates.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return plates[a].up < plates[b].up; });
    float widest = 1e-3f;
    for (const game::Plate& p : plates) widest = std::max(widest, p.width);
    std::vector<int64_t> columnOf(n);
    for (size_t i = 0; i < n; ++i) columnOf[i] = static_cast<int64_t>(std::floor(plates[i].across / widest));
    std::vector<std::pair<int64_t, size_t>> byColumn(n);
    for (size_t rank = 0; rank < n; ++rank) byColumn[rank] = {columnOf[order[rank]], rank};
    std::sort(byColumn.begin(), byColumn.end());
    std::vector<int64_t> columns;
    std::vector<size_t> start;
    for (size_t k = 0; k < n; ++k)
        if (k == 0 || byColumn[k].first != columns.back()) {
            columns.push_back(byColumn[k].first);
            start.push_back(k);
        }
    start.push_back(n);
    std::vector<size_t> placed(columns.size(), 0);
    const auto slotOf = [&](int64_t c) {
        const auto it = std::lower_bound(columns.begin(), columns.end(), c);
        return it != columns.end() && *it == c ? static_cast<size_t>(it - columns.begin()) : columns.size();
    };
    std::vector<float> lift(n, 0.f);
    for (const size_t i : order) {
        const game::Plate& p = plates[i];
        const size_t near[3] = {slotOf(columnOf[i] - 1), slotOf(columnOf[i]), slotOf(columnOf[i] + 1)};
        for (size_t pass = 0; pass <= n; ++pass) {
            bool moved = false;
            for (const size_t slot : near) {
                if (slot == columns.size()) continue;
                for (size_t m = start[slot]; m < start[slot] + placed[slot]; ++m) {
                    const size_t j = order[byColumn[m].second];
                    const game::Plate& q = plates[j];
                    const bool sideBySide = std::abs(p.across - q.across) >= 0.5f * (p.width + q.width);
                    const float bottom = p.up + lift[i], other = q.up + lift[j];
                    if (sideBySide || bottom >= other + height + gap || other >= bottom + height + gap) continue;
                    lift[i] = other + height + gap - p.up;
                    moved = true;
                }
            }
            if (!moved) break;
        }
        ++placed[near[1]];
    }
    return lift;
}

uint32_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Seeded fleets drifting frame after frame through one scratch (most frames keep the last order; some
// reshuffle everything, change the fleet's size, put equal heights side by side or a ship far out
// across, which files the columns by sorting), each frame's lifts against the plain layout's.
TEST(PlateSpreading, KeptOrderGivesThePlainLayoutBitForBit) {
    for (const size_t ships : {size_t{65}, size_t{200}, size_t{1000}}) {
        std::mt19937 rng(static_cast<uint32_t>(ships));
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        const float radius = 9.f * std::sqrt(static_cast<float>(ships));
        std::vector<game::Plate> plates(ships);
        for (game::Plate& p : plates)
            p = {radius * (2.f * unit(rng) - 1.f), radius * (2.f * unit(rng) - 1.f), 5.6f + 4.f * unit(rng) * unit(rng)};
        game::PlateSpreadScratch scratch;
        std::vector<float> lift;
        size_t stacked = 0;
        for (int frame = 0; frame < 40; ++frame) {
            for (game::Plate& p : plates) { // a frame's sailing, and the camera's drift
                p.across += 0.4f * (unit(rng) - 0.5f);
                p.up += 0.4f * (unit(rng) - 0.5f);
            }
            if (frame % 13 == 7) std::shuffle(plates.begin(), plates.end(), rng);
            if (frame % 11 == 5) plates[3].up = plates[4].up = plates[5].up; // equal heights: the list order decides
            if (frame % 17 == 9) plates[1].across = 1e6f;                   // one far out across
            if (frame == 20) plates.pop_back();                              // a ship sunk
            if (frame == 30) plates.push_back(plates[0]);                    // one on another's very spot
            game::spreadPlates(plates, 2.6f, 0.2f, scratch, lift);
            const std::vector<float> plain = plainSpread(plates, 2.6f, 0.2f);
            ASSERT_EQ(lift.size(), plain.size());
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bitsOf(lift[i]), bitsOf(plain[i])) << ships << " ships, frame " << frame << ", plate " << i;
            stacked += static_cast<size_t>(std::count_if(plain.begin(), plain.end(), [](float l) { return l > 0.f; }));
        }
        EXPECT_GT(stacked, ships) << "the fleets are crowded enough to stack plates";
    }
}

// Two ships on the very same spot: each plate (hit-point bar up to the top of its name) shows whole.
TEST_F(BattleGuidance, PlatesOfOverlappingShipsDoNotOverlap) {
    settleAt({0.f, 0.f, 0.f});
    std::vector<eng::GameObject*> others = bots();
    ASSERT_FALSE(others.empty());
    for (size_t i = 1; i < others.size(); ++i) others[i]->transform().setPosition({0.f, 0.f, 150.f + 20.f * static_cast<float>(i)});
    others[0]->transform().setPosition(gm_->Character->transform().position());
    frames(1);
    const glm::vec2 window{1920.f, 1080.f};
    const glm::quat turn = world_.mainCamera()->transform().rotation();
    const glm::vec3 up = turn * glm::vec3(0.f, 1.f, 0.f);
    const auto plateOf = [&](eng::GameObject& ship) {
        eng::GameObject* bar = ship.getComponent<Controll>()->infoBar.get();
        EXPECT_NE(bar, nullptr);
        CanvasRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        const glm::vec3 hp = bar->child("HpBar")->transform().position();
        const glm::vec3 name = bar->child("Name")->transform().position();
        for (const glm::vec3 p : {hp, hp + glm::vec3(5.2f, 0.f, 0.f), hp - up * 0.46f, name - glm::vec3(2.f, 0.f, 0.f),
                                  name + glm::vec3(2.f, 0.f, 0.f) + up * 1.f}) {
            const glm::vec2 px = pixels(p, window);
            r.min = glm::min(r.min, px);
            r.max = glm::max(r.max, px);
        }
        return r;
    };
    const CanvasRect a = plateOf(*gm_->Character.get());
    const CanvasRect b = plateOf(*others[0]);
    EXPECT_FALSE(a.intersects(b)) << a.min.y << ".." << a.max.y << " vs " << b.min.y << ".." << b.max.y;
    // Sailed apart again, both plates sit back on their ships.
    others[0]->transform().setPosition({30.f, 0.f, 0.f});
    frames(1);
    EXPECT_EQ(others[0]->getComponent<Controll>()->infoBar->getComponent<game::PlateSpread>()->lift, 0.f);
    EXPECT_EQ(ship().infoBar->getComponent<game::PlateSpread>()->lift, 0.f);
}

} // namespace
