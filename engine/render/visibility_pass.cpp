#include "engine/render/visibility_pass.h"

#include "engine/core/game_object.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::unique_ptr<WorldPass> VisibilityPass::make(World& world) {
    world.setCameraTest([](const GameObject& g) { return g.getComponent<Camera>() != nullptr; });
    return std::make_unique<VisibilityPass>();
}

void VisibilityPass::attached(Component& component) {
    if (auto* mr = componentCast<MeshRenderer>(&component)) {
        renderers_.push_back(mr);
        mr->heard_ = mr->listened();
    } else if (component.type() && component.type()->hearsVisibility) {
        for (MeshRenderer* mr : component.object().getComponents<MeshRenderer>())
            mr->heard_ = true;
    }
}

void VisibilityPass::sweep() {
    std::erase_if(renderers_, [](MeshRenderer* r) { return r->destroyed(); });
}

void VisibilityPass::visibility(World& world) {
    GameObject* cam = world.mainCamera().get();
    const Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
    // The camera's pose and view planes once per pass, not once per renderer.
    const CameraView view = camera ? camera->view(world.config().viewAspect) : CameraView{};
    for (size_t i = 0; i < renderers_.size(); ++i) {
        MeshRenderer* r = renderers_[i];
        // Only renderers someone listens to are tested: the rest answer visible() when asked. Most
        // renderers never had a listener on their object, which a flag says without reading it.
        if (!r->heard_ || r->destroyed() || !r->listened()) continue;
        const bool now = camera && r->inView(view);
        if (now == r->visible_) continue;
        r->visible_ = now;
        GameObject& g = r->object();
        const std::vector<Behaviour*> bs = g.getComponents<Behaviour>();
        for (Behaviour* b : bs) {
            if (g.destroyed()) break;
            if (!b->created() || !b->activeAndEnabled()) continue;
            if (now) b->onVisible();
            else b->onInvisible();
        }
    }
}

} // namespace eng
