// The battle interface's layout (name plates stacked over each other, markers of enemies out of
// sight, the small map) is worked out only when something reads it. Two copies of the same real
// match (level "1" on the shipped content, one seed) are played side by side: one laid out after
// every frame as a window build draws it, one only now and then, as a headless run that a console or
// a test reads mid-match. Whenever the second is read it must show exactly what the first shows.
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/edge_markers.h"
#include "game/battle/game_manager.h"
#include "game/battle/minimap.h"
#include "game/battle/plate_spread.h"
#include "game/battle/zone_arrow.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame
constexpr uint64_t kSeed = 11;

// What the interface shows and where the ships are, every float written so that it reads back the
// same (nine significant digits), so two matches compare bit for bit.
class Shown {
public:
    Shown& operator<<(float v) {
        out_ << std::setprecision(9) << v << ' ';
        return *this;
    }
    Shown& operator<<(const std::string& s) {
        out_ << s << ' ';
        return *this;
    }
    Shown& operator<<(glm::vec3 v) { return *this << v.x << v.y << v.z; }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

std::string shown(eng::World& w) {
    Shown s;
    for (const eng::ObjectRef& ref : w.findAllWithTag("Player")) {
        eng::GameObject* ship = ref.get();
        s << ship->name() << ship->transform().position();
        const auto* ctrl = ship->getComponent<game::Controll>();
        if (eng::GameObject* bar = ctrl ? ctrl->infoBar.get() : nullptr)
            s << bar->transform().position() << bar->getComponent<game::PlateSpread>()->lift;
    }
    if (const auto* markers = w.findComponent<game::EdgeMarkers>("EnemyMarkers")) {
        s << std::string("marked") << static_cast<float>(markers->marked().size());
        for (const eng::ObjectRef& m : markers->marked()) s << m->name();
        for (size_t i = 0; i < markers->marked().size(); ++i) {
            eng::GameObject* g = markers->markers()[i].get();
            s << g->transform().localPosition() << g->getComponent<eng::Image>()->sprite.name;
        }
    }
    if (const auto* map = w.findComponent<game::Minimap>("Minimap")) {
        s << std::string("map") << map->unitsPerWorld << map->nextRadius << static_cast<float>(map->dotsShown());
        for (size_t i = 0; i < map->dotsShown(); ++i) s << map->dots()[i]->transform().localPosition();
        for (const eng::ObjectRef& ring : {map->zoneRing, map->nextRing})
            s << ring->transform().localPosition() << ring->getComponent<eng::UiRect>()->size.x;
    }
    if (const auto* arrow = w.findComponent<game::ZoneArrow>("ZoneArrow")) {
        s << std::string("arrow") << static_cast<float>(arrow->shown) << static_cast<float>(arrow->outside);
        s << arrow->pointing.x << arrow->pointing.y << arrow->arrow->transform().localPosition();
        s << arrow->arrow->getComponent<eng::Image>()->sprite.name << static_cast<float>(arrow->arrow->activeSelf());
    }
    return s.str();
}

// A match of level "1" with one rival on top of the player's ship (their plates must stack), one far
// off (it gets a marker and sits on the map's rim) and the zone's edge closing on the player (the
// pointer toward safety is up); the rest sail as they will.
class Match {
public:
    Match() : fixture_(test_support::onShippedContent(kSeed)) {
        std::string error;
        if (!world().loadSceneNow("1", &error)) throw std::runtime_error(error);
        for (int i = 0; i < 5; ++i) world().frame(kFrame);
        auto* gm = world().findComponent<game::GameManager>("GameManager");
        std::vector<eng::GameObject*> ships;
        for (const eng::ObjectRef& r : world().findAllWithTag("Player")) ships.push_back(r.get());
        eng::GameObject* own = gm->Character.get();
        std::erase(ships, own);
        const glm::vec3 at = own->transform().position();
        // The zone's edge a little beyond the player's ship and closing: the pointer toward safety is up.
        gm->zoneRadial = glm::length(at) + 1.f;
        gm->speedZone = 0.3f;
        auto* ctrl = own->getComponent<game::Controll>();
        ctrl->maxHp = ctrl->curHp = 1e6f; // the zone must not end the match under test
        ships.at(0)->transform().setPosition(at);
        ships.at(1)->transform().setPosition(at + glm::vec3(-150.f, 0.f, 40.f));
    }
    eng::World& world() { return fixture_.world(); }

private:
    test_support::FixtureWorld fixture_; // world, in-memory store and log
};

struct ReadCase {
    const char* name;
    std::vector<int> readAt; // frames after which the lazily laid out match is read; ascending
};

class LazyLayout : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LazyLayout, ReadsTheSameAsAMatchLaidOutEveryFrame) {
    const ReadCase c = GetParam();
    Match drawn, lazy;
    ASSERT_EQ(shown(drawn.world()), shown(lazy.world())) << "the two matches start alike";
    size_t next = 0;
    for (int f = 1; f <= c.readAt.back(); ++f) {
        drawn.world().frame(kFrame);
        drawn.world().layOut();
        lazy.world().frame(kFrame);
        if (f != c.readAt[next]) continue;
        ++next;
        const uint64_t rounds = lazy.world().layoutRounds();
        lazy.world().layOut();
        EXPECT_EQ(lazy.world().layoutRounds(), rounds + 1) << "frame " << f << ": one round of layout";
        const std::string want = shown(drawn.world());
        EXPECT_EQ(shown(lazy.world()), want) << "frame " << f;
        // A second read of the same frame lays nothing out again (a lift applied twice would show).
        lazy.world().layOut();
        EXPECT_EQ(lazy.world().layoutRounds(), rounds + 1);
        EXPECT_EQ(shown(lazy.world()), want) << "frame " << f << ", read again";
    }
    const auto* markers = drawn.world().findComponent<game::EdgeMarkers>("EnemyMarkers");
    ASSERT_NE(markers, nullptr);
    EXPECT_FALSE(markers->marked().empty()) << "the far rival must be marked for the case to mean anything";
    EXPECT_TRUE(drawn.world().findComponent<game::ZoneArrow>("ZoneArrow")->shown) << "and the pointer up";
}

INSTANTIATE_TEST_SUITE_P(Cases, LazyLayout,
                         ::testing::Values(ReadCase{"firstFrame", {1}}, ReadCase{"onceAfterMany", {240}},
                                           ReadCase{"nowAndThen", {2, 3, 47, 48, 120, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Plates of the two ships on one spot are stacked in both matches: the comparison above covers a
// real lift, not only bars that sit on their ships.
TEST(LazyLayout, StackedPlatesAreLiftedWhenRead) {
    Match lazy;
    lazy.world().frame(kFrame);
    lazy.world().layOut();
    float highest = 0.f;
    for (const eng::ObjectRef& r : lazy.world().findAllWithTag("Player"))
        if (eng::GameObject* bar = r->getComponent<game::Controll>()->infoBar.get())
            highest = std::max(highest, bar->getComponent<game::PlateSpread>()->lift);
    EXPECT_GT(highest, 0.f) << shown(lazy.world());
}

// A match nobody reads never lays its interface out: no marker or map dot is ever made.
TEST(LazyLayout, AMatchNobodyReadsNeverLaysOut) {
    Match lazy;
    const uint64_t rounds = lazy.world().layoutRounds();
    for (int f = 0; f < 120; ++f) lazy.world().frame(kFrame);
    EXPECT_EQ(lazy.world().layoutRounds(), rounds);
    EXPECT_FALSE(lazy.world().find("EdgeMarker"));
    EXPECT_FALSE(lazy.world().find("MapDot"));
    lazy.world().layOut();
    EXPECT_EQ(lazy.world().layoutRounds(), rounds + 1);
    EXPECT_TRUE(lazy.world().find("EdgeMarker"));
    EXPECT_TRUE(lazy.world().find("MapDot"));
}

} // namespace
