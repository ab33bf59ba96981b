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
    void detached(Component& component) override;
    void visibility(World& world) override;
    void sweep() override;

private:
    void hear(MeshRenderer& renderer); // puts it among the heard, in attachment order, once

    std::vector<MeshRenderer*> heard_; // the renderers whose object got a listener since they were
                                       // attached (MeshRenderer::heard_), attachment (uid) order: the
                                       // only ones the pass walks, so a fleet's thousands of renderers
                                       // nobody listens to are never read
};

} // namespace eng
