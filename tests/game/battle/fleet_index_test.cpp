// The target search through the fleet index chooses what the search over every ship chooses: on
// seeded random fleets with ships sharing places (ties), ships exactly at the reach, sunk, destroyed
// and far-out ships; and the index notices ships that moved or left the top level.
#include "game/battle/fleet_index.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using game::FleetIndex;
using game::pickTarget;

struct Fleet {
    std::vector<eng::ObjectRef> ships; // the list, in its order
    std::set<uint32_t> sunk;           // object slots of ships out of play
};

struct FleetCase {
    uint32_t seed;    // fleet and queries
    int ships;        // listed ships
    float spread;     // half side of the square of sea they sail, world units
    float limit;      // the search limit, world units
};

class FleetIndexSearch : public ::testing::TestWithParam<FleetCase> {
protected:
    test_support::FixtureWorld fixture_{test_support::onShippedContent()};
    eng::World& world() { return fixture_.world(); }

    // Ships spread at random, a fifth of them sharing another's place (equal distances from anywhere),
    // some sunk, some destroyed (still listed), one far beyond any square the index files.
    Fleet makeFleet(std::mt19937& rng, int count, float spread) {
        std::uniform_real_distribution<float> coord(-spread, spread);
        std::uniform_int_distribution<int> dice(0, 9);
        Fleet f;
        std::vector<glm::vec3> places;
        for (int k = 0; k < count; ++k) {
            glm::vec3 at(coord(rng), 0.f, coord(rng));
            if (!places.empty() && dice(rng) < 2) at = places[std::uniform_int_distribution<size_t>(0, places.size() - 1)(rng)];
            if (k == count - 1) at = glm::vec3(3e15f, 0.f, -2e15f);
            places.push_back(at);
            const eng::ObjectRef ship = world().createObject("Ship" + std::to_string(k));
            ship->setTag("Player");
            ship->transform().setPosition(at);
            f.ships.push_back(ship);
            if (dice(rng) == 0) f.sunk.insert(ship.id().index);
        }
        for (int k = 0; k < count; k += 17) world().destroy(f.ships[static_cast<size_t>(k)]);
        return f;
    }
};

TEST_P(FleetIndexSearch, ChoosesWhatTheSearchOverEveryShipChooses) {
    const FleetCase c = GetParam();
    std::mt19937 rng(c.seed);
    const Fleet fleet = makeFleet(rng, c.ships, c.spread);
    const auto afloat = [&](const eng::ObjectRef& e) { return !fleet.sunk.count(e.id().index); };
    FleetIndex index;
    ASSERT_TRUE(index.refresh(world(), fleet.ships, c.limit));
    std::uniform_real_distribution<float> coord(-c.spread, c.spread);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<uint32_t> near;
    int chosen = 0, atReach = 0;
    for (int q = 0; q < 400; ++q) {
        const size_t selfAt = std::uniform_int_distribution<size_t>(0, fleet.ships.size() - 1)(rng);
        const eng::ObjectRef self = fleet.ships[selfAt];
        glm::vec3 here(coord(rng), 0.f, coord(rng));
        if (q % 3 == 0 && self) here = self->transform().position(); // from a ship, as the game asks
        float tempDist = q % 2 == 0 ? 999.f : unit(rng) * c.limit * 1.5f;
        if (q % 5 == 0) {
            // A ship exactly at the limit, or at the distance to beat: neither is strictly nearer.
            const eng::ObjectRef other = fleet.ships[(selfAt + 1) % fleet.ships.size()];
            if (other && other->transform().parent().empty()) {
                here = other->transform().position() - glm::vec3(q % 10 == 0 ? c.limit : 0.5f * c.limit, 0.f, 0.f);
                if (q % 10 != 0) tempDist = glm::distance(here, other->transform().position());
                ++atReach;
            }
        }
        index.near(here, std::min(tempDist, c.limit), near);
        ASSERT_TRUE(std::is_sorted(near.begin(), near.end()));
        const size_t all = pickTarget(fleet.ships, self, here, tempDist, c.limit, nullptr, afloat);
        const size_t fromIndex = pickTarget(fleet.ships, self, here, tempDist, c.limit, &near, afloat);
        ASSERT_EQ(fromIndex, all) << "query " << q << " from (" << here.x << ", " << here.z << ")";
        if (all != fleet.ships.size()) ++chosen;
    }
    EXPECT_GE(chosen, 10) << "the queries should find targets often enough to mean something";
    EXPECT_GE(atReach, 40);
}

INSTANTIATE_TEST_SUITE_P(Fleets, FleetIndexSearch,
                         ::testing::Values(FleetCase{1, 8, 70.f, 28.75f},      // a match
                                           FleetCase{2, 200, 300.f, 28.75f},   // a crowded sea
                                           FleetCase{3, 1000, 700.f, 28.75f},  // the stress fleet
                                           FleetCase{4, 300, 40.f, 28.75f},    // far more ships than squares
                                           FleetCase{5, 100, 500.f, 0.5f},     // squares much smaller than the sea
                                           FleetCase{6, 50, 2e5f, 40.f}),      // far from the origin
                         [](const auto& i) { return "Seed" + std::to_string(i.param.seed) + "Ships" + std::to_string(i.param.ships); });

TEST(FleetIndex, NoticesMovedShipsAndShipsThatLeaveTheTopLevel) {
    test_support::FixtureWorld fixture(test_support::onShippedContent());
    eng::World& w = fixture.world();
    std::vector<eng::ObjectRef> ships;
    for (int k = 0; k < 3; ++k) {
        ships.push_back(w.createObject("Ship" + std::to_string(k)));
        ships.back()->transform().setPosition({100.f * static_cast<float>(k), 0.f, 0.f});
    }
    const auto always = [](const eng::ObjectRef&) { return true; };
    FleetIndex index;
    std::vector<uint32_t> near;
    ASSERT_TRUE(index.refresh(w, ships, 30.f));
    index.near({195.f, 0.f, 0.f}, 30.f, near);
    EXPECT_EQ(pickTarget(ships, {}, {195.f, 0.f, 0.f}, 999.f, 30.f, &near, always), 2u);
    EXPECT_TRUE(index.refresh(w, ships, 30.f));
    EXPECT_EQ(index.filings(), 1u) << "nothing moved, nothing to file again";

    ships[0]->transform().setPosition({190.f, 0.f, 0.f}); // now the nearest, past the square it was in
    ASSERT_TRUE(index.refresh(w, ships, 30.f));
    EXPECT_EQ(index.filings(), 2u);
    index.near({195.f, 0.f, 0.f}, 30.f, near);
    EXPECT_EQ(pickTarget(ships, {}, {195.f, 0.f, 0.f}, 999.f, 30.f, &near, always), 0u);

    ships[1]->transform().setParent(ships[2], false); // moves with its parent from now on
    EXPECT_FALSE(index.refresh(w, ships, 30.f)) << "only ships at the top level can be filed";
    ships[1]->transform().setParent({}, true);
    EXPECT_TRUE(index.refresh(w, ships, 30.f));

    const std::vector<eng::ObjectRef> fewer(ships.begin(), ships.begin() + 2);
    ASSERT_TRUE(index.refresh(w, fewer, 30.f));
    index.near({195.f, 0.f, 0.f}, 30.f, near);
    for (const uint32_t i : near) EXPECT_LT(i, fewer.size()) << "a new list is filed anew";
}

} // namespace
