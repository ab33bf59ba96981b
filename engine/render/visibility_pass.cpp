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
        mr->listening_ = mr->listened();
        if (mr->listening_) hear(*mr);
    } else if (component.type() && component.type()->hearsVisibility) {
        for (MeshRenderer* mr : component.object().getComponents<MeshRenderer>()) {
            mr->listening_ = true; // the component just attached is live and listens
            hear(*mr);
        }
    }
}

void VisibilityPass::detached(Component& component) {
    if (!component.type() || !component.type()->hearsVisibility) return;
    for (MeshRenderer* mr : component.object().getComponents<MeshRenderer>()) mr->listening_ = mr->listened();
}

void VisibilityPass::hear(MeshRenderer& renderer) {
    if (renderer.heard_) return;
    renderer.heard_ = true;
    // Uids ascend with attachment, so a renderer heard the moment it is attached goes at the end; one
    // whose listener came later goes back to its place.
    const auto byUid = [](const MeshRenderer* r, uint64_t uid) { return r->uid() < uid; };
    if (heard_.empty() || heard_.back()->uid() < renderer.uid()) heard_.push_back(&renderer);
    else heard_.insert(std::lower_bound(heard_.begin(), heard_.end(), renderer.uid(), byUid), &renderer);
}

void VisibilityPass::sweep() {
    std::erase_if(heard_, [](MeshRenderer* r) { return r->destroyed(); });
}

void VisibilityPass::visibility(World& world) {
    GameObject* cam = world.mainCamera().get();
    const Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
    // The camera's pose and view planes once per pass, not once per renderer.
    const CameraView view = camera ? camera->view(world.config().viewAspect) : CameraView{};
    const auto byUid = [](const MeshRenderer* r, uint64_t uid) { return r->uid() < uid; };
    for (size_t i = 0; i < heard_.size(); ++i) {
        MeshRenderer* r = heard_[i];
        // Only renderers someone listens to are tested: the rest answer visible() when asked.
        if (r->destroyed() || !r->listening_) continue;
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
        // A callback may have attached a listener to an earlier renderer, which then entered the list
        // before this one: carry on after this one, so each renderer is asked once, in uid order.
        if (heard_[i] != r) i = static_cast<size_t>(std::lower_bound(heard_.begin(), heard_.end(), r->uid(), byUid) - heard_.begin());
    }
}

} // namespace eng
