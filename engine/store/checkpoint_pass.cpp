/*
 * Checkpoints the store at each scene load, because SQLite's automatic checkpoints are off.
 */
#include "engine/store/checkpoint_pass.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"

namespace eng {

std::unique_ptr<WorldPass> CheckpointPass::make(World& /*world*/) { return std::make_unique<CheckpointPass>(); }

// Skipped while a transaction is open.
void CheckpointPass::sceneLoaded(World& world) { world.store().checkpoint(); }

} // namespace eng
