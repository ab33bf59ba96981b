#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string_view>

namespace eng {
class World;
}

namespace game {

class Controll;
class GameManager;

// The player's loadout: the chosen hull's saved upgrades, hull model and captain. Runs once on
// creation and removes itself.
class SetShipSettings final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SetShipSettings";
    static void describe(eng::Describer<SetShipSettings>&) {}
    void onCreate() override;

private:
    void addUpgrades(Controll& ship, int32_t hull) const; // the saved upgrades of `hull`, added to the template stats
};

// Shared by the three loadouts: the catalogues live on the match manager, and every number that picks
// a catalogue entry is checked here before it is used as an index.
namespace loadout {

// The match manager on the scene object "GameManager", or nullptr when there is none.
GameManager* findGameManager(eng::World& world);

// `num` when it names an entry of a catalogue of `count` entries; otherwise 0, with a log line naming
// `what` ("hull", "captain") and `source` (the key or rule that produced it). -1 when the catalogue is
// empty: there is nothing to place.
int32_t checkedIndex(eng::World& world, int32_t num, size_t count, std::string_view what, std::string_view source);

// Places hull `hull` (a checked index, or -1 for none) on the ship, which also fits its cannons and
// caps its counts.
void placeHull(Controll& ship, int32_t hull);
// Places captain `captain` (a checked index, or -1 for none) on the ship's seat.
void placeCaptain(Controll& ship, int32_t captain);

// A random captain number in [0, number of captains), or -1 when the catalogue is empty.
int32_t randomCaptain(eng::World& world, const GameManager& gm);

} // namespace loadout

} // namespace game
