#pragma once
// The renderer's part of every world's frame: the camera test behind World::mainCamera and, at step 6,
// each mesh renderer entering or leaving the main camera's view tells the behaviours of its object
// (onVisible / onInvisible), in order of attachment.
#include "engine/core/world_pass.h"

#include <memory>
#include <vector>

namespace eng {

class MeshRenderer;

class VisibilityPass : public WorldPass {
public:
    static std::unique_ptr<WorldPass> make(World& world); // for TypeRegistry::addWorldPass

    void attached(Component& component) override;
    void visibility(World& world) override;
    void sweep() override;

private:
    std::vector<MeshRenderer*> renderers_; // every live mesh renderer of the world, attachment order
};

} // namespace eng
