#include "engine/render/visibility_pass.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

float absMax(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

} // namespace

std::unique_ptr<WorldPass> VisibilityPass::make(World& world) {
    world.setCameraTest([](const GameObject& g) { return g.getComponent<Camera>() != nullptr; });
    return std::make_unique<VisibilityPass>();
}

void VisibilityPass::attached(Component& component) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(&component)) renderers_.push_back(mr);
}

void VisibilityPass::sweep() {
    std::erase_if(renderers_, [](MeshRenderer* r) { return r->destroyed(); });
}

void VisibilityPass::visibility(World& world) {
    GameObject* cam = world.mainCamera().get();
    Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
    for (size_t i = 0; i < renderers_.size(); ++i) {
        MeshRenderer* r = renderers_[i];
        if (r->destroyed()) continue;
        bool now = false;
        if (camera && r->activeAndEnabled()) {
            const Transform& t = r->transform();
            const glm::vec3 s = t.lossyScale();
            const float radius = r->boundsRadius * std::max(absMax(s.x, s.y), std::fabs(s.z));
            now = camera->sees(t.position(), radius, world.config().viewAspect);
        }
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
