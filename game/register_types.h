#pragma once
#include "engine/core/type_registry.h"

namespace game {

// Registers every behaviour of the game so content can name it. Called once at start-up, after the
// engine's own types.
void registerGameTypes(eng::TypeRegistry& registry);

} // namespace game
