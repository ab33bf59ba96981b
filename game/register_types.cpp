#include "game/register_types.h"

namespace game {

void registerGameTypes(eng::TypeRegistry& registry) {
    (void)registry; // the battle, hangar, tutorial and services behaviours register here as they land
}

} // namespace game
