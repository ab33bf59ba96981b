#pragma once
// The profile store's part of every world's frame: right after a scene has loaded, a quiet moment, the
// write-ahead log is folded into the database, so that it never happens mid-battle.
#include "engine/core/world_pass.h"

#include <memory>

namespace eng {

class CheckpointPass : public WorldPass {
public:
    static std::unique_ptr<WorldPass> make(World& world); // for TypeRegistry::addWorldPass

    void sceneLoaded(World& world) override;
};

} // namespace eng
