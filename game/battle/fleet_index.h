#pragma once
#include "engine/core/handle.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace eng {
class World;
}

namespace game {

// The ships of a fleet list filed by the square of the sea (x, z) they stand on, so that a target
// search reads the few ships near it instead of the whole list. One per world (World::local), shared
// by every ship whose list is the same; filed again whenever the list or the position of any of its
// ships has changed since (the ships are watched: GameObject::setWatched).
class FleetIndex {
public:
    // Brings the filing up to date for `ships`, squares of `cell` world units when it files them
    // anew. False when the index cannot stand for this list (a ship that is not at the top level,
    // whose position would move with its parent's): the caller then searches the whole list.
    bool refresh(eng::World& world, const std::vector<eng::ObjectRef>& ships, float cell);
    // The list positions of the filed ships whose x and z each lie within `reach` of `here`'s (a
    // square round the circle of `reach`; the caller tests the distance), ascending, into `out`.
    // Every ship of the list when `here` or `reach` is not finite or the square spans more squares
    // than there are ships.
    void near(glm::vec3 here, float reach, std::vector<uint32_t>& out) const;

    size_t filings() const { return filings_; } // times the list was filed anew

private:
    static uint64_t key(int64_t column, int64_t row); // a square's place in filed_
    bool squareOf(glm::vec3 at, int64_t& column, int64_t& row) const; // false: too far out to file

    std::vector<eng::ObjectRef> list_;                // the list as last filed
    uint64_t moves_ = ~uint64_t{0};                   // World::watchedMoves() when it was filed
    float cell_ = 1.f;                                // side of a square, world units
    bool usable_ = false;                             // every live ship of list_ is at the top level
    std::vector<std::pair<uint64_t, uint32_t>> filed_; // (square, list position), sorted
    std::vector<uint32_t> unfiled_;                   // live ships too far out to file: always near
    size_t filings_ = 0;                              // see filings()
};

// The target search's choice among `ships` (in list order) seen from `here`: the nearest afloat ship
// other than `self` strictly nearer than both `tempDist` and `limit`, the earlier in the list among
// equals; `candidates` (list positions, ascending) limits the ships looked at, all of them when null.
// Returns the list position, or `ships.size()` when none qualifies. `afloat` says whether a ship is in
// play. Squared distances reject far ships first, with a margin that leaves the decision to the same
// square root as glm::distance, so the choice is the same whichever candidates hold the nearest.
template <class Afloat>
size_t pickTarget(const std::vector<eng::ObjectRef>& ships, const eng::ObjectRef& self, glm::vec3 here, float tempDist,
                  float limit, const std::vector<uint32_t>* candidates, Afloat&& afloat);

} // namespace game

#include "game/battle/fleet_index_pick.h"
