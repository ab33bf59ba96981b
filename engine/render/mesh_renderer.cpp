#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {

void MeshRenderer::describe(Describer<MeshRenderer>& d) {
    d.field("mesh", &MeshRenderer::mesh).field("color", &MeshRenderer::color);
    d.field("_Metallic", &MeshRenderer::metallic).field("_Glossiness", &MeshRenderer::glossiness);
    d.field("sortingOrder", &MeshRenderer::sortingOrder).field("boundsRadius", &MeshRenderer::boundsRadius);
    d.field("transparent", &MeshRenderer::transparent).field("effect", &MeshRenderer::effect);
}

bool MeshRenderer::listened() const {
    for (const auto& c : object().components())
        if (!c->destroyed() && c->type() && c->type()->hearsVisibility) return true;
    return false;
}

namespace {

// An object's world position and scale: what Transform::position() and lossyScale() return, from one
// walk up the ancestors instead of two, with the same arithmetic in the same order (the point
// bottom-up, the scale top-down), so every bit is the same.
struct Placement {
    glm::vec3 position{0.f}; // world units
    glm::vec3 scale{1.f};    // lossy world scale
};

Placement placementOf(const Transform& t) {
    constexpr size_t kDepth = 16; // a cannon's renderer sits on the cannon, two levels down
    const GameObject* chain[kDepth]; // the parent, then its ancestors up to the top
    size_t n = 0;
    for (const GameObject* a = t.parent().get(); a; a = a->transform().parent().get()) {
        if (n == kDepth) return {t.position(), t.lossyScale()};
        chain[n++] = a;
    }
    Placement p{t.localPosition(), t.localScale()};
    if (n == 0) return p;
    for (size_t i = 0; i < n; ++i) {
        const Transform& a = chain[i]->transform();
        p.position = a.localPosition() + a.localRotation() * (a.localScale() * p.position);
    }
    p.scale = chain[n - 1]->transform().localScale();
    for (size_t i = n - 1; i-- > 0;)
        p.scale = p.scale * chain[i]->transform().localScale();
    p.scale = p.scale * t.localScale();
    return p;
}

} // namespace

bool MeshRenderer::inView(const CameraView& view) const {
    if (!activeAndEnabled()) return false;
    const Placement at = placementOf(transform());
    const glm::vec3 s = at.scale;
    const float radius = boundsRadius * std::max(std::max(std::fabs(s.x), std::fabs(s.y)), std::fabs(s.z));
    return view.sees(at.position, radius);
}

bool MeshRenderer::visible() const {
    if (destroyed() || listened()) return visible_;
    GameObject* cam = world().mainCamera().get();
    const Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
    return camera && inView(camera->view(world().config().viewAspect));
}

float MeshRenderer::getFloat(std::string_view property) const {
    if (property == "_Metallic") return metallic;
    if (property == "_Glossiness") return glossiness;
    return 0.f;
}

void MeshRenderer::setFloat(std::string_view property, float value) {
    if (property == "_Metallic") metallic = value;
    else if (property == "_Glossiness") glossiness = value;
}

} // namespace eng
